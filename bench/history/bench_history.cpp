// Growth of the submission history's cost with the number of kept forms.
// For each size the benchmark makes its own history (records and PDFs, all
// younger than the default age limit) and times, as the median of several
// runs:
//   - the start: opening the history and pruning it by age;
//   - opening the history window until its list is shown;
//   - one keystroke in Find until the list is filtered and shown, and a
//     text that no form holds (every form read);
//   - a click on the title "Sample name" until the list is sorted by it;
//   - the database steps alone (THistoryStore::Page) beside sqlite3 running
//     the like query (LIKE in place of the list's own matching), and a Find
//     of a text few forms hold (the sample names ending in 999: 1, 11, 111
//     forms) and of one every form holds ("1AB-");
//   - `quorvel-cli history --json` as a process, beside `sqlite3 -json`
//     selecting the same rows in the same order.
// Prints a table with the ratio of each size to the smallest.
//
// usage: bench_history [--runs N] [--sizes 1000,10000,100000] [--cli PATH]
//        bench_history --make N FOLDER   (a history of N forms in FOLDER/QuorvelMS/History)
#include "benchtiming.h"
#include "thistoryentry.h"
#include "thistorylistmodel.h"
#include "thistorystart.h"
#include "thistorystore.h"
#include "thistorywindow.h"
#include "tinifile.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>

using namespace Quorvel;
using namespace Quorvel::History;

