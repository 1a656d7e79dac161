// The department's window over forms issued by quorvel-cli: files come in by
// the file list, a drop or a watched folder, each sample is listed once per
// copy, marked, exported and kept across starts; the list is written all or
// nothing.
#include "cliprocess.h"
#include "modaldialog.h"
#include "tformdocument.h"
#include "tformintake.h"
#include "tintakelist.h"
#include "tintaketablemodel.h"
#include "tintakewindow.h"

#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace Quorvel::Intake;
using TestSupport::Child;

// The forms are issued once, in initTestCase(), and shared by the tests, which only read or copy
// them. Each test opens its own list in its own temporary folder, so samples and marks do not
// carry over from one test to the next.
class TestIntakeWindow : public QObject
{
    Q_OBJECT

    QTemporaryDir forms_;
    QString msForm_, chnForm_, blankPage_;

    // Issues a form through the command line program and returns the path it was written to. Needs
    // QUORVEL_SOURCE_DIR for the request file: kind "ms" reads request_ms.json. A failure ends the
    // whole run, since the tests have nothing to work on without the forms.
    static QString issue(const QString &kind, const QString &out)
    {
        const QString request = QDir(qEnvironmentVariable("QUORVEL_SOURCE_DIR"))
                                    .filePath(QStringLiteral("tests/report/fixtures/request_%1.json").arg(kind));
        const auto run = TestSupport::RunCli({"form", "--kind", kind, "--data", request, "--out", out});
        if (run.exitCode != 0)
            qFatal("quorvel-cli form %s: %s", qPrintable(kind), run.err.constData());
        return out;
    }

    static QStringList column(QTableView *view, int column)
    {
        QStringList texts;
        for (int row = 0; row < view->model()->rowCount(); ++row)
            texts << view->model()->index(row, column).data().toString();
        return texts;
    }

    // The first copy of the sample's form.
    static void selectRow(QTableView *view, const QString &sampleName)
    {
        // The sample name alone does not settle the row. With 1AB-17 in rows 0 and 2 and row 0
        // flagged as the second copy, row 2 is chosen.
        for (int row = 0; row < view->model()->rowCount(); ++row)
            if (view->model()->index(row, TIntakeTableModel::SampleColumn).data() == sampleName
                && !view->model()->index(row, 0).data(TIntakeTableModel::SecondCopyRole).toBool()) {
                // Cleared first, so that exactly this row is selected and a mark cannot reach a
                // row chosen before.
                view->clearSelection();
                view->selectRow(row);
                return;
            }
        // Reached only when no row matched, as a match returns from the loop.
        QFAIL("no such row");
    }

