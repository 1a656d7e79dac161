// The line reader for standard input, fed by a pipe that hands over its
// bytes a few at a time: a line must read the same however the pipe splits
// it, the limit counts the line's own bytes only, and a leading byte order
// mark is skipped even when it arrives in pieces.
#include "boundedlinereader.h"
#include "tricklingdevice.h"

#include <QTest>

using Quorvel::BoundedLineReader;

class TestBoundedLineReader : public QObject
{
    Q_OBJECT

private slots:
    void readsLinesWhateverThePipeSplits_data();
    void readsLinesWhateverThePipeSplits();
};

namespace {

// Each line as read: its text, or "<too long>".
QStringList readAll(BoundedLineReader &reader)
{
    QStringList lines;
    QString line;
    for (auto result = reader.Next(&line); result != BoundedLineReader::Result::End; result = reader.Next(&line))
        lines << (result == BoundedLineReader::Result::TooLong ? QStringLiteral("<too long>") : line);
    return lines;
}

} // namespace

void TestBoundedLineReader::readsLinesWhateverThePipeSplits_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("maxBytes");
    QTest::addColumn<QStringList>("expected");

    const QByteArray bom("\xEF\xBB\xBF");
    QTest::newRow("CR LF, the line at the limit") << QByteArray("abc\r\nabcd\r\n") << 3 << QStringList{"abc", "<too long>"};
    QTest::newRow("empty lines at limit 0") << QByteArray("\r\n\n") << 0 << QStringList{"", ""};
    QTest::newRow("byte order mark") << bom + "H2O\nC6H6" << 4 << QStringList{"H2O", "C6H6"};
    QTest::newRow("byte order mark alone") << bom << 4 << QStringList{};
    QTest::newRow("byte order mark only at the start") << "x\n" + bom << 4 << QStringList{"x", QString::fromUtf8(bom)};
    QTest::newRow("last line ends with CR") << QByteArray("abc\r") << 3 << QStringList{"abc"};
    QTest::newRow("long line between short ones") << QByteArray("ab\nabcdefgh\ncd\n") << 4
                                                  << QStringList{"ab", "<too long>", "cd"};
}

void TestBoundedLineReader::readsLinesWhateverThePipeSplits()
{
    QFETCH(QByteArray, input);
    QFETCH(int, maxBytes);
    QFETCH(QStringList, expected);

    for (qint64 bytesPerRead : {1, 2, 3, 4, 64}) {
        TricklingDevice pipe(input, bytesPerRead);
        BoundedLineReader reader(pipe, maxBytes);
        const QStringList lines = readAll(reader);
        QVERIFY2(lines == expected, qPrintable(QStringLiteral("%1 bytes per read: %2").arg(bytesPerRead).arg(lines.join(u'|'))));
        QCOMPARE(reader.LineNumber(), expected.size());
    }
}

QTEST_GUILESS_MAIN(TestBoundedLineReader)
#include "tst_boundedlinereader.moc"
