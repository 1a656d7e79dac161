// A settings file that cannot be one (binary data, far too large, a pipe or a
// folder in its place) is set aside with its bytes unchanged and the store
// starts from the defaults; it is never read into memory whole nor rewritten
// in another encoding. A sound file, also one in Windows-1252, stays.
#include "tinifile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using Quorvel::TIniFile;

namespace {

// What is at path, to see it moved unchanged: the type, the size and the
// bytes of a small file (a pipe is never opened here, a sparse file only
// measured).
QByteArray identityOf(const QString &path)
{
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return QByteArray();
    QByteArray identity = QByteArray::number(status.st_mode & S_IFMT) + ' ' + QByteArray::number(qint64(status.st_size));
    QFile file(path);
    if (S_ISREG(status.st_mode) && status.st_size < 4096 && file.open(QIODevice::ReadOnly))
        identity += ' ' + file.readAll().toHex();
    return identity;
}

} // namespace

class TestDamagedSettings : public QObject
{
    Q_OBJECT

    QTemporaryDir root_;
    int round_ = 0;

private slots:
    void initTestCase() { QVERIFY(root_.isValid()); }

    void damagedFileIsSetAsideAndDefaultsUsed_data()
    {
        QTest::addColumn<QByteArray>("content"); // "fifo", "folder", "sparse:N" or the bytes
        QTest::addColumn<QString>("reason");     // empty: a sound file, kept
        const QByteArray sound = "[Quorvel]\nFirstStart=FALSE\nRemUser=TRUE\nStoredUserName=M\xfcller\n";
        QTest::newRow("sound file in Windows-1252") << sound << QString();
        QTest::newRow("NUL bytes") << QByteArray("[Quorvel]\nFirstStart=FALSE\0\0\0\n", 30) << "U+0000";
        // Invalid UTF-8 holding a byte Windows-1252 leaves unassigned: a
        // rewrite would have turned it into two bytes of UTF-8.
        QTest::newRow("bytes of no code page") << QByteArray("[Quorvel]\nFirstStart=FALSE\n\x81\xfe\x90\n") << "U+0081";
        QTest::newRow("escape character") << QByteArray("[Quorvel]\nFirstStart=FALSE\x1b[2J\n") << "U+001B";
        QTest::newRow("2 MiB") << QByteArray("sparse:2097152") << "larger than 1 MiB";
        QTest::newRow("1 GiB") << QByteArray("sparse:1073741824") << "larger than 1 MiB";
        QTest::newRow("pipe") << QByteArray("fifo") << "a pipe, not a file";
        QTest::newRow("folder") << QByteArray("folder") << "a folder, not a file";
    }
    void damagedFileIsSetAsideAndDefaultsUsed()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        const QString folder = root_.filePath(QString::number(++round_));
        QVERIFY(QDir().mkpath(folder));
        const QString path = QDir(folder).filePath(QStringLiteral("Quorvel.ini"));
        if (content == "fifo") {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (content == "folder") {
            QVERIFY(QDir().mkpath(path));
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            if (content.startsWith("sparse:")) {
                QVERIFY(file.write("[Quorvel]\nFirstStart=FALSE\n") > 0);
                QVERIFY(file.resize(content.mid(7).toLongLong()));
            } else {
                QCOMPARE(file.write(content), content.size());
            }
        }
        const QByteArray before = identityOf(path);

        TIniFile ini(path);
        const bool firstStart = ini.ReadBool(QStringLiteral("Quorvel"), QStringLiteral("FirstStart"), true);
        if (reason.isEmpty()) {
            QVERIFY(!firstStart);
            QVERIFY(ini.RecoveryMessage().isEmpty());
            QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"Quorvel.ini"});
            return;
        }
        QVERIFY2(firstStart, "a damaged file reads as the defaults");
        const QStringList aside = QDir(folder).entryList({QStringLiteral("Quorvel.ini.damaged-*")},
                                                         QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
        QCOMPARE(aside.size(), 1);
        QVERIFY2(QRegularExpression(QStringLiteral("^Quorvel\\.ini\\.damaged-\\d{8}-\\d{6}$")).match(aside.first()).hasMatch(),
                 qPrintable(aside.first()));
        const QString asidePath = QDir(folder).filePath(aside.first());
        QCOMPARE(identityOf(asidePath), before);
        QVERIFY2(ini.RecoveryMessage().contains(reason), qPrintable(ini.RecoveryMessage()));
        QVERIFY2(ini.RecoveryMessage().contains(asidePath), qPrintable(ini.RecoveryMessage()));

        // The first write makes a new file of what was written, nothing else.
        ini.WriteBool(QStringLiteral("Quorvel"), QStringLiteral("FirstStart"), false);
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), QByteArray("[Quorvel]\nFirstStart=FALSE\n"));
        QCOMPARE(identityOf(asidePath), before);
    }
};

QTEST_GUILESS_MAIN(TestDamagedSettings)
#include "tst_damagedsettings.moc"
