/*
 * Drives the update window and the history editor as a user would, finding widgets by object name,
 * clicking them, and then checking messages, files and the way the program stops. A call that
 * opens a modal dialog doesn't return until the dialog closes, so its answer has to be registered
 * with onNextModal() beforehand. Most of the state comes from a TVersionCheck that has already run
 * against the Samba fixture. init() installs a message handler that records requests and answers
 * Ok, so no message box holds up the run, and cleanup() puts the earlier handler back.
 */
#include "messages.h"
#include "orderlystop.h"
#include "tfrmupdate.h"
#include "tfrmversionhistoryeditor.h"
#include "tversioncheck.h"
#include "updatetestsupport.h"

#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Quorvel;
using namespace Quorvel::Update;
using namespace UpdateTest;

namespace {

// Runs `action` on the next modal dialog once it is shown.
void onNextModal(std::function<void(QWidget *)> action)
{
    // The timer has no parent and outlives this call. It ticks inside the event loop of the dialog
    // that is opened later, and it stays armed until a modal dialog is visible, so register one
    // action for each dialog expected.
    auto *poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, [poll, action] {
        if (QWidget *modal = QApplication::activeModalWidget(); modal && modal->isVisible()) {
            // Stop before running the action: its clicks can process events, and another tick
            // would run the action a second time. deleteLater() is used because this code runs
            // inside the timer's own signal.
            poll->stop();
            poll->deleteLater();
            action(modal);
        }
    });
    poll->start();
}

// Finds a descendant by type and object name, so the object names in the dialogs are part of what
// these tests rely on. The result is null when nothing matches, and the log then names the missing
// widget.
template <typename T>
T *child(QWidget *parent, const char *name)
{
    T *widget = parent->findChild<T *>(QLatin1String(name));
    if (!widget)
        qWarning("no %s", name);
    return widget;
}

// Builds a history with a single entry. The release type keeps its default, which the check
// accepts as the production version.
QByteArray historyXml(const QString &production, const QString &download, const QString &sha256)
{
    TVersionHistory history;
    TVersionHistoryEntry entry;
    entry.versionText = production;
    entry.download = download;
    entry.sha256 = sha256;
    history.Entries() << entry;
    return history.ToXml();
}

} // namespace

class TestUpdateWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void windowLayout();
    void mandatoryUpdateEndsTheProgram_data();
    void mandatoryUpdateEndsTheProgram();
    void optionalVersionDoesNotBlock();
    void editorValidates_data();
    void editorValidates();
    void editProgramVersions();
    void editProgramVersionsCancelled();

private:
    TUpdateSiteConfig site() const;

    // Replaced in init(), which also deletes the folder of the test before, along with whatever
    // was downloaded into it.
    std::unique_ptr<QTemporaryDir> temp_;
    // The message requests of the current test, in the order they came.
    QList<MessageRequest> messages_;
    Messages::Handler previousHandler_;
};

void TestUpdateWindow::initTestCase()
{
    QVERIFY2(sambaRunning(), "the Samba fixture is not running");
    QVERIFY2(httpsPort("trusted") > 0, "the HTTPS fixture is not running");
}

void TestUpdateWindow::init()
{
    temp_ = std::make_unique<QTemporaryDir>();
    messages_.clear();
    // The handler captures this object, so it must not stay installed once the test is over.
    previousHandler_ = Messages::SetHandler([this](const MessageRequest &request) {
        messages_ << request;
        return MessageAnswer::Ok;
    });
}

void TestUpdateWindow::cleanup()
{
    // Qt Test calls cleanup() even after a failed test, so the recording handler doesn't leak into
    // the next one.
    Messages::SetHandler(previousHandler_);
}

TUpdateSiteConfig TestUpdateWindow::site() const
{
    TUpdateSiteConfig config;
    config.shareLocation = shareLocation();
    config.shareUser = QStringLiteral("UpdateUser");
    config.sharePassword = sambaPassword();
    config.versionHistoryUrl = httpsUrl("trusted", QStringLiteral("/web/"));
    config.downloadPage = QStringLiteral("https://www.example.org/quorvel/download");
    config.caFile = testCaFile();
    // Two seconds instead of the defaults, so a fixture that stops answering costs little time.
    config.shareTimeoutSeconds = 2;
    config.webTimeoutSeconds = 2;
    return config;
}

