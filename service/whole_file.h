#pragma once
// A file written whole or not at all: the bytes go to a temporary file beside the target,
// every write is checked, and the target is replaced only by Commit once all went well; until
// then, and after a failure or Discard, the old file stays as it was. Nothing is created at
// the target before the first byte is written. A target that is no regular file (a device, a
// pipe) cannot be replaced and is written directly, each write checked as well.
#include <QFile>
#include <QSaveFile>
#include <QString>

#include <memory>

class WholeFile {
public:
    WholeFile() = default;
    ~WholeFile();
    WholeFile(const WholeFile&) = delete;
    WholeFile& operator=(const WholeFile&) = delete;

    // False, with the system's reason in Error(), when the file cannot be begun.
    bool Open(const QString& path);
    bool IsOpen() const { return device_ != nullptr; }
    // False once any write failed; later writes are not tried.
    bool Write(const char* bytes, qint64 n);
    // Puts the file in place of the target; false, with the reason, when that failed.
    bool Commit();
    // Drops what was written; the target is left as it was.
    void Discard();
    // The system's words for the first failure ("No space left on device").
    const QString& Error() const { return error_; }
    bool Failed() const { return !error_.isEmpty(); }

private:
    void Fail(const QString& why);
    void Reset();

    std::unique_ptr<QSaveFile> save_;
    std::unique_ptr<QFile> direct_;
    QFileDevice* device_ = nullptr;
    QString error_;
};
