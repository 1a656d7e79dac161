/*
 * Tests the version history: its XML form, its file handling and its choice of the current
 * production release. Histories are either built in memory or parsed from literal XML, then pushed
 * through ToXml and FromXml or SaveFile and LoadFile and compared as entries. Failing input must
 * give an empty optional or false together with a filled error text. Tests that touch the disk
 * work in a QTemporaryDir of their own, so they share no state and need no order.
 */
#include "tversionhistory.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace Quorvel;
using namespace Quorvel::Update;

// QTest runs the private slots; a slot ending in _data fills the table first, and its namesake
// then runs once per row.
class TestVersionHistory : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip();
    void loadedHistorySavesAlike_data();
    void loadedHistorySavesAlike();
    void currentProduction();
    void tolerantReading();
    void rejectsOtherDocuments_data();
    void rejectsOtherDocuments();
    void saveReportsFailure();
    void loadRefusesWhatIsNoHistoryFile_data();
    void loadRefusesWhatIsNoHistoryFile();
};

namespace {

// The date is fixed and valid, so a test that needs an entry without one must clear it. The
// checksum and notes stay unset.
TVersionHistoryEntry entry(const QString &version, TReleaseType type, const QString &download = QString())
{
    TVersionHistoryEntry e;
    e.versionText = version;
    e.releaseType = type;
    e.date = QDate(2026, 11, 30);
    e.download = download;
    return e;
}

} // namespace

void TestVersionHistory::roundTrip()
{
    TVersionHistory history;
    TVersionHistoryEntry first = entry(QStringLiteral("4.0.0.1"), TReleaseType::Production,
                                       QStringLiteral("Quorvel-4.0.0.1-setup.run"));
    // 64 characters is the length of a SHA-256 in hex. Lower case matters: loading turns ABCDEF
    // into abcdef, so upper case would not compare equal after the round trip.
    first.sha256 = QString(64, u'a');
    // Markup characters, quotes, a line break and a non-ASCII letter must all survive escaping and
    // encoding.
    first.notes = QStringLiteral("New database layout <required> & \"quoted\"\nsecond line: Müller");
    history.Entries() << first << entry(QStringLiteral("4.1.0.0"), TReleaseType::Beta)
                      << entry(QStringLiteral("4.2.0.0"), TReleaseType::Alpha);
    // A null date has to come back as null, not as some default day.
    history.Entries()[2].date = QDate();

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("QuorvelVersions.xml"));
    QString error;
    QVERIFY2(history.SaveFile(path, &error), qPrintable(error));
    const std::optional<TVersionHistory> loaded = TVersionHistory::LoadFile(path, &error);
    QVERIFY2(loaded, qPrintable(error));
    // Checked before at(0), which needs a non-empty list; a failing QCOMPARE leaves the function.
    QCOMPARE(loaded->Entries().size(), 3);
    QCOMPARE(loaded->Entries().at(0), first);
    QVERIFY(*loaded == history);
}

// Histories as they come from the share, each saved by the history editor
// and loaded again: the second load must give every entry as the first did.
void TestVersionHistory::loadedHistorySavesAlike_data()
{
    QTest::addColumn<QByteArray>("xml");
    const QByteArray head = "<QuorvelVersionHistory format=\"1\"><Version><VersionText>4.0.0.1</VersionText>";
    const QByteArray tail = "</Version></QuorvelVersionHistory>";
    // An XML parser turns a literal carriage return into a line feed, and only a character
    // reference keeps it. If ToXml wrote the character raw, the second load would read
    // "first\nsecond" and differ from the first.
    QTest::newRow("carriage return in the notes") << head + "<Notes>first&#13;second</Notes>" + tail;
    QTest::newRow("CR LF as references") << head + "<Notes>first&#13;&#10;second&#13;</Notes>" + tail;
    // &#38; becomes & when the entity is declared, so its replacement text is &#13;, which yields
    // the carriage return only where &cr; is used.
    QTest::newRow("carriage return from an entity")
        << "<!DOCTYPE h [<!ENTITY cr \"&#38;#13;\">]>" + head + "<Notes>a&cr;b</Notes>" + tail;
    // Has its own head because the shared one already contains a VersionText. It also carries no
    // format attribute and must still load.
    QTest::newRow("carriage return inside the version text")
        << QByteArray("<QuorvelVersionHistory><Version><VersionText>4&#13;1</VersionText>") + tail;
    QTest::newRow("carriage return in the download")
        << head + "<Download>setup&#13;.run</Download><SHA256>ab&#13;cd</SHA256>" + tail;
}

void TestVersionHistory::loadedHistorySavesAlike()
{
    QFETCH(QByteArray, xml);
    QString error;
    const std::optional<TVersionHistory> loaded = TVersionHistory::FromXml(xml, &error);
    QVERIFY2(loaded, qPrintable(error));
    const std::optional<TVersionHistory> again = TVersionHistory::FromXml(loaded->ToXml(), &error);
    QVERIFY2(again, qPrintable(error));
    // Compares entries rather than bytes, so the saved XML may be laid out differently from the
    // input.
    QCOMPARE(again->Entries(), loaded->Entries());
}