void TestUpdateWindow::windowLayout()
{
    TfrmUpdate window;
    window.SetVersions(QStringLiteral("3.1"), QStringLiteral("4.0.0.1"));
    window.SetDownloadPage(QStringLiteral("https://www.example.org/quorvel/download"));
    window.show();
    // A child widget counts as visible only when its window is shown, so the isVisible() tests
    // below depend on this step.
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QCOMPARE(window.objectName(), QStringLiteral("TfrmUpdate"));
    QCOMPARE(window.windowTitle(), QStringLiteral("New Major Software Version Available"));
    QCOMPARE(window.size(), QSize(406, 223));
    // Equal minimum and maximum sizes are what keeps the user from resizing the window.
    QCOMPARE(window.minimumSize(), window.maximumSize());
    QVERIFY(!(window.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(!(window.windowFlags() & Qt::WindowMinimizeButtonHint));

    // One row for each label with its exact text and weight; a change of wording in the dialog has
    // to be repeated here.
    const struct {
        const char *name;
        const char *text;
        bool bold;
    } labels[] = {
        {"Label3", "The available update must be installed!", true},
        {"Label1", "Your Software Version: ", false},
        {"lbl_oldVersion", "3.1", false},
        {"Label2", "New Software Version: ", false},
        {"lbl_newVersion", "4.0.0.1", false},
        {"Label4", "For download an further information visit:", true},
        {"lbl_MustUpdate", "You must update for further use! - Software would't start!", true},
    };
    for (const auto &expected : labels) {
        QLabel *label = child<QLabel>(&window, expected.name);
        QVERIFY2(label, expected.name);
        QCOMPARE(label->text(), QString::fromUtf8(expected.text));
        QCOMPARE(label->font().bold(), expected.bold);
        QVERIFY(label->isVisible());
    }
    QLabel *mustUpdate = child<QLabel>(&window, "lbl_MustUpdate");
    QCOMPARE(mustUpdate->palette().color(QPalette::WindowText), QColor(Qt::red));
    QVERIFY(mustUpdate->alignment() & Qt::AlignHCenter);

    QLabel *link = child<QLabel>(&window, "lblLink");
    QVERIFY(link->alignment() & Qt::AlignHCenter);
    // With this property QLabel opens the address itself, with no slot connected to the link.
    QVERIFY(link->openExternalLinks());
    // The address has to appear twice, as the link's target and as the text the user reads.
    QVERIFY(link->text().contains(QStringLiteral("href=\"https://www.example.org/quorvel/download\"")));
    QVERIFY(link->text().contains(QStringLiteral(">https://www.example.org/quorvel/download</a>")));

    // A doubled ampersand is Qt's way to show a literal one; a single one would underline the next
    // letter as a shortcut.
    QCOMPARE(child<QPushButton>(&window, "btn_OK")->text(), QStringLiteral("OK && Install"));
    QCOMPARE(child<QPushButton>(&window, "btnCancel")->text(), QStringLiteral("Cancel && Close"));
}

void TestUpdateWindow::mandatoryUpdateEndsTheProgram_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("rightChecksum");
    QTest::addColumn<bool>("installerSaved");
    QTest::newRow("OK & Install") << "btn_OK" << true << true;
    // A checksum that differs must leave no installer behind, yet the program stops all the same.
    QTest::newRow("OK & Install, checksum differs") << "btn_OK" << false << false;
    QTest::newRow("Cancel & Close") << "btnCancel" << true << false;
}

// 3.1.0.5 running, 4.0.0.1 published on the share: the window shows both,
// and the program stops whatever the button.
void TestUpdateWindow::mandatoryUpdateEndsTheProgram()
{
    QFETCH(QString, button);
    QFETCH(bool, rightChecksum);
    QFETCH(bool, installerSaved);

    const QByteArray installer = QByteArray("installer of 4.0.0.1\n").repeated(1000);
    QVERIFY(writeFile(shareFolder() + QStringLiteral("/Quorvel-4.0.0.1-setup.run"), installer));
    // The wrong digest is 64 hexadecimal digits, so it is well formed and the refusal has to come
    // from comparing it with the file.
    const QString digest = rightChecksum
                               ? QString::fromLatin1(QCryptographicHash::hash(installer, QCryptographicHash::Sha256).toHex())
                               : QString(64, u'f');
    // Written before the check runs. The download is a bare file name, to be found on the share
    // next to the history.
    QVERIFY(writeFile(shareFolder() + QStringLiteral("/quorvelversions.xml"),
                      historyXml(QStringLiteral("4.0.0.1"), QStringLiteral("Quorvel-4.0.0.1-setup.run"), digest)));

    const QString localFolder = temp_->filePath(QStringLiteral("QuorvelVersions"));
    TVersionCheck check(site());
    const TVersionCheckResult result =
        check.CheckProgramVersion(QStringLiteral("127.0.0.1"), localFolder, TProgramVersion(3, 1, 0, 5));
    // RunMandatoryUpdate() works from what this check found, so make sure first that it took the
    // share and judged the step from 3 to 4 as forced.
    QVERIFY(result.internalMode);
    QVERIFY(result.mandatoryUpdate);

    QString shownOld, shownNew;
    // The lambda captures locals by reference, which works because the dialog is answered while
    // this function is still running.
    onNextModal([&](QWidget *modal) {
        QCOMPARE(modal->objectName(), QStringLiteral("TfrmUpdate"));
        // The label texts are copied out here, while the window exists, and compared after it has
        // closed.
        shownOld = child<QLabel>(modal, "lbl_oldVersion")->text();
        shownNew = child<QLabel>(modal, "lbl_newVersion")->text();
        QTest::mouseClick(child<QPushButton>(modal, button.toLatin1().constData()), Qt::LeftButton);
    });
    // The stop arrives as an exception. If RunMandatoryUpdate() simply returned, this flag would
    // stay false and the test would fail.
    bool stopped = false;
    try {
        TfrmUpdate::RunMandatoryUpdate(check);
    } catch (const OrderlyStopRequest &request) {
        stopped = true;
        QCOMPARE(request.Text(), QString());
    }
    QVERIFY(stopped);
    // Ending for a forced update counts as a normal exit, whether or not the installer was saved.
    QCOMPARE(OrderlyStop::ExitCode, 0);
    QCOMPARE(shownOld, QStringLiteral("3.1"));
    QCOMPARE(shownNew, QStringLiteral("4.0.0.1"));

    const QString saved = QDir(localFolder).filePath(QStringLiteral("Quorvel-4.0.0.1-setup.run"));
    QCOMPARE(QFile::exists(saved), installerSaved);
    // Cancelling tries no download, so there is nothing to report.
    if (button == u"btnCancel") {
        QVERIFY(messages_.isEmpty());
    } else {
        QCOMPARE(messages_.size(), 1);
        if (installerSaved) {
            QCOMPARE(readAll(saved), installer);
            QVERIFY(messages_.at(0).text.contains(saved));
            QVERIFY(messages_.at(0).text.contains(QStringLiteral("checksum matches")));
        } else {
            QCOMPARE(messages_.at(0).kind, MessageKind::Error);
            QVERIFY(messages_.at(0).text.contains(QStringLiteral("checksum")));
            // When the installer is refused, the message has to give the download page, so the
            // user can still get it by hand.
            QVERIFY(messages_.at(0).text.contains(QStringLiteral("https://www.example.org/quorvel/download")));
        }
    }
}

void TestUpdateWindow::optionalVersionDoesNotBlock()
{
    // The call returns while the box is still open. A QPointer is used because the box deletes
    // itself on closing, and the pointer then turns null.
    QPointer<QMessageBox> box = TfrmUpdate::OfferOptionalUpdate(QStringLiteral("3.2.0.0"), QStringLiteral("3.1.0.5"),
                                                                QStringLiteral("https://www.example.org/dl"));
    QVERIFY(box);
    QCOMPARE(box->objectName(), QStringLiteral("msgNewerVersion"));
    QVERIFY(box->isVisible());
    QVERIFY(!box->isModal());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QVERIFY(box->text().contains(QStringLiteral("3.2.0.0")));
    QVERIFY(box->text().contains(QStringLiteral("href=\"https://www.example.org/dl\"")));
    box->button(QMessageBox::Ok)->click();
    // The deletion happens in the event loop, which QTRY_VERIFY keeps running while it waits.
    QTRY_VERIFY(box.isNull()); // deleted on close
}

void TestUpdateWindow::editorValidates_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("sha256");
    QTest::addColumn<QString>("problem");
    // The problem column holds a fragment of the expected message, and empty means the editor must
    // accept. This row also shows that upper-case digits are allowed in a checksum.
    QTest::newRow("all fine") << "4.0.0.1" << "2026-12-13" << QString(64, u'A') << "";
    QTest::newRow("empty optional fields") << "4.0.0.1" << "" << "" << "";
    QTest::newRow("three parts") << "4.0.1" << "" << "" << "four numbers";
    QTest::newRow("letters") << "4.0.0.b" << "" << "" << "four numbers";
    // A real date, but written day first, so it is refused.
    QTest::newRow("date") << "4.0.0.1" << "13.12.2026" << "" << "year-month-day";
    QTest::newRow("short checksum") << "4.0.0.1" << "" << "abc" << "64 hexadecimal";
}

