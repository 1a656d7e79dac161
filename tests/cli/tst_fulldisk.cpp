// Every file the program writes is written completely or not at all: on a
// full file system (a small tmpfs mounted by the fixture full_disk) each
// writer reports the failure and the file it would have replaced stays as it
// was; once there is room again the same write succeeds.
#include "cliprocess.h"
#include "tinifile.h"
#include "tversionhistory.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QTest>

using TestSupport::CliRun;
using TestSupport::RunCli;

namespace {

// Drives five ways of writing a file through the same steps, two by classes in this process and
// three by running the command line program. Each data row gives a writer, a file name and old
// content. The test slot plants that content, fills the file system, expects write() to fail, then
// removes the filler and expects it to succeed. write() folds exceptions, return values and exit
// codes into one bool and one message, so the checks need not know which writer ran. The slot
// empties the shared folder disk_ first, so no row depends on the one before.
enum class Writer { Settings, VersionHistory, UserFile, FormPdf, LocalDatabase };

// A file that cannot be opened reads as empty, so a caller that needs to tell a missing file from
// a changed one must also check for emptiness.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Fills the file system up to the last byte.
void fill(const QString &path)
{
    QFile filler(path);
    // Unbuffered, so that write() itself meets the full disk. With a buffer, single bytes could
    // count as written while still in memory.
    QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray chunk(64 * 1024, 'x');
    // A chunk may be written in part, which still returns more than 0. The loop ends when not one
    // byte of a chunk goes in, and the single bytes below take up any rest.
    while (filler.write(chunk) > 0) {
    }
    const QByteArray byte(1, 'x');
    while (filler.write(byte) > 0) {
    }
}

} // namespace

class TestFullDisk : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void writerKeepsTheOldFile_data();
    void writerKeepsTheOldFile();

private:
    // Runs the writer; true when it reported success. `message` gets what it reported.
    bool write(Writer writer, const QString &target, QString *message);

    // Root of the small file system. Every file directly in it is deleted at the start of each
    // row.
    QDir disk_;
};

void TestFullDisk::initTestCase()
{
    disk_ = QDir(qEnvironmentVariable("QUORVEL_FULL_DISK_DIR"));
    QVERIFY2(disk_.exists() && !disk_.path().isEmpty(), "the fixture full_disk did not mount its file system");
}

// The two cases in this process return from inside the switch. The three commands only set `run`
// and share the lines after it.
bool TestFullDisk::write(Writer writer, const QString &target, QString *message)
{
    CliRun run;
    switch (writer) {
    case Writer::Settings:
        try {
            Quorvel::TIniFile ini(target);
            // Success is returned straight after this call, so the test relies on WriteString
            // reaching the disk itself and throwing when it cannot, not on a later save.
            ini.WriteString(QStringLiteral("Quorvel"), QStringLiteral("StoredUserName"), QStringLiteral("Becker"));
            return true;
        } catch (const Quorvel::IniWriteError &e) {
            *message = QString::fromUtf8(e.what());
            return false;
        }
    case Writer::VersionHistory: {
        Quorvel::Update::TVersionHistory history;
        Quorvel::Update::TVersionHistoryEntry entry;
        entry.versionText = QStringLiteral("5.3.6.280");
        entry.notes = QString(2000, u'n');
        history.Entries().append(entry);
        return history.SaveFile(target, message);
    }
    case Writer::UserFile:
        run = RunCli({"userfile", "--name", "Becker", "--first-name", "Karl", "--name-id", "9KB", "--email",
                      "k.becker@example.org", "--phone", "123", "--group", "EXT", "--group-long", "External", "--out",
                      target});
        break;
    case Writer::FormPdf:
        run = RunCli({"form", "--data",
                      QDir(qEnvironmentVariable("QUORVEL_SOURCE_DIR")).filePath("tests/report/fixtures/request_ms.json"),
                      "--out", target});
        break;
    case Writer::LocalDatabase:
        run = RunCli({"export-local-db", "--out", target});
        break;
    }
    *message = QString::fromUtf8(run.err);
    return run.exitCode == 0;
}

void TestFullDisk::writerKeepsTheOldFile_data()
{
    // The enum travels as an int and is cast back in the test slot.
    QTest::addColumn<int>("writer");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("old");
    // This writer changes one key of an existing file: after the successful write StoredUserName
    // is Becker instead of Brandt, which is what makes the content differ from `old`.
    QTest::newRow("settings file") << int(Writer::Settings) << "Quorvel.ini"
                                   << QByteArray("[Quorvel]\nRemUser=TRUE\nStoredUserName=Brandt\n");
    QTest::newRow("local copy of the version history") << int(Writer::VersionHistory) << "QuorvelVersions.xml"
                                                       << QByteArray("<QuorvelVersions/>\n");
    QTest::newRow("quorvel-cli userfile") << int(Writer::UserFile) << "UserData.ini" << QByteArray("Code=OLD\r\n");
    QTest::newRow("quorvel-cli form") << int(Writer::FormPdf) << "1AB-17.pdf" << QByteArray("%PDF-1.7 old form");
    QTest::newRow("quorvel-cli export-local-db") << int(Writer::LocalDatabase) << "QuorvelMS.s3db"
                                                 << QByteArray("SQLite format 3 old");
}

void TestFullDisk::writerKeepsTheOldFile()
{
    QFETCH(int, writer);
    QFETCH(QString, fileName);
    QFETCH(QByteArray, old);
    // A row that failed halfway may have left its filler behind, and then there would be no room
    // to plant the old file.
    for (const QString &name : disk_.entryList(QDir::Files | QDir::Hidden))
        QVERIFY(disk_.remove(name));
    const QString target = disk_.filePath(fileName);
    {
        // The inner block closes the file, and so flushes the old bytes, before the filler takes
        // the remaining room.
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(old), old.size());
    }
    const QString filler = disk_.filePath(QStringLiteral("filler"));
    fill(filler);

    QString message;
    QElapsedTimer timer;
    timer.start();
    QVERIFY2(!write(Writer(writer), target, &message), "a write on a full disk was reported as done");
    qInfo("%s: error after %.2f s", QTest::currentDataTag(), timer.elapsed() / 1000.0);
    QVERIFY2(!message.trimmed().isEmpty(), "the failure was not reported");
    // Either the full path or the bare file name will do, as long as the user can tell which file
    // was not written.
    QVERIFY2(message.contains(target) || message.contains(fileName), qPrintable(message));
    QCOMPARE(readAll(target), old);
    // No half-written file stays behind either.
    const QStringList left = disk_.entryList(QDir::Files | QDir::Hidden);
    // Compared as sets because the order does not matter. Hidden files are listed too, so a
    // temporary file left beside the target shows up as a third name.
    QCOMPARE(QSet<QString>(left.begin(), left.end()), QSet<QString>({fileName, QStringLiteral("filler")}));

    QVERIFY(QFile::remove(filler));
    QVERIFY2(write(Writer(writer), target, &message), qPrintable(message));
    QVERIFY(readAll(target) != old);
    // Needed beside the check above: a target that vanished reads as empty, which also differs
    // from `old`.
    QVERIFY(!readAll(target).isEmpty());
}

QTEST_GUILESS_MAIN(TestFullDisk)
#include "tst_fulldisk.moc"
