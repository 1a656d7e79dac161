// Scratch folders private to the user: made with mode 0700, refused when
// another user could have planted them (a link, a file, a folder of another
// user), and cleared without ever following a link out of the folder.
#include "privatefolder.h"
#include "runtimefolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using Quorvel::PrivateFolder;

namespace {

// Checks the private folder functions against real folders, links and modes. Each slot builds its
// own temporary folder, so the slots share no files and can run in any order. What they do share
// is the environment of the process: a slot that changes a variable first creates an
// EnvironmentScope for it, whose destructor puts the old value back even when a failed check
// leaves the slot early. Most checks compare the mode from modeOf(), either to see a folder closed
// to others or to see that one behind a link was left alone.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

mode_t modeOf(const QString &path)
{
    // lstat() describes a link itself and not what it points to. If it fails, the zeroed struct
    // gives mode 0, which equals none of the modes expected here.
    struct stat info {};
    ::lstat(QFile::encodeName(path).constData(), &info);
    // Keeps the setuid, setgid and sticky bits besides the permissions, so a match with 0700 also
    // means that none of them is set.
    return info.st_mode & 07777;
}

// Restores an environment variable when the test ends.
class EnvironmentScope
{
public:
    // Reads the old value, so it must be created before the variable is changed.
    explicit EnvironmentScope(const char *name) : name_(name), had_(qEnvironmentVariableIsSet(name)), value_(qgetenv(name)) {}
    ~EnvironmentScope()
    {
        if (had_)
            qputenv(name_, value_);
        else
            qunsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name has to outlive the object; string literals do.
    const char *name_;
    // Tells a variable that was unset from one that was set but empty, since qgetenv() returns an
    // empty value for both.
    bool had_;
    QByteArray value_;
};

} // namespace

class TestPrivateFolder : public QObject
{
    Q_OBJECT

private slots:
    void ensureMakesAPrivateFolder();
    void ensureRefusesWhatOthersCouldHavePlanted_data();
    void ensureRefusesWhatOthersCouldHavePlanted();
    void clearNeverFollowsALink();
    void clearLeavesAFolderThatIsALink();
    void userTempFolder_data();
    void userTempFolder();
    void plantedRuntimeFolderIsNotTaken();
};

void TestPrivateFolder::ensureMakesAPrivateFolder()
{
    QTemporaryDir base;
    // Neither a nor b exists yet, so Ensure has to make the parents as well.
    const QString folder = base.filePath(QStringLiteral("a/b/QuorvelMS"));
    QString error;
    QVERIFY2(PrivateFolder::Ensure(folder, &error), qPrintable(error));
    QCOMPARE(modeOf(folder), mode_t(0700));
    QCOMPARE(QFileInfo(folder).ownerId(), uint(::geteuid()));

    // A folder of the user that others could enter is closed to them.
    QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0777) == 0);
    // The slash at the end must make no difference to which folder is checked and closed.
    QVERIFY(PrivateFolder::Ensure(folder + u'/'));
    QCOMPARE(modeOf(folder), mode_t(0700));
}

void TestPrivateFolder::ensureRefusesWhatOthersCouldHavePlanted_data()
{
    QTest::addColumn<QString>("planted");
    QTest::newRow("a link to another folder") << "link";
    QTest::newRow("a file") << "file";
    QTest::newRow("a folder of another user") << "foreign";
}

void TestPrivateFolder::ensureRefusesWhatOthersCouldHavePlanted()
{
    QFETCH(QString, planted);
    QTemporaryDir base;
    const QString folder = base.filePath(QStringLiteral("QuorvelMS"));
    const QString elsewhere = base.filePath(QStringLiteral("elsewhere"));
    QVERIFY(QDir().mkpath(elsewhere));
    // Set explicitly so that the umask has no say in it. If Ensure followed the link it would
    // tighten this folder to 0700, and the last check would show it.
    QVERIFY(::chmod(QFile::encodeName(elsewhere).constData(), 0755) == 0);
    if (planted == u"link") {
        QVERIFY(QFile::link(elsewhere, folder));
    } else if (planted == u"file") {
        writeFile(folder, "x");
    } else {
        // Only root may give a folder away. For other users just this row is skipped; the link and
        // the file are still tested.
        if (::geteuid() != 0)
            QSKIP("giving a folder to another user needs root");
        QVERIFY(QDir().mkdir(folder));
        // The test runs as user 0 here, so any other owner makes the folder foreign.
        QVERIFY(::chown(QFile::encodeName(folder).constData(), 65534, 65534) == 0);
    }
    QString error;
    QVERIFY(!PrivateFolder::Ensure(folder, &error));
    QVERIFY(!error.isEmpty());
    // Nothing was changed where the link points.
    QCOMPARE(modeOf(elsewhere), mode_t(0755));
}