namespace {

// Taken once, so that the issue times written by makeHistory and the pruning in every run are
// measured against the same instant, however long the benchmark takes.
const QDateTime Now = QDateTime::currentDateTimeUtc();
const QString NoMatch = QStringLiteral("no such form");
// The samples are stored as "1AB-" and a number, so a hit depends on Find ignoring case. With
// 10000 forms this text finds 999 and 9990 to 9999, which makes 11.
const QString FewMatch = QStringLiteral("1ab-999");
const QString AllMatch = QStringLiteral("1ab-");

// N forms over the last 700 days (the default limit keeps 730), newest last;
// each with a small PDF in a folder of its own, as the store keeps them.
void makeHistory(const QString &root, int count)
{
    // Opening the store once and closing it again leaves the folder and the database with its
    // "forms" table, which the INSERT below needs and does not create itself.
    const QString folder = QDir(root).filePath(QStringLiteral("QuorvelMS/History"));
    { THistoryStore create(folder); }
    const QString name = QStringLiteral("bench-make");
    {
        // The inner block ends the lives of the connection handle and the query before
        // removeDatabase is called; Qt warns that the connection is still in use otherwise.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QDir(folder).filePath(QStringLiteral("history.sqlite")));
        if (!db.open())
            qFatal("cannot open the history: %s", qPrintable(db.lastError().text()));
        // One transaction for all rows; without it SQLite would commit each INSERT by itself,
        // which makes filling 100000 forms very slow.
        db.transaction();
        QSqlQuery insert(db);
        // Prepared once and run for each form. The eight placeholders are filled by position, so
        // the addBindValue calls must keep the order of the columns; "internal" and "counted" are
        // fixed at 1.
        insert.prepare(QStringLiteral(
            "INSERT INTO \"forms\" (\"kind\", \"sample_name\", \"file_stem\", \"issued_at\", \"name_id\", \"internal\", "
            "\"counted\", \"mail_state\", \"pdf_file\", \"form_key\") VALUES (?, ?, ?, ?, ?, 1, 1, ?, ?, ?)"));
        const QStringList kinds{QStringLiteral("MS"), QStringLiteral("CHN"), QStringLiteral("XPS")};
        const QStringList mails{QStringLiteral("sent"), QStringLiteral("not due"), QStringLiteral("failed")};
        const QByteArray pdf("%PDF-1.4\n%%EOF\n");
        for (int i = 1; i <= count; ++i) {
            // Spreads the forms evenly and ends one minute before Now. With 1000 forms, number 1
            // lies 60419580 seconds back (about 699 days) and number 1000 just 60. The product
            // passes the 32-bit range, hence qint64.
            const QDateTime issued = Now.addSecs(-qint64(700) * 86400 * (count - i) / count - 60);
            const QString sample = QStringLiteral("1AB-%1").arg(i);
            const QString stem = QStringLiteral("ABC_%1_%2").arg(issued.toString(QStringLiteral("MMdd")), sample);
            // The running number in the folder name keeps the folders apart even if two forms
            // share an issue time.
            const QString pdfFile = QStringLiteral("%1-%2/%3.pdf").arg(issued.toString(QStringLiteral("yyyyMMdd-HHmmsszzz"))).arg(i).arg(stem);
            // Kind and mail state use the same index and so go together: form 1 is a CHN form with
            // "not due", form 3 an MS form with "sent".
            insert.addBindValue(kinds.at(i % 3));
            insert.addBindValue(sample);
            insert.addBindValue(stem);
            // Fixed-width UTC text sorts as the times do, which the ORDER BY on "issued_at" in the
            // sqlite3 queries relies on.
            insert.addBindValue(issued.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ")));
            insert.addBindValue(QStringLiteral("1AB"));
            insert.addBindValue(mails.at(i % 3));
            insert.addBindValue(pdfFile);
            insert.addBindValue(QStringLiteral("key-%1").arg(i));
            if (!insert.exec())
                qFatal("cannot fill the history: %s", qPrintable(insert.lastError().text()));
            const QString path = QDir(folder).filePath(QStringLiteral("forms/") + pdfFile);
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size())
                qFatal("cannot write %s", qPrintable(path));
        }
        db.commit();
    }
    QSqlDatabase::removeDatabase(name);
}

using Bench::median;
using Bench::timedMs;

// Times a program from its start to its exit, so loading the program is included. A run that takes
// over ten minutes or exits with another code than 0 ends the whole benchmark, so no failed run
// enters a median.
double processMs(const QString &program, const QStringList &arguments, const QProcessEnvironment &env,
                 qint64 *bytes = nullptr)
{
    QProcess process;
    process.setProcessEnvironment(env);
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    if (!process.waitForFinished(600000) || process.exitCode() != 0)
        qFatal("%s failed: %s", qPrintable(program), process.readAllStandardError().constData());
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    // Read after the time was taken, so that collecting the output is not part of it.
    if (bytes)
        *bytes = process.readAllStandardOutput().size();
    return ms;
}

struct Row {
    QString step;
    QList<double> ms; // one per size
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    // Handled before the options, because its three arguments do not form pairs of name and value.
    if (args.size() == 3 && args.at(0) == u"--make") {
        makeHistory(args.at(2), args.at(1).toInt());
        return 0;
    }
    int runs = 5;
    QList<int> sizes{1000, 10000, 100000};
    QString cli = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bin/quorvel-cli"));
    // Options are read in pairs; a last name without a value is not looked at.
    for (int i = 0; i + 1 < args.size(); i += 2) {
        if (args.at(i) == u"--runs")
            runs = args.at(i + 1).toInt();
        else if (args.at(i) == u"--cli")
            cli = args.at(i + 1);
        else if (args.at(i) == u"--sizes") {
            // Given sizes replace the default ones. They should ascend, since the ratio column
            // divides the last size's time by the first one's.
            sizes.clear();
            for (const QString &size : args.at(i + 1).split(u','))
                sizes << size.toInt();
        }
    }
    // Empty when sqlite3 is not installed; its rows then show 0.0 and the closing comparison is
    // left out.
    const QString sqlite3 = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));

    // The order is fixed: the medians are added below by row index, and the last two rows are
    // compared at the end.
    QList<Row> rows{{QStringLiteral("start: open and prune by age"), {}},
                    {QStringLiteral("history window until the list is shown"), {}},
                    {QStringLiteral("one keystroke in Find until filtered"), {}},
                    {QStringLiteral("Find, a text no form holds"), {}},
                    {QStringLiteral("sort by sample name (a title clicked)"), {}},
                    {QStringLiteral("database: first page"), {}},
                    {QStringLiteral("  sqlite3 process: the same page"), {}},
                    {QStringLiteral("database: Find, no form matches"), {}},
                    {QStringLiteral("  sqlite3 process: LIKE over the same cells"), {}},
                    {QStringLiteral("database: Find, a text few forms hold"), {}},
                    {QStringLiteral("database: Find, a text every form holds"), {}},
                    {QStringLiteral("quorvel-cli history --json"), {}},
                    {QStringLiteral("sqlite3 -json, same rows and order"), {}}};
    for (int size : sizes) {
        // The folder and the history in it are deleted when this size is done, before the next one
        // is made.
        QTemporaryDir root;
        makeHistory(root.path(), size);
        const QString folder = QDir(root.path()).filePath(QStringLiteral("QuorvelMS/History"));
        TIniFile settings(QDir(root.path()).filePath(QStringLiteral("Quorvel.ini")));
        QList<double> start, window, key, none, sorted, page, pageShell, scan, scanShell, few, all, cliMs, shellMs;
        for (int run = 0; run < runs; ++run) {
            // Declared before the window, which is given a reference to the store: locals are
            // destroyed in reverse order, so the window goes first.
            std::unique_ptr<THistoryStore> store;
            // The oldest form is about 700 days old and the default limit 730, so pruning has to
            // look but finds nothing to remove, and every run meets the same number of forms.
            start << timedMs([&] { store = std::move(THistoryStart::Open(settings, folder, Now).Store); });
            std::unique_ptr<THistoryWindow> w;
            window << timedMs([&] {
                w = std::make_unique<THistoryWindow>(*store, settings);
                w->show();
                // Lets the queued show and paint events run within the measured time; without it
                // only the building of the window would count.
                QCoreApplication::processEvents();
            });
            auto *find = w->findChild<QLineEdit *>(QStringLiteral("edFilter"));
            // Outside the timing, so that the keystroke below is measured without the change of
            // focus.
            find->setFocus();
            key << timedMs([&] {
                find->insert(QStringLiteral("7"));
                QCoreApplication::processEvents();
            });
            none << timedMs([&] {
                find->setText(NoMatch);
                QCoreApplication::processEvents();
            });
            // Takes away the text that matches nothing, so that the sort does not start from an
            // empty list.
            find->clear();
            auto *list = w->findChild<QTableView *>(QStringLiteral("tvForms"));
            sorted << timedMs([&] {
                list->sortByColumn(THistoryListModel::SampleColumn, Qt::AscendingOrder);
                QCoreApplication::processEvents();
            });
            // One listing serves all four database steps and only its Text changes, so their times
            // differ by the search and not by order or page size.
            THistoryListing listing;
            page << timedMs([&] { store->Page(listing, std::nullopt, THistoryListModel::DefaultPageSize); });
            listing.Text = NoMatch;
            scan << timedMs([&] { store->Page(listing, std::nullopt, THistoryListModel::DefaultPageSize); });
            listing.Text = FewMatch;
            few << timedMs([&] { store->Page(listing, std::nullopt, THistoryListModel::DefaultPageSize); });
            listing.Text = AllMatch;
            all << timedMs([&] { store->Page(listing, std::nullopt, THistoryListModel::DefaultPageSize); });
        }
        // On Linux, QStandardPaths takes its data and config folders from these variables. They
        // point the command line program at the history just made, under QuorvelMS/History, and
        // not at the user's own.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), root.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), root.path());
        const QString database = QDir(folder).filePath(QStringLiteral("history.sqlite"));
        // The id as second key gives forms with equal issue times a fixed order.
        const QString select = QStringLiteral(
            "SELECT \"id\", \"kind\", \"sample_name\", \"file_stem\", \"issued_at\", \"name_id\", \"internal\", "
            "\"counted\", \"mail_state\", \"pdf_file\", \"form_key\" FROM \"forms\" ORDER BY \"issued_at\" DESC, \"id\" DESC");
        const QString pageSql = select + QStringLiteral(" LIMIT %1").arg(THistoryListModel::DefaultPageSize);
        QStringList cells;
        for (const char *cell : {"\"kind\"", "\"sample_name\"", "\"file_stem\"",
                                 "strftime('%Y-%m-%d %H:%M', \"issued_at\", 'localtime')", "\"name_id\"",
                                 "CASE \"counted\" WHEN 0 THEN 'no' WHEN 1 THEN 'yes' WHEN 3 THEN 'only stamped' ELSE 'unknown' END",
                                 "\"mail_state\""})
            cells << QStringLiteral("%1 LIKE '%%2%'").arg(QLatin1String(cell), NoMatch);
        // The last arg belongs to the LIMIT text alone, so the percent signs of strftime and LIKE
        // in the joined cells are not touched. As no row matches, the limit never ends the scan
        // early.
        const QString scanSql = QStringLiteral("SELECT \"id\", \"kind\", \"sample_name\", \"file_stem\", \"issued_at\", "
                                               "\"name_id\", \"internal\", \"counted\", \"mail_state\", \"pdf_file\", "
                                               "\"form_key\" FROM \"forms\" WHERE ")
                                + cells.join(QStringLiteral(" OR ")) + QStringLiteral(" ORDER BY \"issued_at\" DESC, \"id\" DESC LIMIT %1")
                                      .arg(THistoryListModel::DefaultPageSize);
        for (int run = 0; run < runs && !sqlite3.isEmpty(); ++run) {
            pageShell << processMs(sqlite3, {QStringLiteral("-readonly"), database, pageSql}, env);
            scanShell << processMs(sqlite3, {QStringLiteral("-readonly"), database, scanSql}, env);
        }
        for (int run = 0; run < runs; ++run) {
            cliMs << processMs(cli, {QStringLiteral("history"), QStringLiteral("--json")}, env);
            if (!sqlite3.isEmpty())
                shellMs << processMs(sqlite3, {QStringLiteral("-json"), QStringLiteral("-readonly"), database, select}, env);
        }
        rows[0].ms << median(start);
        rows[1].ms << median(window);
        rows[2].ms << median(key);
        rows[3].ms << median(none);
        rows[4].ms << median(sorted);
        rows[5].ms << median(page);
        // median reads the middle element and must not get an empty list. The 0.0 keeps one value
        // per size in the row, so the columns stay aligned.
        rows[6].ms << (pageShell.isEmpty() ? 0.0 : median(pageShell));
        rows[7].ms << median(scan);
        rows[8].ms << (scanShell.isEmpty() ? 0.0 : median(scanShell));
        rows[9].ms << median(few);
        rows[10].ms << median(all);
        rows[11].ms << median(cliMs);
        rows[12].ms << (shellMs.isEmpty() ? 0.0 : median(shellMs));
        // Progress goes to stderr, so stdout holds just the table.
        std::fprintf(stderr, "%d forms done\n", size);
    }

    std::printf("| step (median of %d, ms) |", runs);
    for (int size : sizes)
        std::printf(" %s forms |", qPrintable(QLocale(QLocale::English).toString(size)));
    std::printf(" ratio largest/smallest |\n|---|");
    // One column more than there are sizes, for the ratio: three sizes give four right-aligned
    // columns after the step's.
    for (int i = 0; i <= sizes.size(); ++i)
        std::printf("---:|");
    std::printf("\n");
    for (const Row &row : rows) {
        std::printf("| %s |", qPrintable(row.step));
        for (double ms : row.ms)
            std::printf(" %.1f |", ms);
        // Times of 2.0 and 50.0 ms print 25.0×; a first time of zero prints 0.0 and avoids the
        // division.
        std::printf(" %.1f× |\n", row.ms.first() > 0 ? row.ms.last() / row.ms.first() : 0.0);
    }
    if (!rows[12].ms.isEmpty() && rows[12].ms.last() > 0)
        std::printf("\nquorvel-cli / sqlite3 at the largest size: %.2f×\n", rows[11].ms.last() / rows[12].ms.last());
    return 0;
}
