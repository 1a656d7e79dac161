// The history as the main window starts with it: a damaged history file is
// reported and replaced without stopping the start, and the menu item opens
// the history window.
#include "mainwindowfixture.h"
#include "messagerecorder.h"
#include "modaldialog.h"
#include "siteconfig.h"
#include "thistorywindow.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenuBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace Quorvel::Forms;

using TestSupport::Child;
using TestSupport::OnNextModal;

class TestHistoryMainWindow : public QObject
{
    Q_OBJECT

    QTemporaryDir home_;

private slots:
    void initTestCase()
    {
        // The data and configuration folders are looked up through these variables, so they must
        // point into the temporary folder before a window is made. Otherwise the test would work
        // on the history of the user who runs it.
        qputenv("XDG_CONFIG_HOME", home_.filePath(QStringLiteral("config")).toUtf8());
        qputenv("XDG_DATA_HOME", home_.filePath(QStringLiteral("data")).toUtf8());
        qunsetenv("QUORVEL_SITE_CONFIG");
        // Comes last so that the site configuration is read with the changed environment.
        Quorvel::SiteConfig::Reload();
    }

    void damagedHistoryIsReportedAndTheWindowStarts()
    {
        const QString folder = home_.filePath(QStringLiteral("data/QuorvelMS/History"));
        QVERIFY(QDir().mkpath(folder));
        QFile damaged(QDir(folder).filePath(QStringLiteral("history.sqlite")));
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write(QByteArray("not a history\n").repeated(100));
        // Closing writes out what is still buffered, so the window finds the damaged bytes on the
        // disk.
        damaged.close();

        // Must exist before the window, because the warning is raised while the window is being
        // made.
        TestSupport::MessageRecorder messages;
        TestSupport::MainWindowFixture window(nullptr);
        TfrmSpecFormMain &main = *window.main;
        QCOMPARE(messages.requests.size(), 1);
        QCOMPARE(messages.requests.first().kind, Quorvel::MessageKind::Warning);
        QVERIFY2(messages.requests.first().text.startsWith(QStringLiteral("The submission history could not be read")),
                 qPrintable(messages.requests.first().text));

        auto *history = Child<QAction>(&main, "mnu_History");
        QVERIFY(history->isEnabled());
        QVERIFY(main.menuBar()->actions().contains(history));
        // Stays -1 if no dialog is opened, so the comparison with 0 also proves that the window
        // came up.
        int rows = -1;
        // Set up before the trigger, which returns only after the modal dialog is closed; the
        // reject at the end does that.
        OnNextModal([&rows](QDialog *dialog) {
            QVERIFY(qobject_cast<Quorvel::History::THistoryWindow *>(dialog));
            rows = Child<QTableView>(dialog, "tvForms")->model()->rowCount();
            dialog->reject();
        });
        history->trigger();
        QCOMPARE(rows, 0);
    }
};

QTEST_MAIN(TestHistoryMainWindow)
#include "tst_historymainwindow.moc"