void TestPrivateFolder::clearNeverFollowsALink()
{
    QTemporaryDir base;
    const QString work = base.filePath(QStringLiteral("QuorvelMS"));
    const QString victim = base.filePath(QStringLiteral("victim"));
    QVERIFY(PrivateFolder::Ensure(work));
    QVERIFY(QDir().mkpath(victim));
    writeFile(victim + QStringLiteral("/thesis.tex"), "years of work");
    writeFile(work + QStringLiteral("/1AB-17_MS.pdf"), "%PDF");
    writeFile(work + QStringLiteral("/.hidden"), "x");
    // One link to a folder and one to a file: descending into the first would delete the thesis,
    // and the second must go without its target.
    QVERIFY(QFile::link(victim, work + QStringLiteral("/folder-link")));
    QVERIFY(QFile::link(victim + QStringLiteral("/thesis.tex"), work + QStringLiteral("/file-link.pdf")));

    QVERIFY(PrivateFolder::Clear(work));
    // Clear removes the folder itself, not only what is in it.
    QVERIFY(!QFileInfo::exists(work));
    QVERIFY(QFile::exists(victim + QStringLiteral("/thesis.tex")));
    // The content is compared too, because a file emptied through the link would still exist.
    QFile thesis(victim + QStringLiteral("/thesis.tex"));
    QVERIFY(thesis.open(QIODevice::ReadOnly));
    QCOMPARE(thesis.readAll(), QByteArray("years of work"));
    // Gone already: nothing left to do.
    QVERIFY(PrivateFolder::Clear(work));
}

void TestPrivateFolder::clearLeavesAFolderThatIsALink()
{
    QTemporaryDir base;
    const QString victim = base.filePath(QStringLiteral("victim"));
    QVERIFY(QDir().mkpath(victim));
    writeFile(victim + QStringLiteral("/data.csv"), "1,2,3");
    const QString work = base.filePath(QStringLiteral("QuorvelMS"));
    QVERIFY(QFile::link(victim, work));
    QVERIFY(!PrivateFolder::Clear(work));
    // With a slash at the end the system resolves the link and reports the folder behind it, so a
    // check on the path as given would miss the link.
    QVERIFY(!PrivateFolder::Clear(work + u'/'));
    QVERIFY(QFile::exists(victim + QStringLiteral("/data.csv")));
}

void TestPrivateFolder::userTempFolder_data()
{
    QTest::addColumn<QString>("runtime");
    QTest::addColumn<bool>("runtimeTaken");
    QTest::newRow("the private runtime folder") << "private" << true;
    QTest::newRow("a runtime folder open to others") << "open" << false;
    QTest::newRow("a runtime folder that is a link") << "link" << false;
    // The empty text makes the test unset the variable.
    QTest::newRow("no runtime folder") << "" << false;
}

void TestPrivateFolder::userTempFolder()
{
    QFETCH(QString, runtime);
    QFETCH(bool, runtimeTaken);
    EnvironmentScope runtimeScope("XDG_RUNTIME_DIR");
    EnvironmentScope cacheScope("XDG_CACHE_HOME");
    QTemporaryDir base;
    const QString runtimeFolder = base.filePath(QStringLiteral("runtime"));
    const QString cache = base.filePath(QStringLiteral("cache"));
    if (runtime == u"private" || runtime == u"open") {
        QVERIFY(QDir().mkpath(runtimeFolder));
        QVERIFY(::chmod(QFile::encodeName(runtimeFolder).constData(), runtime == u"private" ? 0700 : 0777) == 0);
    } else if (runtime == u"link") {
        const QString real = base.filePath(QStringLiteral("real"));
        QVERIFY(QDir().mkpath(real));
        // The folder behind the link is itself private, so the link alone is the reason to refuse
        // it.
        QVERIFY(::chmod(QFile::encodeName(real).constData(), 0700) == 0);
        QVERIFY(QFile::link(real, runtimeFolder));
    }
    if (runtime.isEmpty())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeFolder));
    // The cache folder is not created here; UserTempFolder has to make the whole path when it
    // falls back to it.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache));

    const QString folder = PrivateFolder::UserTempFolder();
    QVERIFY(folder.endsWith(u'/'));
    // With a private runtime folder this is runtime/quorvel/ below the base, otherwise
    // cache/quorvel/.
    const QString expected = (runtimeTaken ? runtimeFolder : cache) + QStringLiteral("/quorvel/");
    QCOMPARE(folder, expected);
    QCOMPARE(modeOf(folder), mode_t(0700));
}

void TestPrivateFolder::plantedRuntimeFolderIsNotTaken()
{
    EnvironmentScope runtimeScope("XDG_RUNTIME_DIR");
    EnvironmentScope tmpScope("TMPDIR");
    QTemporaryDir tmp;
    // Set after `tmp` was made, so `tmp` lies in the usual place and everything that follows looks
    // inside it.
    qputenv("TMPDIR", QFile::encodeName(tmp.path()));
    qunsetenv("XDG_RUNTIME_DIR");
    // Another user made the name first, pointing it at a folder of their choice.
    const QString elsewhere = tmp.filePath(QStringLiteral("elsewhere"));
    QVERIFY(QDir().mkpath(elsewhere));
    // The name is built from the user id, for example runtime-1000, and is the very one
    // EnsureRuntimeFolder is expected to use further down.
    QVERIFY(QFile::link(elsewhere, tmp.filePath(QStringLiteral("runtime-%1").arg(::getuid()))));
    Quorvel::EnsureRuntimeFolder();
    // Still empty: the planted name was refused and no other folder was put in its place.
    QVERIFY(qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"));

    // Without such a plant the folder is made and taken.
    QVERIFY(QFile::remove(tmp.filePath(QStringLiteral("runtime-%1").arg(::getuid()))));
    Quorvel::EnsureRuntimeFolder();
    QCOMPARE(qEnvironmentVariable("XDG_RUNTIME_DIR"), tmp.filePath(QStringLiteral("runtime-%1").arg(::getuid())));
    QCOMPARE(modeOf(qEnvironmentVariable("XDG_RUNTIME_DIR")), mode_t(0700));
}

QTEST_GUILESS_MAIN(TestPrivateFolder)
#include "tst_privatefolder.moc"