void TestUpdateWindow::editorValidates()
{
    QFETCH(QString, version);
    QFETCH(QString, date);
    QFETCH(QString, sha256);
    QFETCH(QString, problem);

    TfrmVersionHistoryEditor editor;
    editor.show();
    QTableWidget *table = child<QTableWidget>(&editor, "tblVersions");
    QTest::mouseClick(child<QPushButton>(&editor, "btnAdd"), Qt::LeftButton);
    QCOMPARE(table->rowCount(), 1);
    // The columns are 0 version, 1 release type, 2 date, 3 download, 4 checksum and 5 notes; the
    // tests address cells by these numbers, so moving a column breaks them.
    table->item(0, 0)->setText(version);
    table->item(0, 2)->setText(date);
    table->item(0, 4)->setText(sha256);
    // Called directly because the editor was opened with show(), not as a blocking dialog. On a
    // problem accept() reports it and leaves the editor open, so the input isn't lost.
    editor.accept();
    if (problem.isEmpty()) {
        QVERIFY(messages_.isEmpty());
        QCOMPARE(editor.result(), int(QDialog::Accepted));
    } else {
        QCOMPARE(messages_.size(), 1);
        QCOMPARE(messages_.at(0).caption, QStringLiteral("Error"));
        QVERIFY2(messages_.at(0).text.contains(problem), qPrintable(messages_.at(0).text));
        QVERIFY(editor.isVisible());
    }
}

