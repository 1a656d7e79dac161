#include "boundedlinereader.h"

#include <QIODevice>

#include <algorithm>

namespace Quorvel {

namespace {

constexpr qint64 ChunkBytes = 64 * 1024;

} // namespace

BoundedLineReader::BoundedLineReader(QIODevice &device, qsizetype maxBytes) : device_(device), maxBytes_(maxBytes) {}

bool BoundedLineReader::fill()
{
    buffer_.remove(0, position_);
    position_ = 0;
    // A pipe may hand over the byte order mark in pieces, or alone: read on
    // until it can be told from text and some text follows it.
    while (!ended_ && (buffer_.isEmpty() || !started_)) {
        readChunk();
        if (!started_ && (buffer_.size() >= 3 || ended_))
            skipByteOrderMark();
        if (position_ == buffer_.size()) {
            buffer_.clear();
            position_ = 0;
        }
    }
    return position_ < buffer_.size();
}

void BoundedLineReader::readChunk()
{
    const qsizetype before = buffer_.size();
    buffer_.resize(before + ChunkBytes);
    const qint64 got = device_.read(buffer_.data() + before, ChunkBytes);
    buffer_.resize(before + std::max<qint64>(got, 0));
    if (got <= 0)
        ended_ = true;
}

// A byte order mark opens the text; it is no part of the first line.
void BoundedLineReader::skipByteOrderMark()
{
    started_ = true;
    if (buffer_.startsWith("\xEF\xBB\xBF"))
        position_ = 3;
}

BoundedLineReader::Result BoundedLineReader::Next(QString *line)
{
    QByteArray kept;
    bool tooLong = false;
    bool any = false;
    for (;;) {
        if (position_ >= buffer_.size() && !fill()) {
            if (!any)
                return Result::End;
            break; // a last line without a line feed
        }
        any = true;
        const qsizetype end = buffer_.indexOf('\n', position_);
        const qsizetype stop = end < 0 ? buffer_.size() : end;
        if (!tooLong) {
            kept.append(buffer_.constData() + position_, stop - position_);
            // A CR before the LF does not count against the limit; the LF
            // may still be on its way in the next read.
            const qsizetype length = kept.endsWith('\r') ? kept.size() - 1 : kept.size();
            if (length > maxBytes_) {
                tooLong = true;
                kept.clear();
            }
        }
        position_ = end < 0 ? buffer_.size() : end + 1;
        if (end >= 0)
            break;
    }
    ++lineNumber_;
    if (tooLong)
        return Result::TooLong;
    if (kept.endsWith('\r'))
        kept.chop(1);
    *line = QString::fromUtf8(kept);
    return Result::Line;
}

} // namespace Quorvel
