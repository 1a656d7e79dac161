/*
 * Cuts the bytes of a descriptor into lines. Next searches the unread part of the block, from
 * position_ to end_, for a line feed and calls fill when that part is used up. A line split
 * between blocks is gathered in pending_ before it is decoded, so no UTF-8 sequence is torn apart.
 */
#include "tformulalinereader.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace Quorvel::Cli {

namespace {

constexpr size_t BlockBytes = 64 * 1024;

void setLine(QString &line, const char *data, size_t size)
{
    if (size > 0 && data[size - 1] == '\r')
        --size;
    line = QString::fromUtf8(data, static_cast<qsizetype>(size));
}

} // namespace

TFormulaLineReader::TFormulaLineReader(int fd) : fd_(fd), block_(BlockBytes) {}

bool TFormulaLineReader::fill()
{
    position_ = end_ = 0;
    // A signal may interrupt the read, which is then repeated; ended_ stays set, so later calls do
    // not read again.
    while (!ended_) {
        const ssize_t got = ::read(fd_, block_.data(), block_.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            ended_ = true;
            break;
        }
        end_ = static_cast<size_t>(got);
        if (!started_) {
            started_ = true;
            if (end_ >= 3 && std::memcmp(block_.data(), "\xEF\xBB\xBF", 3) == 0)
                position_ = 3;
        }
        return true;
    }
    return false;
}

bool TFormulaLineReader::Next(QString &line)
{
    pending_.clear();
    for (;;) {
        if (position_ >= end_ && !fill()) {
            // Input that ends with a line feed yields no extra empty line here.
            if (pending_.empty())
                return false;
            setLine(line, pending_.data(), pending_.size()); // a last line without a line feed
            return true;
        }
        const char *start = block_.data() + position_;
        const auto *feed = static_cast<const char *>(std::memchr(start, '\n', end_ - position_));
        if (!feed) {
            // If one block ends in "C6H" and the next starts with "12O6" and a line feed, pending_
            // joins them to "C6H12O6".
            pending_.insert(pending_.end(), start, static_cast<const char *>(block_.data() + end_));
            position_ = end_;
            continue;
        }
        const size_t length = static_cast<size_t>(feed - start);
        position_ += length + 1;
        if (pending_.empty()) {
            setLine(line, start, length);
        } else {
            pending_.insert(pending_.end(), start, feed);
            setLine(line, pending_.data(), pending_.size());
        }
        return true;
    }
}

} // namespace Quorvel::Cli
