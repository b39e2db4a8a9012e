#pragma once
// The firmware download as a step machine: boot program, erase, one flash
// write per data record (each acknowledged before the next), end of download,
// reset. It knows nothing of widgets: it tells its owner what to send and keeps
// the display state, which the window draws after every event.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "service/firmware_file.h"

struct RxFrame;

struct UpgradeDisplay {
    enum class Colour { Black, Green, Red };
    struct Item {
        bool Enabled = false;
        Colour Look = Colour::Black;
    };
    Item BootText{false, Colour::Green}; // the boot indicator starts green, as designed
    Item EraseText, ProgrammingText;
    Item ProgAddress, HexAddressText, RangeLabel, RangeText;
    std::string HexAddress = "000000";
    std::string Range = "000000";
    std::string RecordLine;
    int Gauge = 0;
    bool Success = false;
    bool StartEnabled = true;
};

// What the machine asks of the bench link; all requests go to one bench.
struct UpgradeRequests {
    std::function<void(int)> StartBootMode;
    std::function<void(int)> InitiateFlashDownload;
    std::function<void(int, const std::array<uint8_t, 4>&, const std::vector<uint8_t>&)> WriteFlashMemory;
    std::function<void(int)> EndFlashDownload;
    std::function<void(int)> SoftReset;
    // A warning box (queued by the message sink while a reply is handled).
    std::function<void(const std::string&)> Warning;
    // The bench's port is open (none: taken as open).
    std::function<bool(int)> PortOpen;
    // The owner's single-shot timer for the reply to End Flash Download: started (true)
    // for kEndReplyMs, or stopped (false). Its expiry is EndReplyTimedOut.
    std::function<void(bool)> EndTimer;
};

// What became of the End Flash Download that ends a download stopped half-way.
enum class UpgradeEnd { None, Waiting, Acknowledged, NotAcknowledged, PortLost };

class UpgradeMachine {
public:
    explicit UpgradeMachine(UpgradeRequests requests) : req_(std::move(requests)) {}

    // Start with the bench and the chosen file (the window has already refused
    // a missing bench or file). The whole file is read and checked first: a file
    // that cannot be read or is not a good image sends nothing and returns false,
    // with a warning that says what is wrong and on which line.
    bool Start(int bench, const std::string& path);
    // Every expected reply while busy.
    void Reply(const RxFrame& frame);
    // Closing the window: display reset, not busy, Start enabled. A download in
    // progress is aborted: End Flash Download takes the bench out of download
    // mode, and a warning says the download was aborted.
    void Close();
    // Cancel: as closing.
    void Cancel() { Close(); }
    // The owner's EndTimer ran out: End Flash Download is sent once more, then given up.
    void EndReplyTimedOut();

    // Time given to the reply of End Flash Download, as to any request of the link.
    static constexpr int kEndReplyMs = 2000;
    static constexpr int kEndTries = 2;

    bool Busy() const { return busy_; }
    // End Flash Download of a stopped download waits for its reply; the bench's replies are still
    // wanted.
    bool Ending() const { return end_ == UpgradeEnd::Waiting; }
    UpgradeEnd EndResult() const { return end_; }
    // "End Flash Download acknowledged", "... not acknowledged", "port lost, End Flash Download
    // not sent"; empty while none was needed or the reply is awaited.
    std::string EndResultText() const;
    const UpgradeDisplay& Display() const { return display_; }
    int TotalLines() const { return image_.TotalLines; }
    int LinesDone() const { return linesDone_; }
    int RecordsWritten() const { return recordsWritten_; }
    // Data records of the file being downloaded.
    int TotalRecords() const { return int(image_.Records.size()); }
    int64_t AddressMin() const { return addressMin_; }
    int64_t AddressMax() const { return addressMax_; }

    // The record kind carries over from one file to the next, program-wide.
    static SRecordKind Kind;

private:
    void ResetDisplay();
    void SendNextRecord();
    void FailDownload(UpgradeDisplay::Item UpgradeDisplay::*label, const std::string& message);
    void Finish();
    // Takes the bench out of download mode after a stop, and waits for the reply.
    void EndStoppedDownload();
    void SendEnd();
    bool PortOpen() const { return !req_.PortOpen || req_.PortOpen(bench_); }
    void SetEndTimer(bool on) const
    {
        if (req_.EndTimer)
            req_.EndTimer(on);
    }

    UpgradeRequests req_;
    UpgradeDisplay display_;
    int bench_ = -1;
    bool busy_ = false;
    // Code of the request the run waits on: a late reply to an earlier run (its Soft Reset, say) is not this run's.
    uint8_t awaiting_ = 0;
    // The checked file, held in memory: the download writes exactly what was
    // checked, however the file changes meanwhile.
    FirmwareImage image_;
    size_t next_ = 0;
    int linesDone_ = 0;
    int recordsWritten_ = 0;
    int64_t addressMin_ = 4294967295LL;
    int64_t addressMax_ = 0;
    UpgradeEnd end_ = UpgradeEnd::None;
    int endTries_ = 0;
};
