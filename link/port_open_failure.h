#pragma once
#include <QString>

class QSerialPort;

// What is known about a failed open, for a message that says what to do about it.
struct PortOpenFailure {
    bool PermissionError = false; // the serial layer refused the device or its lock
    qint64 LockHolder = 0;        // process named in the device's lock file; 0 when none
    bool AccessDenied = false;    // this user may not read and write the device
    QString DeviceGroup;          // group owning the device ("dialout")
    QString SystemText;           // the serial layer's own words
};

// Why serial could not open device: the serial layer's error, and for a refusal the lock file's
// holder, whether this user may use the device and the device's group.
PortOpenFailure DiagnoseOpenFailure(const QSerialPort& serial, const QString& device);

// "COM1 is in use by another program (process 4242)", how to get the permission, or the
// serial layer's words.
QString PortOpenFailureText(const QString& comName, const QString& device, const PortOpenFailure& failure);