void TestVersionHistory::currentProduction()
{
    TVersionHistory history;
    history.Entries() << entry(QStringLiteral("3.9.0.0"), TReleaseType::Production)
                      << entry(QStringLiteral("3.10.0.0"), TReleaseType::Production)
                      << entry(QStringLiteral("5.0.0.0"), TReleaseType::Beta)
                      << entry(QStringLiteral("6.x"), TReleaseType::Production)
                      << entry(QStringLiteral("3.2.0.0"), TReleaseType::Production);
    const std::optional<TVersionHistoryEntry> production = history.CurrentProduction();
    QVERIFY(production);
    QCOMPARE(production->versionText, QStringLiteral("3.10.0.0"));

    TVersionHistory onlyBeta;
    onlyBeta.Entries() << entry(QStringLiteral("9.0.0.0"), TReleaseType::Beta);
    QVERIFY(!onlyBeta.CurrentProduction());
}

// A history written by a newer program (extra elements) or by hand (odd
// letter case, bad date, unknown type) still reads; nothing unknown becomes
// a production release.
void TestVersionHistory::tolerantReading()
{
    // The nested Signature stands before SHA256, so the reader must skip the whole unknown subtree
    // to reach the checksum.
    const QByteArray xml = R"(<?xml version="1.0"?>
<QuorvelVersionHistory format="2">
  <Publisher>Institute</Publisher>
  <Version>
    <VersionText> 4.0.0.1 </VersionText>
    <ReleaseType>Production</ReleaseType>
    <Date>30.11.2026</Date>
    <Signature><Key>x</Key></Signature>
    <SHA256>ABCDEF</SHA256>
  </Version>
  <Version>
    <VersionText>5.0.0.0</VersionText>
    <ReleaseType>gamma</ReleaseType>
  </Version>
</QuorvelVersionHistory>)";
    QString error;
    const std::optional<TVersionHistory> history = TVersionHistory::FromXml(xml, &error);
    QVERIFY2(history, qPrintable(error));
    QCOMPARE(history->Entries().size(), 2);
    const TVersionHistoryEntry &first = history->Entries().at(0);
    QCOMPARE(first.versionText, QStringLiteral("4.0.0.1"));
    QCOMPARE(first.releaseType, TReleaseType::Production);
    QVERIFY(!first.date.isValid());
    QCOMPARE(first.sha256, QStringLiteral("abcdef"));
    QCOMPARE(history->Entries().at(1).releaseType, TReleaseType::Alpha);
    QCOMPARE(history->CurrentProduction()->versionText, QStringLiteral("4.0.0.1"));
}

void TestVersionHistory::rejectsOtherDocuments_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::newRow("empty") << QByteArray();
    // This is well-formed XML, so a parser alone would accept it; its root element is what
    // differs.
    QTest::newRow("html error page") << QByteArray("<html><body>Login required</body></html>");
    // The root is right but the input ends inside an entry; what was read so far must not pass as
    // a history.
    QTest::newRow("truncated") << QByteArray("<QuorvelVersionHistory><Version><VersionText>4.0");
    QTest::newRow("not xml") << QByteArray("4.0.0.1");
}

void TestVersionHistory::rejectsOtherDocuments()
{
    QFETCH(QByteArray, document);
    QString error;
    QVERIFY(!TVersionHistory::FromXml(document, &error));
    QVERIFY(!error.isEmpty());
}

void TestVersionHistory::saveReportsFailure()
{
    QTemporaryDir dir;
    // The temporary folder is new, so the subfolder does not exist, and SaveFile is expected to
    // fail rather than create it.
    const QString path = dir.filePath(QStringLiteral("missing-folder/QuorvelVersions.xml"));
    TVersionHistory history;
    history.Entries() << entry(QStringLiteral("1.0.0.0"), TReleaseType::Production);
    QString error;
    QVERIFY(!history.SaveFile(path, &error));
    QVERIFY(!error.isEmpty());
}


void TestVersionHistory::loadRefusesWhatIsNoHistoryFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    // A plain blocking open for reading waits until a writer appears, which would hang the test
    // here.
    QTest::newRow("pipe without a writer") << QStringLiteral("fifo") << QStringLiteral("a pipe, not a file");
    QTest::newRow("folder") << QStringLiteral("folder") << QStringLiteral("a folder, not a file");
    QTest::newRow("one byte over the bound") << QStringLiteral("large") << QStringLiteral("larger than");
}

// The editor opens whatever file it is given: nothing may block it or fill the memory.
void TestVersionHistory::loadRefusesWhatIsNoHistoryFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("QuorvelVersions.xml"));
    if (kind == u"fifo") {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == u"folder") {
        QVERIFY(QDir().mkdir(path));
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // One byte over is the smallest size that must be refused.
        QVERIFY(file.resize(TVersionHistory::MaxFileBytes + 1)); // sparse
    }
    QString error;
    QVERIFY(!TVersionHistory::LoadFile(path, &error));
    // The reason matters: a file of zero bytes would fail as XML too, so only the text shows that
    // the size check refused it.
    QVERIFY2(error.contains(reason), qPrintable(error));
}

QTEST_APPLESS_MAIN(TestVersionHistory)
#include "tst_versionhistory.moc"
