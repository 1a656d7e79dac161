#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;

namespace Quorvel {

// Reads text lines (UTF-8, ended by LF or CR LF, a leading byte order mark
// skipped) from a file or pipe with a limit on the length of one line. A
// longer line is reported as too long and skipped without being kept, so the
// memory used stays at the limit however long the input line is.
class BoundedLineReader
{
public:
    enum class Result { Line, TooLong, End };

    BoundedLineReader(QIODevice &device, qsizetype maxBytes);

    Result Next(QString *line);
    // Number of the line Next returned last, counted from 1.
    qint64 LineNumber() const { return lineNumber_; }
    qsizetype MaxBytes() const { return maxBytes_; }

private:
    bool fill();
    void readChunk();
    void skipByteOrderMark();

    QIODevice &device_;
    qsizetype maxBytes_;
    QByteArray buffer_;
    qsizetype position_ = 0;
    bool ended_ = false;
    bool started_ = false;
    qint64 lineNumber_ = 0;
};

} // namespace Quorvel
