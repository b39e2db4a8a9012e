/*
 * Writes through QSaveFile, or straight through QFile when the target exists and is neither a
 * regular file nor a folder; device_ points at whichever is open. error_ keeps only the first
 * failure's text. Once it is set, later writes are refused and Commit cancels instead of
 * replacing.
 */
#include "service/whole_file.h"

#include <QFileInfo>

WholeFile::~WholeFile() { Discard(); }

void WholeFile::Reset()
{
    save_.reset();
    direct_.reset();
    device_ = nullptr;
}

void WholeFile::Fail(const QString& why)
{
    if (error_.isEmpty())
        error_ = why.isEmpty() ? QStringLiteral("write error") : why;
}

bool WholeFile::Open(const QString& path)
{
    Discard();
    error_.clear();
    const QFileInfo target(path);
    // Unbuffered: a buffered write that fails (a full disk) would only fail at the flush, and
    // a buffered QSaveFile has been seen to report success then.
    const QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::Unbuffered;
    // A device or pipe cannot be replaced, so it is opened and truncated in place.
    if (target.exists() && !target.isFile() && !target.isDir()) {
        direct_ = std::make_unique<QFile>(path);
        if (!direct_->open(mode | QIODevice::Truncate)) {
            Fail(direct_->errorString());
            Reset();
            return false;
        }
        device_ = direct_.get();
        return true;
    }
    save_ = std::make_unique<QSaveFile>(path);
    if (!save_->open(mode)) {
        Fail(save_->errorString());
        Reset();
        return false;
    }
    device_ = save_.get();
    return true;
}

bool WholeFile::Write(const char* bytes, qint64 n)
{
    if (!device_ || Failed())
        return false;
    // A zero or negative length writes nothing and counts as success.
    if (n <= 0)
        return true;
    if (device_->write(bytes, n) != n) {
        Fail(device_->errorString());
        return false;
    }
    return true;
}

bool WholeFile::Commit()
{
    // Without an open file there is nothing to put in place; an earlier Open failure still reports
    // false.
    if (!device_)
        return !Failed();
    bool ok = !Failed();
    if (save_) {
        // A failed write cancels the save, so the target keeps its old contents.
        if (ok && !save_->commit())
            Fail(save_->errorString());
        else if (!ok)
            save_->cancelWriting();
    } else if (direct_) {
        if (ok && !direct_->flush())
            Fail(direct_->errorString());
        // The direct file is closed whether or not the flush worked.
        direct_->close();
    }
    Reset();
    return !Failed();
}

void WholeFile::Discard()
{
    if (save_)
        save_->cancelWriting();
    if (direct_)
        direct_->close();
    Reset();
}
