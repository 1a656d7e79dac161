/*
 * Checks TIniFile against real files: what it reads from given bytes, and which bytes it leaves
 * after a write. Tests put a file in place with write(), work on it through a TIniFile, and then
 * compare the raw result from read() or open a second TIniFile on the same path. Together they pin
 * down that a write changes one key and keeps the other lines, that the disk outranks what was
 * read earlier, and that bad values and failed writes raise exceptions.
 */
#include "tinifile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using Quorvel::TIniFile;

// All tests share one temporary folder for the whole run, so each uses file names of its own;
// reusing a name replaces the earlier file.
class TestIniFile : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;

    // Replaces an existing file, which the reload test relies on to imitate a change by another
    // program. A failure aborts the run through qFatal, since QVERIFY returns without a value and
    // cannot be used in a function that returns a path.
    QString write(const QString &name, const QByteArray &text)
    {
        const QString path = dir_.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(path));
        f.write(text);
        return path;
    }
    // A missing file reads as empty, so a write that produced nothing shows up as a failed
    // comparison.
    static QByteArray read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    // `value` counts only in valid rows. Words are accepted in any case, and integers by the rule
    // that zero is false and anything else true, so "-7" is true. "1.5" is no integer and "TRUEX"
    // no exact word, so both are errors.
    void booleans_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<bool>("value");
        QTest::newRow("TRUE") << "TRUE" << true << true;
        QTest::newRow("true") << "true" << true << true;
        QTest::newRow("yes") << "yes" << true << true;
        QTest::newRow("Y") << "Y" << true << true;
        QTest::newRow("False") << "False" << true << false;
        QTest::newRow("NO") << "NO" << true << false;
        QTest::newRow("n") << "n" << true << false;
        QTest::newRow("0") << "0" << true << false;
        QTest::newRow("1") << "1" << true << true;
        QTest::newRow("-7") << "-7" << true << true;
        QTest::newRow("maybe") << "maybe" << false << false;
        // A key that is present but empty is an error, unlike a missing key, which yields the
        // default.
        QTest::newRow("empty") << "" << false << false;
        QTest::newRow("1.5") << "1.5" << false << false;
        QTest::newRow("TRUEX") << "TRUEX" << false << false;
    }

    void booleans()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(bool, value);
        TIniFile ini(write(QStringLiteral("b.ini"), "[Quorvel]\nFlag=" + text.toUtf8() + "\n"));
        if (!valid) {
            // The default of true must not hide an unreadable value: the call has to throw.
            QVERIFY_THROWS_EXCEPTION(Quorvel::IniReadError, ini.ReadBool(QStringLiteral("Quorvel"), QStringLiteral("Flag"), true));
            return;
        }
        // The default is the opposite of the expected result, so a reader that merely returned it
        // would fail. For "-7" the default is false and the result must be true.
        QCOMPARE(ini.ReadBool(QStringLiteral("Quorvel"), QStringLiteral("Flag"), !value), value);
        QCOMPARE(ini.ReadBool(QStringLiteral("Quorvel"), QStringLiteral("Missing"), true), true);
    }

    void rewriteKeepsTheFileLayout()
    {
        const QByteArray original = "; written by hand\r\n[Quorvel]\r\nFirstStart=FALSE\r\nStoredUserName=M\xc3\xbcller\r\n\r\n"
                                    "[frmMain]\r\nNormPos(1920x1080)=10,20,683,956\r\nNormPos=1,2,3,4\r\n\r\n"
                                    "[VersionCheck]\r\nLastCheck=2026/12/01 \"quoted\" C:\\path\r\n";
        const QString path = write(QStringLiteral("layout.ini"), original);
        TIniFile ini(path);
        QCOMPARE(ini.ReadString(QStringLiteral("frmMain"), QStringLiteral("NormPos(1920x1080)")), QStringLiteral("10,20,683,956"));
        // Section and key are found regardless of case, and the bytes C3 BC are decoded as UTF-8
        // "ü".
        QCOMPARE(ini.ReadString(QStringLiteral("quorvel"), QStringLiteral("storedusername")), QStringLiteral("Müller"));
        // RemUser is new to its section, so it lands after the section's last key and before the
        // blank line, not at the end of the file.
        ini.WriteBool(QStringLiteral("Quorvel"), QStringLiteral("RemUser"), true);
        // Must change the plain NormPos and leave NormPos(1920x1080) alone, although one name
        // begins with the other.
        ini.WriteString(QStringLiteral("frmMain"), QStringLiteral("NormPos"), QStringLiteral("5,6,7,8"));
        // Comment, blank lines, key order, quotes and backslashes come back as they were; CRLF
        // line ends become LF.
        QCOMPARE(read(path), QByteArray("; written by hand\n[Quorvel]\nFirstStart=FALSE\nStoredUserName=M\xc3\xbcller\nRemUser=TRUE\n\n"
                                        "[frmMain]\nNormPos(1920x1080)=10,20,683,956\nNormPos=5,6,7,8\n\n"
                                        "[VersionCheck]\nLastCheck=2026/12/01 \"quoted\" C:\\path\n"));
    }

    void emptySectionHeaderSurvivesARewrite()
    {
        // The keys under "[]" belong to no section; a rewrite must not hand
        // them to the section above.
        const QString path = write(QStringLiteral("empty-header.ini"), "[Quorvel]\nFirstStart=FALSE\n[]\nDBServerName=stray\n");
        TIniFile ini(path);
        ini.WriteBool(QStringLiteral("Quorvel"), QStringLiteral("RemUser"), true);
        // A fresh object parses the rewritten file from the start, so the answer does not depend
        // on what `ini` holds in memory.
        QVERIFY(!TIniFile(path).ValueExists(QStringLiteral("Quorvel"), QStringLiteral("DBServerName")));
        QCOMPARE(read(path), QByteArray("[Quorvel]\nFirstStart=FALSE\nRemUser=TRUE\n[]\nDBServerName=stray\n"));
    }

    void changesOnDiskAreReadAgain()
    {
        const QString path = write(QStringLiteral("reload.ini"), "[Quorvel]\nDBServerName=one\n");
        TIniFile ini(path);
        QCOMPARE(ini.ReadString(QStringLiteral("Quorvel"), QStringLiteral("DBServerName")), QStringLiteral("one"));
        write(QStringLiteral("reload.ini"), "[Quorvel]\nDBServerName=second\n");
        // The same object must notice the replaced file; the value "one" it returned before is out
        // of date.
        QCOMPARE(ini.ReadString(QStringLiteral("Quorvel"), QStringLiteral("DBServerName")), QStringLiteral("second"));
        // A write keeps what changed on disk meanwhile.
        write(QStringLiteral("reload.ini"), "[Quorvel]\nDBServerName=third\nDBName=X\n");
        // The new key is merged into the file as it is now. Writing back the content read earlier
        // would restore "second" and lose DBName.
        ini.WriteString(QStringLiteral("Quorvel"), QStringLiteral("RemUser"), QStringLiteral("FALSE"));
        QCOMPARE(read(path), QByteArray("[Quorvel]\nDBServerName=third\nDBName=X\nRemUser=FALSE\n"));
        QFile::remove(path);
        // Once the file is gone the default is returned, neither the last known value nor an
        // error.
        QCOMPARE(ini.ReadString(QStringLiteral("Quorvel"), QStringLiteral("DBServerName"), QStringLiteral("gone")), QStringLiteral("gone"));
    }

    void windows1252FileIsRead()
    {
        // A lone FC byte is not valid UTF-8, but is "ü" in Windows-1252, so the reader has to
        // switch encodings for this file.
        TIniFile ini(write(QStringLiteral("ansi.ini"), "[Quorvel]\nStoredUserName=M\xfcller\n"));
        QCOMPARE(ini.ReadString(QStringLiteral("Quorvel"), QStringLiteral("StoredUserName")), QStringLiteral("Müller"));
    }

    void firstWriteCreatesTheFolder()
    {
        const QString path = dir_.filePath(QStringLiteral("new/QuorvelMS/Quorvel.ini"));
        // Neither the file nor its two parent folders exist yet; constructing the object must
        // tolerate that, and the write creates them.
        TIniFile ini(path);
        ini.WriteBool(QStringLiteral("Quorvel"), QStringLiteral("FirstStart"), false);
        QCOMPARE(read(path), QByteArray("[Quorvel]\nFirstStart=FALSE\n"));
    }

    void unwritableFileIsAnError()
    {
        write(QStringLiteral("blocker"), "a file, not a folder");
        // The parent "folder" is a regular file, so nothing can be created below it. The
        // constructor stands outside the exception check: the error is expected from the write.
        TIniFile ini(dir_.filePath(QStringLiteral("blocker/Quorvel.ini")));
        QVERIFY_THROWS_EXCEPTION(Quorvel::IniWriteError, ini.WriteString(QStringLiteral("Quorvel"), QStringLiteral("A"), QStringLiteral("B")));
    }

    void lineBreakInAValueCannotAddAKey()
    {
        const QString path = dir_.filePath(QStringLiteral("inject.ini"));
        TIniFile ini(path);
        // Written as it stands, the text after the line break would become a line of its own and
        // read back as the key RemUser.
        ini.WriteString(QStringLiteral("Quorvel"), QStringLiteral("StoredUserName"), QStringLiteral("Evil\nRemUser=TRUE"));
        TIniFile again(path);
        // Checks just that no such key appears; how the line break is stored is left open.
        QVERIFY(!again.ValueExists(QStringLiteral("Quorvel"), QStringLiteral("RemUser")));
    }
};

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
