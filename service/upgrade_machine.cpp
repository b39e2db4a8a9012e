/*
 * Drives the firmware download by reply codes. Start checks the whole file first, and each
 * acknowledgement then sends the next request: boot mode, erase, one write per record, End Flash
 * Download, Soft Reset. awaiting_ holds the code of the last request, and any other reply is
 * dropped. A NAK sends End Flash Download to leave download mode, and so does Close while busy.
 * That request's outcome is kept in end_ and retried once on the owner's timer. The display state
 * is rewritten at each step for the owner to draw.
 */
#include "service/upgrade_machine.h"

#include <cstdio>

#include "link/command_slot.h"

// Shared by every machine; Start overwrites it with the kind of each checked file.
SRecordKind UpgradeMachine::Kind = SRecordKind::S2;

namespace {
using Colour = UpgradeDisplay::Colour;
}

void UpgradeMachine::ResetDisplay()
{
    UpgradeDisplay& d = display_;
    d.BootText = {true, Colour::Black};
    for (UpgradeDisplay::Item* i : {&d.EraseText, &d.ProgrammingText, &d.ProgAddress, &d.HexAddressText,
                                    &d.RangeLabel, &d.RangeText})
        *i = {false, Colour::Black};
    d.HexAddress = "000000";
    d.Range = " ";
    d.RecordLine.clear();
    d.Gauge = 0;
    d.Success = false;
    // 4294967295 lies above any address a record gives, so the first record sent always sets the
    // minimum.
    addressMin_ = 4294967295LL;
    addressMax_ = 0;
    linesDone_ = 0;
}

bool UpgradeMachine::Start(int bench, const std::string& path)
{
    // Everything is checked before the first request: boot mode and the erase
    // come first, so a file found wrong later would leave an erased bench.
    FirmwareCheck check = CheckFirmwareFile(path);
    if (!check.Ok()) {
        if (req_.Warning)
            req_.Warning(check.Error.Message);
        return false;
    }
    image_ = std::move(*check.Image);
    Kind = image_.Kind;
    // A wait for an earlier stopped run's End Flash Download reply is given up: the timer is
    // stopped and end_ cleared, so that late reply is then dropped like any other.
    if (end_ == UpgradeEnd::Waiting)
        SetEndTimer(false);
    end_ = UpgradeEnd::None;
    next_ = 0;
    recordsWritten_ = 0;
    bench_ = bench;
    busy_ = true;
    ResetDisplay();
    display_.StartEnabled = false;
    // From here only a reply with code 0x25 advances the run.
    awaiting_ = 0x25;
    req_.StartBootMode(bench_);
    return true;
}

void UpgradeMachine::Reply(const RxFrame& frame)
{
    if (end_ == UpgradeEnd::Waiting) {
        // The write that was on its way may be answered first; only this reply ends the wait.
        if (frame.Code != 0x28)
            return;
        // Stopping the timer keeps EndReplyTimedOut from sending End Flash Download again after
        // its reply came.
        SetEndTimer(false);
        end_ = frame.Start == kAck ? UpgradeEnd::Acknowledged : UpgradeEnd::NotAcknowledged;
        return;
    }
    // Replies while idle, or to anything but the last request, are dropped; this keeps a late
    // reply of an earlier run out.
    if (!busy_ || frame.Code != awaiting_)
        return;
    const bool ack = frame.Start == kAck;
    UpgradeDisplay& d = display_;
    switch (frame.Code) {
    case 0x25:
        // Each NAK colours its step's label and ProgrammingText red, and FailDownload then sends
        // End Flash Download.
        if (!ack)
            return FailDownload(&UpgradeDisplay::BootText, "Failed to Unlock Download, NAK");
        d.BootText.Look = Colour::Green;
        d.EraseText.Enabled = true;
        awaiting_ = 0x26;
        req_.InitiateFlashDownload(bench_);
        return;
    case 0x26:
        if (!ack)
            return FailDownload(&UpgradeDisplay::EraseText, "Failed to Erase Flash Sectors, NAK");
        d.EraseText.Look = Colour::Green;
        for (UpgradeDisplay::Item* i : {&d.ProgrammingText, &d.ProgAddress, &d.HexAddressText, &d.RangeLabel,
                                        &d.RangeText})
            i->Enabled = true;
        // The first record goes out now, or End Flash Download straight away when the file has no
        // data records.
        SendNextRecord();
        return;
    case 0x27:
        if (!ack)
            return FailDownload(&UpgradeDisplay::HexAddressText, "Flash Write Failure, NAK");
        SendNextRecord();
        return;
    case 0x28:
        if (!ack)
            return FailDownload(&UpgradeDisplay::ProgrammingText, "Failed to End Programming, NAK");
        // Soft Reset is sent, but the run counts as done at once; with busy_ false its reply is no
        // longer taken here.
        req_.SoftReset(bench_);
        Finish();
        return;
    case 0xF0:
        if (!ack)
            return FailDownload(&UpgradeDisplay::HexAddressText, "Soft Reset Failure, NAK");
        Finish();
        return;
    default:
        return;
    }
}