// Add, edit and remove versions of the history the last check loaded; OK
// writes it as QuorvelVersions.xml in the local version folder.
void TestUpdateWindow::editProgramVersions()
{
    QVERIFY(writeFile(shareFolder() + QStringLiteral("/quorvelversions.xml"),
                      historyXml(QStringLiteral("3.1.0.5"), QStringLiteral("old-setup.run"), QString())));
    const QString localFolder = temp_->filePath(QStringLiteral("QuorvelVersions"));
    TVersionCheck check(site());
    // The result isn't needed; the call is made for the history it loads into the check, which the
    // editor then works on.
    check.CheckProgramVersion(QStringLiteral("127.0.0.1"), localFolder, TProgramVersion(3, 1, 0, 5));
    QCOMPARE(check.RemoteHistory().Entries().size(), 1);

    onNextModal([](QWidget *modal) {
        QTableWidget *table = child<QTableWidget>(modal, "tblVersions");
        QCOMPARE(table->rowCount(), 1);
        QCOMPARE(table->item(0, 0)->text(), QStringLiteral("3.1.0.5"));
        // edit the loaded version's notes, add a beta, add and remove a stray row
        table->item(0, 5)->setText(QStringLiteral("Fixes the CHN form"));
        QTest::mouseClick(child<QPushButton>(modal, "btnAdd"), Qt::LeftButton);
        table->item(1, 0)->setText(QStringLiteral("4.0.0.1"));
        // The release type is a combo box placed in the cell, so it is reached through
        // cellWidget() and not item().
        qobject_cast<QComboBox *>(table->cellWidget(1, 1))->setCurrentText(QStringLiteral("beta"));
        table->item(1, 3)->setText(QStringLiteral("Quorvel-4.0.0.1-setup.run"));
        QTest::mouseClick(child<QPushButton>(modal, "btnAdd"), Qt::LeftButton);
        QCOMPARE(table->rowCount(), 3);
        // Removal acts on the current row, so the stray row 2 must be selected first; otherwise
        // another version would go.
        table->setCurrentCell(2, 0);
        QTest::mouseClick(child<QPushButton>(modal, "btnRemove"), Qt::LeftButton);
        QCOMPARE(table->rowCount(), 2);
        // Closes the dialog, which lets EditProgramVersions() below return.
        child<QDialogButtonBox>(modal, "buttonBox")->button(QDialogButtonBox::Ok)->click();
    });
    QVERIFY(TfrmVersionHistoryEditor::EditProgramVersions(check));

    const QString saved = QDir(localFolder).filePath(QStringLiteral("QuorvelVersions.xml"));
    QCOMPARE(check.EditedHistoryFile(), saved);
    const std::optional<TVersionHistory> written = TVersionHistory::LoadFile(saved);
    QVERIFY(written);
    QCOMPARE(written->Entries().size(), 2);
    QCOMPARE(written->Entries().at(0).notes, QStringLiteral("Fixes the CHN form"));
    // This field wasn't touched in the table, so it has to survive the way from history to table
    // and back.
    QCOMPARE(written->Entries().at(0).download, QStringLiteral("old-setup.run"));
    QCOMPARE(written->Entries().at(1).versionText, QStringLiteral("4.0.0.1"));
    QCOMPARE(written->Entries().at(1).releaseType, TReleaseType::Beta);
    // Saving updates the history held by the check as well as the file, so the two must agree
    // afterwards.
    QVERIFY(*written == check.RemoteHistory());
    QCOMPARE(messages_.size(), 1);
    QVERIFY(messages_.at(0).text.contains(saved));
}

