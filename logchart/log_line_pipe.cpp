/*
 * A thread of its own pulls lines from the reader into batches of up to kPipeBatchLines lines,
 * copying every text into the batch so the reader may reuse its own storage, while Next hands the
 * lines out one by one on the caller's side. Batches circle through two queues under one mutex and
 * condition variable: Full holds filled batches waiting for the caller, and Free holds drained
 * ones the caller gave back. No more than kPipeBatches batches are ever made. A batch flagged Last
 * ends both sides. The destructor sets Stop and joins the thread, so the reader's thread is
 * finished once the pipe is gone.
 */
#include "logchart/log_line_pipe.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {
constexpr size_t kPipeBatchLines = 2048;
constexpr size_t kPipeBatches = 4; // in flight at most: the reader runs this far ahead
} // namespace

// Lines with their texts copied into one buffer; the views are set once the batch is full.
struct LogLinePipe::Batch {
    std::vector<LogReader::Line> Lines; // the first Count are used (their vectors keep their room)
    std::vector<bool> ProgressDue;
    std::vector<qint64> Position;
    size_t Count = 0;
    bool Last = false;                  // no line follows this batch
    std::string Bytes;
    std::vector<std::pair<size_t, size_t>> Spans; // per line: text, time text, then each cell

    void Clear()
    {
        Count = 0;
        Last = false;
        Bytes.clear();
        Spans.clear();
    }

    // Keeps an offset and a size rather than a view, because appending may reallocate Bytes and
    // move texts kept earlier.
    void Keep(std::string_view text)
    {
        Spans.emplace_back(Bytes.size(), text.size());
        Bytes.append(text);
    }

    // The parallel vectors grow only the first time a batch reaches this count; a reused batch
    // overwrites its old slots, and their Cells vectors keep their room.
    void Add(const LogReader::Line& line, bool due, qint64 position)
    {
        if (Count == Lines.size()) {
            Lines.emplace_back();
            ProgressDue.push_back(false);
            Position.push_back(0);
        }
        LogReader::Line& l = Lines[Count];
        ProgressDue[Count] = due;
        Position[Count] = position;
        ++Count;
        l.What = line.What;
        l.Number = line.Number;
        l.HasTime = line.HasTime;
        l.Time = line.Time;
        l.Tells = line.Tells;
        l.At = line.At;
        l.Date = line.Date;
        // The order of Keep calls (text, time text, then the cells in order) must match the order
        // in which Seal reads Spans back.
        Keep(line.Text);
        Keep(line.TimeText);
        l.Cells.resize(line.Cells.size());
        for (size_t i = 0; i < line.Cells.size(); ++i) {
            l.Cells[i].Key = line.Cells[i].Key;
            Keep(line.Cells[i].Text);
        }
    }

    // The views into Bytes, which no longer grows.
    void Seal()
    {
        const std::string_view bytes(Bytes);
        size_t s = 0;
        auto view = [&] {
            const auto [at, size] = Spans[s++];
            return bytes.substr(at, size);
        };
        for (size_t k = 0; k < Count; ++k) {
            LogReader::Line& l = Lines[k];
            l.Text = view();
            l.TimeText = view();
            for (LogReader::Cell& c : l.Cells)
                c.Text = view();
        }
    }
};

struct LogLinePipe::Shared {
    std::mutex Mutex;
    std::condition_variable Changed;
    std::deque<std::unique_ptr<Batch>> Full, Free;
    size_t Made = 0;
    bool Stop = false;
    std::thread Thread;
};

LogLinePipe::LogLinePipe(LogReader& reader) : reader_(reader), shared_(std::make_unique<Shared>())
{
    shared_->Thread = std::thread([this] { Produce(); });
}

LogLinePipe::~LogLinePipe()
{
    {
        std::lock_guard<std::mutex> lock(shared_->Mutex);
        shared_->Stop = true;
    }
    shared_->Changed.notify_all();
    shared_->Thread.join();
}

void LogLinePipe::Produce()
{
    LogReader::Line line;
    for (;;) {
        std::unique_ptr<Batch> batch;
        {
            std::unique_lock<std::mutex> lock(shared_->Mutex);
            // With kPipeBatches made and none in Free, every batch is either in Full or with the
            // caller, so the reader waits until Next gives one back.
            shared_->Changed.wait(lock, [this] {
                return shared_->Stop || !shared_->Free.empty() || shared_->Made < kPipeBatches;
            });
            if (shared_->Stop)
                return;
            if (!shared_->Free.empty()) {
                batch = std::move(shared_->Free.front());
                shared_->Free.pop_front();
            } else {
                batch = std::make_unique<Batch>();
                ++shared_->Made;
            }
        }
        batch->Clear();
        bool more = true;
        // Count is tested first, so a full batch stops without calling Next and no line is read
        // and then dropped; `more` stays true in that case.
        while (batch->Count < kPipeBatchLines && (more = reader_.Next(line)))
            batch->Add(line, reader_.ProgressDue(line), reader_.Position());
        // A batch can be Last with Count 0 when the reader ends exactly at a batch boundary; Next
        // then sees it as drained and returns false.
        batch->Last = !more;
        batch->Seal();
        {
            std::lock_guard<std::mutex> lock(shared_->Mutex);
            shared_->Full.push_back(std::move(batch));
        }
        shared_->Changed.notify_all();
        if (!more)
            return;
    }
}

bool LogLinePipe::Next(const LogReader::Line*& line, bool& progressDue, qint64& position)
{
    // Loops because a batch may arrive empty.
    while (!current_ || next_ >= current_->Count) {
        // The Last batch is drained: return before waiting on a producer that has already
        // returned.
        if (current_ && current_->Last)
            return false;
        std::unique_lock<std::mutex> lock(shared_->Mutex);
        // The drained batch goes back to Free, and the notify wakes a producer waiting for room.
        if (current_)
            shared_->Free.push_back(std::move(current_));
        shared_->Changed.notify_all();
        shared_->Changed.wait(lock, [this] { return !shared_->Full.empty(); });
        current_ = std::move(shared_->Full.front());
        shared_->Full.pop_front();
        next_ = 0;
    }
    // The pointer refers into current_, which stays with the caller until a later call moves past
    // its last line.
    line = &current_->Lines[next_];
    progressDue = current_->ProgressDue[next_];
    position = current_->Position[next_];
    ++next_;
    return true;
}
