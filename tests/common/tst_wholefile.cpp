// Files read whole are taken only when they are regular files within their
// limit: a larger file is refused before it is read, and a pipe, a device or
// a folder where a file is expected is refused at once instead of waiting
// for a writer or reading without end. Large files are sparse, so they cost
// no disk space and no time to make.
#include "siteconfig.h"
#include "wholefile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using Quorvel::SiteConfig;
using Quorvel::SiteConfigError;
using Quorvel::WholeFile;

namespace {

// Makes `what` at path: "file:N" (N bytes of text, sparse beyond its first
// line), "fifo", "folder", "zero" (a link to /dev/zero) or "link:N" (a link
// to a file of N bytes).
void make(const QString &path, const QString &what)
{
    const QString kind = what.section(u':', 0, 0);
    const qint64 size = what.section(u':', 1).toLongLong();
    if (kind == u"file" || kind == u"link") {
        const QString target = kind == u"link" ? path + QStringLiteral(".target") : path;
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QByteArray start = "[Database]\n";
        QVERIFY(file.write(start.left(size)) == std::min<qint64>(size, start.size()));
        QVERIFY(file.resize(size));
        if (kind == u"link")
            QVERIFY(QFile::link(target, path));
    } else if (kind == u"fifo") {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == u"folder") {
        QVERIFY(QDir().mkpath(path));
    } else if (kind == u"zero") {
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    } else {
        QFAIL(qPrintable(QStringLiteral("unknown fixture ") + what));
    }
}

} // namespace

class TestWholeFile : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;
    int made_ = 0;

    QString fixture(const QString &what)
    {
        const QString path = dir_.filePath(QStringLiteral("input-%1").arg(++made_));
        make(path, what);
        return path;
    }

    static void inputs()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<QString>("refusal"); // empty: read whole
        QTest::newRow("file at the limit") << "file:4096" << qint64(4096) << QString();
        QTest::newRow("file one byte over") << "file:4097" << qint64(4096) << "larger than 4 KiB";
        QTest::newRow("file of 1 GiB") << "file:1073741824" << qint64(1024 * 1024) << "larger than 1 MiB";
        QTest::newRow("link to a file") << "link:100" << qint64(4096) << QString();
        QTest::newRow("link to a large file") << "link:2097152" << qint64(1024 * 1024) << "larger than 1 MiB";
        QTest::newRow("pipe without a writer") << "fifo" << qint64(4096) << "a pipe, not a file";
        QTest::newRow("folder") << "folder" << qint64(4096) << "a folder, not a file";
        QTest::newRow("link to /dev/zero") << "zero" << qint64(4096) << "a device, not a file";
    }

private slots:
    void initTestCase() { QVERIFY(dir_.isValid()); }

    void readTakesOnlyRegularFilesWithinTheLimit_data() { inputs(); }
    void readTakesOnlyRegularFilesWithinTheLimit()
    {
        QFETCH(QString, what);
        QFETCH(qint64, limit);
        QFETCH(QString, refusal);
        const QString path = fixture(what);
        QByteArray data = "untouched";
        QString error;
        const bool read = WholeFile::Read(path, limit, &data, &error);
        if (refusal.isEmpty()) {
            QVERIFY2(read, qPrintable(error));
            QCOMPARE(data.size(), QFileInfo(path).size());
            QVERIFY(data.startsWith("[Database]"));
        } else {
            QVERIFY(!read);
            QCOMPARE(error, path + QStringLiteral(": ") + refusal);
            QCOMPARE(data, QByteArray("untouched"));
        }
    }

    void readNamesAMissingFile()
    {
        QString error;
        QByteArray data;
        const QString path = dir_.filePath(QStringLiteral("nothing-here"));
        QVERIFY(!WholeFile::Read(path, 100, &data, &error));
        QCOMPARE(error, path + QStringLiteral(": No such file or directory"));
    }

    void siteConfigurationIsRefusedBeyondItsLimit_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("1 MiB and one byte") << "file:1048577" << "larger than 1 MiB";
        QTest::newRow("1 GiB") << "file:1073741824" << "larger than 1 MiB";
        QTest::newRow("pipe") << "fifo" << "a pipe, not a file";
        QTest::newRow("folder") << "folder" << "a folder, not a file";
        QTest::newRow("/dev/zero") << "zero" << "a device, not a file";
    }
    void siteConfigurationIsRefusedBeyondItsLimit()
    {
        QFETCH(QString, what);
        QFETCH(QString, refusal);
        const QString path = fixture(what);
        try {
            SiteConfig::FromFile(path);
            QFAIL("the site configuration was read");
        } catch (const SiteConfigError &e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Site configuration %1: %2").arg(path, refusal));
        }
    }

    void siteConfigurationAtItsLimitIsRead()
    {
        // Blank lines up to the limit, then a key: all of it is read.
        const QString path = dir_.filePath(QStringLiteral("site-at-limit.ini"));
        const QByteArray tail = "[Mail]\nHost = mail.example\n";
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(QByteArray(SiteConfig::MaxFileBytes - tail.size(), '\n') + tail) == SiteConfig::MaxFileBytes);
        file.close();
        QCOMPARE(SiteConfig::FromFile(path).Value(QStringLiteral("Mail"), QStringLiteral("Host")), QStringLiteral("mail.example"));
    }
};

QTEST_GUILESS_MAIN(TestWholeFile)
#include "tst_wholefile.moc"
