// libFuzzer target: the bounded line reader that quorvel-cli uses for the
// lines it reads from standard input. The first input byte chooses the line
// limit, the second how many bytes the pipe hands over per read; the rest is
// the text. What the reader returns must match a plain split of the text.
#include "boundedlinereader.h"
#include "fuzzinput.h"
#include "tricklingdevice.h"

#include <QList>

namespace {

struct ExpectedLine {
    bool tooLong;
    QString text;
};

// The text split at LF; a CR before the LF and a leading byte order mark are
// no part of a line and do not count against the limit.
QList<ExpectedLine> SplitLines(QByteArray text, qsizetype maxBytes)
{
    if (text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);
    QList<QByteArray> pieces = text.split('\n');
    if (pieces.last().isEmpty())
        pieces.removeLast();
    QList<ExpectedLine> lines;
    for (QByteArray &piece : pieces) {
        if (piece.endsWith('\r'))
            piece.chop(1);
        const bool tooLong = piece.size() > maxBytes;
        lines.append({tooLong, tooLong ? QString() : QString::fromUtf8(piece)});
    }
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const qsizetype maxBytes = data[0] % 64;
    const qint64 bytesPerRead = 1 + data[1] % 16;
    const QByteArray text = Fuzz::Bytes(data + 2, size - 2);

    TricklingDevice pipe(text, bytesPerRead);
    Quorvel::BoundedLineReader reader(pipe, maxBytes);
    const QList<ExpectedLine> expected = SplitLines(text, maxBytes);
    for (const ExpectedLine &want : expected) {
        QString line;
        const auto result = reader.Next(&line);
        Fuzz::Check(result != Quorvel::BoundedLineReader::Result::End, "every line of the text is read");
        Fuzz::Check((result == Quorvel::BoundedLineReader::Result::TooLong) == want.tooLong,
                    "a line is too long exactly when it exceeds the limit");
        Fuzz::Check(want.tooLong || line == want.text, "a line reads as written");
    }
    QString line;
    Fuzz::Check(reader.Next(&line) == Quorvel::BoundedLineReader::Result::End, "nothing is read past the text");
    Fuzz::Check(reader.LineNumber() == expected.size(), "the line number counts every line");
    return 0;
}
