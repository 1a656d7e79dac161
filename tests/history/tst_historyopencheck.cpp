// The history's file is read through for damage at a start only when it may
// be damaged: damage is still found, and the file set aside, when the
// program before ended without closing the history, and when the file was
// changed after a clean close, even by a program that kept its size and set
// its modification time back.
#include "thistoryentry.h"
#include "thistorystart.h"
#include "thistorystore.h"
#include "tinifile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Quorvel;
using namespace Quorvel::History;

namespace {

constexpr int PageSize = 4096; // SQLite's default

// Enough forms that the table and its indexes fill pages beyond the first,
// which holds only the schema that opening reads anyway.
void keepForms(THistoryStore &store)
{
    for (int i = 1; i <= 60; ++i) {
        THistoryEntry e;
        e.Kind = Issuing::TFormKind::MS;
        e.SampleName = QStringLiteral("ABR-%1").arg(i);
        e.FileStem = QStringLiteral("ABC_1213_ABR-%1").arg(i);
        e.IssuedAt = QDateTime::currentDateTimeUtc();
        e.NameID = QStringLiteral("ABR");
        e.Internal = true;
        e.Count = TCountState::Counted;
        e.Mail = TMailState::NotSent;
        store.Add(e, QByteArray("%PDF-1.4\n%%EOF\n"));
    }
}

// Overwrites every page after the first in place, as a torn write or a
// failing disk would: the file keeps its size, and its schema still reads.
bool damagePagesAfterTheFirst(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadWrite) || f.size() < 3 * PageSize)
        return false;
    const qint64 size = f.size();
    f.seek(PageSize);
    return f.write(QByteArray(size - PageSize, '\x5a')) == size - PageSize;
}

} // namespace

class TestHistoryOpenCheck : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;

    QString folder() const { return dir_->filePath(QStringLiteral("History")); }
    QString databaseFile() const { return QDir(folder()).filePath(QStringLiteral("history.sqlite")); }

private slots:
    void init() { dir_ = std::make_unique<QTemporaryDir>(); }

    void damageIsFoundAtTheNextStart_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("program ended without closing the history") << "unclean end";
        QTest::newRow("changed after a clean close") << "changed after close";
        QTest::newRow("changed after a clean close, modification time set back") << "time set back";
    }

    void damageIsFoundAtTheNextStart()
    {
        QFETCH(QString, how);
        {
            THistoryStore store(folder());
            keepForms(store);
        }
        if (how == u"unclean end") {
            // The next program dies with the history open, after a torn write.
            const pid_t child = fork();
            QVERIFY(child >= 0);
            if (child == 0) {
                THistoryStore store(folder());
                _exit(store.Entries().size() == 60 && damagePagesAfterTheFirst(databaseFile()) ? 0 : 1);
            }
            int status = 0;
            QCOMPARE(waitpid(child, &status, 0), child);
            QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        } else {
            struct stat before {};
            QCOMPARE(::stat(QFile::encodeName(databaseFile()).constData(), &before), 0);
            QVERIFY(damagePagesAfterTheFirst(databaseFile()));
            if (how == u"time set back") {
                const struct timespec times[2] = {before.st_atim, before.st_mtim};
                QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(databaseFile()).constData(), times, 0), 0);
            }
        }

        TIniFile settings(dir_->filePath(QStringLiteral("Quorvel.ini")));
        const THistoryStart start = THistoryStart::Open(settings, folder());
        QVERIFY(start.Store);
        QVERIFY2(start.Message.startsWith(QStringLiteral("The submission history could not be read (the file is damaged)")),
                 qPrintable(start.Message));
        QVERIFY(start.Store->Entries().isEmpty());
        QCOMPARE(QDir(folder()).entryList({QStringLiteral("damaged-*")}, QDir::Dirs).size(), 1);
    }

    // What a clean close leaves is used once: a history opened, closed and
    // opened again keeps its forms and says nothing.
    void cleanlyClosedHistoryOpensWithItsForms()
    {
        {
            THistoryStore store(folder());
            keepForms(store);
        }
        for (int start = 0; start < 2; ++start) {
            THistoryStore store(folder());
            QVERIFY2(store.RecoveryMessage().isEmpty(), qPrintable(store.RecoveryMessage()));
            QCOMPARE(store.Entries().size(), 60);
        }
        QVERIFY(QDir(folder()).entryList({QStringLiteral("damaged-*")}, QDir::Dirs).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestHistoryOpenCheck)
#include "tst_historyopencheck.moc"