    static QByteArray readAll(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    // Runs once before all tests, because issuing forms means starting a process for each.
    void initTestCase()
    {
        msForm_ = issue(QStringLiteral("ms"), forms_.filePath(QStringLiteral("ms.pdf")));
        chnForm_ = issue(QStringLiteral("chn"), forms_.filePath(QStringLiteral("chn.pdf")));
        blankPage_ = forms_.filePath(QStringLiteral("blank.png"));
        // An all-white page: a readable image that holds no form code.
        QImage blank(1240, 1754, QImage::Format_Grayscale8);
        blank.fill(Qt::white);
        QVERIFY(blank.save(blankPage_));
    }

    void addMarkExportAndReopen()
    {
        QTemporaryDir dir;
        const QString listFile = dir.filePath(QStringLiteral("intake.sqlite"));
        const QString copy = dir.filePath(QStringLiteral("ms-again.pdf"));
        // The same form under another file name, which the list must take as a further copy and
        // not as a file it has already read.
        QVERIFY(QFile::copy(msForm_, copy));
        const TFormIntake intake{TDepartmentPages()};
        {
            // The block closes the window and this list before the file is opened again below, so
            // what the second list shows can only come from the file.
            TIntakeList list(listFile);
            TIntakeWindow window(list, intake);
            auto *view = Child<QTableView>(&window, "tvSamples");
            // Three files give two samples. The blank page adds no row and must not stop the form
            // that follows it; it is named in the status text instead.
            window.AddFiles({msForm_, blankPage_, chnForm_});
            QVERIFY2(window.StatusText().contains(QStringLiteral("blank.png, page 1: no form codes found")),
                     qPrintable(window.StatusText()));
            QCOMPARE(view->model()->rowCount(), 2);
            window.AddFiles({copy});
            QCOMPARE(view->model()->rowCount(), 3);

            // The second copy of the MS form is flagged, the first is not.
            QStringList copies;
            for (int row = 0; row < 3; ++row) {
                const QModelIndex index = view->model()->index(row, 0);
                if (index.data(TIntakeTableModel::SecondCopyRole).toBool())
                    copies << view->model()->index(row, TIntakeTableModel::SampleColumn).data().toString();
                // The coloured background goes with the second copy flag: a flagged row has one,
                // the others have none.
                QCOMPARE(index.data(Qt::BackgroundRole).isValid(), index.data(TIntakeTableModel::SecondCopyRole).toBool());
            }
            QCOMPARE(copies, QStringList{QStringLiteral("1AB-17")});
            QCOMPARE(column(view, TIntakeTableModel::StateColumn), QStringList(3, QStringLiteral("new")));
            // Newest first, also within one instant.
            QCOMPARE(column(view, TIntakeTableModel::FormFileColumn),
                     (QStringList{"ABC_0820_1AB-17", "ABC_0105_1AB-C17", "ABC_0820_1AB-17"}));
            // The copy was added last, so it stands in row 0 above the form it repeats.
            QVERIFY(view->model()->index(0, 0).data(TIntakeTableModel::SecondCopyRole).toBool());

            selectRow(view, QStringLiteral("1AB-C17"));
            Child<QPushButton>(&window, "btnReceived")->click();
            // This picks the first copy. The second one keeps its state, which is why "done" is
            // counted once below although 1AB-17 is listed twice.
            selectRow(view, QStringLiteral("1AB-17"));
            Child<QPushButton>(&window, "btnDone")->click();
            QCOMPARE(column(view, TIntakeTableModel::StateColumn).count(QStringLiteral("received")), 1);
            QCOMPARE(column(view, TIntakeTableModel::StateColumn).count(QStringLiteral("done")), 1);

            const QString csv = dir.filePath(QStringLiteral("intake.csv"));
            QVERIFY(window.ExportCsv(csv));
            const QList<QByteArray> lines = readAll(csv).split('\n');
            QVERIFY2(lines.first().startsWith("file,page,kind,firstName,surname,group,sampleName,formula,fileStem,"),
                     lines.first().constData());
            // trimmed() takes off a carriage return, should the lines end with one before the line
            // feed.
            QVERIFY(lines.first().trimmed().endsWith("problems,receivedAt,state,secondCopy"));
            QCOMPARE(lines.size(), 5); // header, three samples, the empty rest after the last line end
            QVERIFY(lines.at(2).contains(",chn,") && lines.at(2).contains(",received,no"));
            QVERIFY(lines.at(3).contains(",ms,") && lines.at(3).trimmed().endsWith(",new,yes"));
        }
        // The next start finds the list as it was left.
        TIntakeList again(listFile);
        QStringList states;
        for (const TReceivedSample &sample : again.Samples())
            states << sample.Record.SampleName + u' ' + SampleStateText(sample.State);
        // Samples() also gives the oldest first. Both marks and the untouched copy are back.
        QCOMPARE(states, (QStringList{"1AB-17 done", "1AB-C17 received", "1AB-17 new"}));
        // The blank page counts as read although it gave no sample.
        QVERIFY(again.HasRead(msForm_) && again.HasRead(blankPage_));
    }

    void droppedFilesAreAdded()
    {
        QTemporaryDir dir;
        TIntakeList list(dir.filePath(QStringLiteral("intake.sqlite")));
        const TFormIntake intake{TDepartmentPages()};
        TIntakeWindow window(list, intake);
        // The events keep only a pointer to this data, so it must outlive both of them.
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(chnForm_)});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        // sendEvent delivers the event directly and returns when it has been handled, so the
        // results can be checked on the next line without a real drag.
        QCoreApplication::sendEvent(&window, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &drop);
        QVERIFY2(drop.isAccepted(), qPrintable(window.StatusText()));
        QCOMPARE(column(Child<QTableView>(&window, "tvSamples"), TIntakeTableModel::SampleColumn),
                 QStringList{QStringLiteral("1AB-C17")});
    }

    // The scanner's folder: a file arriving later is read once, whatever
    // else happens in the folder.
    void watchedFolderGivesEachFileOnce()
    {
        // The list has a folder of its own; its database file changes with each sample and would
        // otherwise cause changes in the watched folder.
        QTemporaryDir dir, scans;
        TIntakeList list(dir.filePath(QStringLiteral("intake.sqlite")));
        const TFormIntake intake{TDepartmentPages()};
        TIntakeWindow window(list, intake);
        auto *view = Child<QTableView>(&window, "tvSamples");
        QVERIFY(QFile::copy(msForm_, scans.filePath(QStringLiteral("scan-001.pdf"))));
        window.WatchFolder(scans.path());
        // The file already there is read within WatchFolder(), without waiting for a change.
        QCOMPARE(view->model()->rowCount(), 1);
        QVERIFY(QFile::copy(chnForm_, scans.filePath(QStringLiteral("scan-002.pdf"))));
        // A file that is no form also changes the folder. It must neither add a row nor cause the
        // two scans to be read again.
        QFile note(scans.filePath(QStringLiteral("readme.txt")));
        QVERIFY(note.open(QIODevice::WriteOnly));
        note.close();
        // Notice of the new file comes through the event loop, which this macro keeps running
        // while it waits, for 15 seconds at most.
        QTRY_COMPARE_WITH_TIMEOUT(view->model()->rowCount(), 2, 15000);
        // One more second of events gives a repeated reading the time to show up as a third row.
        QTest::qWait(1000);
        QCOMPARE(column(view, TIntakeTableModel::SampleColumn).size(), 2);
    }

    // A file whose samples cannot all be written leaves no trace: none of
    // its samples is listed and it is read again next time.
    void aFileIsListedWholeOrNotAtAll()
    {
        QTemporaryDir dir;
        const QString listFile = dir.filePath(QStringLiteral("intake.sqlite"));
        // Opened first, because the trigger below needs the "samples" table to exist.
        TIntakeList list(listFile);
        {
            // A second connection under its own name, used only to plant the trigger. The block
            // ends db and query before removeDatabase(), which must not be called while either
            // still uses the connection.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("saboteur"));
            db.setDatabaseName(listFile);
            QVERIFY(db.open());
            QSqlQuery query(db);
            // RAISE(ABORT) undoes only the failing insert and leaves earlier ones in the same
            // transaction standing. The good sample therefore disappears only if the list itself
            // rolls back.
            QVERIFY(query.exec(QStringLiteral("CREATE TRIGGER \"refuse\" BEFORE INSERT ON \"samples\" "
                                              "WHEN NEW.\"sample_name\" = 'broken' BEGIN SELECT RAISE(ABORT, 'disk full'); END")));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("saboteur"));
        TIntakeRecord good, broken;
        good.SampleName = QStringLiteral("1AB-1");
        broken.SampleName = QStringLiteral("broken");
        bool refused = false;
        try {
            // The good record comes before the broken one, so that there is something to take back
            // when the second is refused.
            list.Add(msForm_, {good, broken});
        } catch (const TIntakeError &) {
            refused = true;
        }
        QVERIFY(refused);
        QCOMPARE(list.Samples().size(), 0);
        // The file must not count as read either, or its samples would be lost for good.
        QVERIFY(!list.HasRead(msForm_));
        // The trigger is still in place but lets this record pass: the same file is accepted after
        // the failure.
        list.Add(msForm_, {good});
        QCOMPARE(list.Samples().size(), 1);
        QVERIFY(list.HasRead(msForm_));
    }

    // QUORVEL_SCREENSHOTS=FOLDER: the window as the README shows it.
    void screenshot()
    {
        const QString folder = qEnvironmentVariable("QUORVEL_SCREENSHOTS");
        if (folder.isEmpty())
            QSKIP("QUORVEL_SCREENSHOTS is not set");
        QTemporaryDir dir;
        const QString copy = dir.filePath(QStringLiteral("ms-copy.pdf"));
        // A second copy of the MS form, so that the picture also shows a flagged row.
        QVERIFY(QFile::copy(msForm_, copy));
        TIntakeList list(dir.filePath(QStringLiteral("intake.sqlite")));
        const TFormIntake intake{TDepartmentPages()};
        TIntakeWindow window(list, intake);
        window.resize(1200, 640);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.AddFiles({msForm_, chnForm_, copy});
        auto *view = Child<QTableView>(&window, "tvSamples");
        selectRow(view, QStringLiteral("1AB-C17"));
        window.MarkSelected(TSampleState::Received);
        selectRow(view, QStringLiteral("1AB-17"));
        // Clicks the middle of the row just selected: the current index if there is one, else the
        // first selected row. visualRect() counts from the viewport, so the click has to go there
        // and not to the view.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(view->currentIndex().isValid() ? view->currentIndex()
                                                                          : view->selectionModel()->selectedRows().first())
                              .center());
        // Gives outstanding paint events time to run before the window is grabbed.
        QTest::qWait(300);
        QVERIFY(window.grab().save(QDir(folder).filePath(QStringLiteral("intake-window.png"))));
    }
};

// The generated main runs initTestCase() first and then the test slots in the order of their
// declaration.
QTEST_MAIN(TestIntakeWindow)
#include "tst_intakewindow.moc"