void TestUpdateWindow::editProgramVersionsCancelled()
{
    QVERIFY(writeFile(shareFolder() + QStringLiteral("/quorvelversions.xml"),
                      historyXml(QStringLiteral("3.1.0.5"), QString(), QString())));
    const QString localFolder = temp_->filePath(QStringLiteral("QuorvelVersions"));
    TVersionCheck check(site());
    check.CheckProgramVersion(QStringLiteral("127.0.0.1"), localFolder, TProgramVersion(3, 1, 0, 5));
    // The check has already saved its own copy under this name, so the bytes are kept to show that
    // cancelling doesn't rewrite it.
    const QByteArray before = readAll(QDir(localFolder).filePath(QStringLiteral("QuorvelVersions.xml")));
    const TVersionHistory loaded = check.RemoteHistory();

    onNextModal([](QWidget *modal) {
        QTableWidget *table = child<QTableWidget>(modal, "tblVersions");
        table->setCurrentCell(0, 0);
        // Removes the only row, so a save by mistake would leave an empty history and be noticed.
        QTest::mouseClick(child<QPushButton>(modal, "btnRemove"), Qt::LeftButton);
        child<QDialogButtonBox>(modal, "buttonBox")->button(QDialogButtonBox::Cancel)->click();
    });
    QVERIFY(!TfrmVersionHistoryEditor::EditProgramVersions(check));
    QVERIFY(check.RemoteHistory() == loaded);
    QCOMPARE(readAll(QDir(localFolder).filePath(QStringLiteral("QuorvelVersions.xml"))), before);
    QVERIFY(messages_.isEmpty());
}

// Widgets need a QApplication, which this variant creates.
QTEST_MAIN(TestUpdateWindow)
#include "tst_updatewindow.moc"