void UpgradeMachine::Finish()
{
    busy_ = false;
    display_.Success = true;
    display_.StartEnabled = true;
}

void UpgradeMachine::SendNextRecord()
{
    UpgradeDisplay& d = display_;
    if (image_.TotalLines > 0)
        d.Gauge = int(int64_t(linesDone_) * 100 / int64_t(image_.TotalLines));
    if (next_ >= image_.Records.size()) {
        d.ProgrammingText.Look = Colour::Green;
        d.Gauge = 100;
        awaiting_ = 0x28;
        req_.EndFlashDownload(bench_);
        return;
    }
    const FirmwareRecord& r = image_.Records[next_++];
    // The edit shows the 0-based index of the file line being sent; the lines up to it are done.
    d.RecordLine = std::to_string(r.Line - 1);
    linesDone_ = r.Line;
    const uint32_t a = r.AddressValue();
    const int64_t low = int64_t(int32_t(a));
    if (low < addressMin_)
        addressMin_ = low;
    // high is the record's last byte: a record at 0x1000 with 16 bytes gives 0x100F, and the range
    // text reads 00001000-0000100F for that first record.
    const int64_t high = int64_t(a) + int64_t(r.Data.size()) - 1;
    if (high > addressMax_)
        addressMax_ = high;
    char buf[48];
    std::snprintf(buf, sizeof buf, "%08llX-%08llX", static_cast<unsigned long long>(addressMin_),
                  static_cast<unsigned long long>(addressMax_));
    d.Range = buf;
    std::snprintf(buf, sizeof buf, "%02X%02X%02X%02X", r.Address[0], r.Address[1], r.Address[2], r.Address[3]);
    d.HexAddress = buf;
    // Counts records sent, before their acknowledgement arrives.
    ++recordsWritten_;
    awaiting_ = 0x27;
    req_.WriteFlashMemory(bench_, r.Address, r.Data);
}

void UpgradeMachine::FailDownload(UpgradeDisplay::Item UpgradeDisplay::*label, const std::string& message)
{
    busy_ = false;
    EndStoppedDownload(); // leave the bench's download mode
    display_.ProgrammingText.Look = Colour::Red;
    (display_.*label).Look = Colour::Red;
    display_.StartEnabled = true;
    if (req_.Warning)
        req_.Warning(message);
}

void UpgradeMachine::Close()
{
    // Only a run still busy counts as aborted; after a success or a failure Close just clears the
    // display and the image.
    const bool aborted = busy_;
    busy_ = false;
    // A download stopped half-way must not leave the bench in its boot program's
    // download mode; the reply to this request is no longer the run's.
    if (aborted)
        EndStoppedDownload();
    ResetDisplay();
    // An empty image makes TotalRecords and TotalLines read zero until the next Start.
    image_ = FirmwareImage{};
    next_ = 0;
    display_.StartEnabled = true;
    if (aborted && req_.Warning)
        req_.Warning("Download aborted");
}

void UpgradeMachine::EndStoppedDownload()
{
    endTries_ = 0;
    // With the port already gone nothing is sent and the outcome is PortLost at once, so the owner
    // has no reply to wait for.
    if (!PortOpen()) {
        end_ = UpgradeEnd::PortLost;
        return;
    }
    end_ = UpgradeEnd::Waiting;
    SendEnd();
}

void UpgradeMachine::SendEnd()
{
    // The first send makes this 1, so with kEndTries at 2 a timeout resends once, and a second
    // timeout gives up.
    ++endTries_;
    req_.EndFlashDownload(bench_);
    SetEndTimer(true);
}

void UpgradeMachine::EndReplyTimedOut()
{
    if (end_ != UpgradeEnd::Waiting)
        return;
    // A timeout that comes after the reply (end_ no longer Waiting) is ignored; after the second
    // try, or with the port gone, the result is NotAcknowledged.
    if (endTries_ < kEndTries && PortOpen())
        return SendEnd();
    end_ = UpgradeEnd::NotAcknowledged;
}

std::string UpgradeMachine::EndResultText() const
{
    switch (end_) {
    case UpgradeEnd::Acknowledged: return "End Flash Download acknowledged";
    case UpgradeEnd::NotAcknowledged: return "End Flash Download not acknowledged";
    case UpgradeEnd::PortLost: return "port lost, End Flash Download not sent";
    case UpgradeEnd::None:
    case UpgradeEnd::Waiting: break;
    }
    return {};
}
