#include "fakedatabase.h"
#include "messages.h"
#include "programicon.h"
#include "siteconfig.h"
#include "taboutbox.h"
#include "tappobjects.h"
#include "tfrm_start.h"
#include "tfrmspecformmain.h"
#include "tquorvelapplication.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QSignalSpy>
#include <QTimer>

class TestStartWindow : public QObject
{
    Q_OBJECT

    QTemporaryDir *home_ = nullptr;
    QList<Quorvel::MessageRequest> messages_;
    FakeDatabase db_;

    std::unique_ptr<TAppObjects> create(const QStringList &parameters = {})
    {
        auto objects = std::make_unique<TAppObjects>();
        objects->CreateDatabaseModule = [this] { return &db_; };
        objects->CreateMailWindow = [] {
            auto mail = std::make_unique<QWidget>();
            mail->setObjectName(QStringLiteral("frmMailForm"));
            mail->setProperty("Busy", false);
            return mail;
        };
        TAppObjects::Options options;
        options.Parameters = parameters;
        options.SingleInstance = false;
        objects->Create(options);
        return objects;
    }

    void useSite(const QByteArray &text)
    {
        QFile site(home_->filePath(QStringLiteral("site.ini")));
        QVERIFY(site.open(QIODevice::WriteOnly));
        site.write(text);
        site.close();
        qputenv("QUORVEL_SITE_CONFIG", site.fileName().toUtf8());
        Quorvel::SiteConfig::Reload();
    }

    static QAction *action(QWidget *w, const char *name)
    {
        auto *a = w->findChild<QAction *>(QString::fromLatin1(name));
        if (!a)
            qFatal("no action %s", name);
        return a;
    }

private slots:
    void initTestCase()
    {
        Quorvel::Messages::SetHandler([this](const Quorvel::MessageRequest &r) {
            messages_ << r;
            return Quorvel::MessageAnswer::Ok;
        });
    }

    void init()
    {
        delete home_;
        home_ = new QTemporaryDir;
        qputenv("XDG_CONFIG_HOME", home_->filePath(QStringLiteral("config")).toUtf8());
        useSite("[Web]\nDepartmentPage = https://oc.example.org/\n");
        messages_.clear();
        db_ = FakeDatabase();
    }

    void sixteenObjectsInOrder()
    {
        auto objects = create();
        QCOMPARE(objects->CreationLog,
                 (QStringList{"TQuorvelDM", "Tfrm_Start", "TfrmDBEdit", "TfrmSpecFormMain", "Tfrm_Settings", "TfrmUpdate",
                              "TAboutBox", "TQuorvelLogonDlg", "TfrmMissingInfo", "TfrmPublicationRequest", "TfrmStructInfo",
                              "TfrmGCPrep", "TPSEDModul", "TfrmCoworker", "TfrmMailForm", "TfrmElementSelection"}));
        QVERIFY(objects->frmMailForm);
        QCOMPARE(objects->frmMailForm->objectName(), QStringLiteral("frmMailForm"));
        // Nothing is shown before the message loop shows the start window.
        for (QWidget *w : QApplication::topLevelWidgets())
            QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
    }

    void startWindowLayout()
    {
        auto objects = create();
        Tfrm_Start *start = objects->frm_Start.get();
        QCOMPARE(start->windowTitle(), QStringLiteral("Quorvel"));
        QCOMPARE(start->size(), QSize(574, 225));
        QVERIFY(start->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(start->windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(start->findChild<QLabel *>(QStringLiteral("lblVersion"))->text(), QStringLiteral("Version"));
        const QString link = start->findChild<QLabel *>(QStringLiteral("lblDepartmentLink"))->text();
        QVERIFY2(link.contains(u"href=\"https://oc.example.org/\"") && link.contains(u"in the Organic Chemistry Department"),
                 qPrintable(link));
        QCOMPARE(start->TrayIcon()->toolTip(), QStringLiteral("Quorvel MS"));
        QCOMPARE(start->Timer()->interval(), 2000);
        QVERIFY(!start->Timer()->isActive());
        QStringList captions;
        for (QAction *a : start->TrayMenu()->actions())
            captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
        QCOMPARE(captions, (QStringList{"Info", "Show Window", "Settings...", "Administration", "Server...", "-", "Exit"}));
        QVERIFY(!action(start, "EditDatabase1")->isEnabled());
        QVERIFY(!action(start, "EditProgramVersions1")->isEnabled());
    }

    void trayAndWindowsShowTheProgramIcon()
    {
        auto objects = create();
        const auto at32 = [](const QIcon &icon) {
            return icon.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        };
        const QImage drawn = Quorvel::ProgramIcon::Image(32);
        // the drawing, not an empty or placeholder picture
        QCOMPARE(drawn.pixelColor(16, 16).alpha(), 255);
        QCOMPARE(drawn.pixelColor(0, 0).alpha(), 0);
        QCOMPARE(at32(objects->frm_Start->TrayIcon()->icon()), drawn);
        QCOMPARE(at32(objects->frm_Start->windowIcon()), drawn);
        QCOMPARE(at32(objects->frmSpecFormMain->windowIcon()), drawn);
    }

    void timerShowsTheMainWindowAfterTheCheck()
    {
        auto objects = create();
        Tfrm_Start *start = objects->frm_Start.get();
        TfrmSpecFormMain *main = objects->frmSpecFormMain.get();
        int checks = 0;
        start->CheckProgramVersionMethod = [&] {
            ++checks;
            QVERIFY(!start->Timer()->isActive()); // the timer starts after the check
            main->Context().InternalMode = false;
        };
        start->TrayIcon()->show(); // as on a desktop with a system tray
        start->show();
        QCOMPARE(checks, 1);
        QVERIFY(start->Timer()->isActive());
        QVERIFY(!main->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(main->isVisible(), 5000);
        QVERIFY(!start->Timer()->isActive());
        QVERIFY(!start->isVisible());
        QVERIFY(!start->TrayIcon()->isVisible());
        QVERIFY(db_.calls.contains(QStringLiteral("ReadExternalUser")));
    }

    void showWindowBeforeTheTimer()
    {
        auto objects = create(QStringList{QStringLiteral("admin")});
        Tfrm_Start *start = objects->frm_Start.get();
        TfrmSpecFormMain *main = objects->frmSpecFormMain.get();
        start->CheckProgramVersionMethod = [&] { main->Context().InternalMode = true; };
        db_.setServerThrows = true; // keeps the member editor's connection out of this test
        main->Settings().WriteString(QStringLiteral("Quorvel"), QStringLiteral("FirstStart"), QStringLiteral("FALSE"));
        main->Settings().WriteString(QStringLiteral("Quorvel"), QStringLiteral("RemUser"), QStringLiteral("TRUE"));
        main->Settings().WriteString(QStringLiteral("Quorvel"), QStringLiteral("StoredUserName"), QStringLiteral("Demo"));
        main->Settings().WriteString(QStringLiteral("Quorvel"), QStringLiteral("StoredUserID"), QStringLiteral("1AB"));
        main->Settings().WriteString(QStringLiteral("Quorvel"), QStringLiteral("DBServerName"), QStringLiteral("srv"));
        main->Settings().WriteString(QStringLiteral("Quorvel"), QStringLiteral("DBName"), QStringLiteral("ZAL-DB"));
        start->TrayIcon()->show(); // as on a desktop with a system tray
        start->show();
        QVERIFY(start->Timer()->isActive());
        action(start, "Show1")->trigger();
        QVERIFY(main->isVisible());
        QVERIFY(!start->isVisible());
        QVERIFY(!start->TrayIcon()->isVisible());
        QCOMPARE(main->Context().CurrentUser.NameID, QStringLiteral("1AB"));
        // admin in internal use: the tray's Administration item is shown too
        QVERIFY(start->TrayMenu()->findChild<QMenu *>(QStringLiteral("mn_Administration"))->menuAction()->isVisible());
        main->SetAdministrationItemsEnabled(true);
        QVERIFY(action(start, "EditDatabase1")->isEnabled());
        // the timer firing later changes nothing
        QTest::qWait(2200);
        QVERIFY(main->isVisible());
        QCOMPARE(db_.calls.count(QStringLiteral("ConnectInstitute")), 1);
    }

    void faultySettingsFileDoesNotHoldTheSplash()
    {
        auto objects = create();
        Tfrm_Start *start = objects->frm_Start.get();
        objects->frmSpecFormMain->Settings().WriteString(QStringLiteral("Quorvel"), QStringLiteral("FirstStart"), QStringLiteral("perhaps"));
        auto *app = qobject_cast<TQuorvelApplication *>(qApp);
        QVERIFY(app);
        start->show(); // the check's settings read fails inside the show handler
        QCOMPARE(messages_.size(), 1);
        QVERIFY2(messages_.first().text.contains(u"'perhaps'"), qPrintable(messages_.first().text));
        QVERIFY(start->Timer()->isActive());
        start->hide();
    }

    void trayExitRunsTheCloseSequence()
    {
        auto objects = create();
        QSignalSpy end(objects->frmSpecFormMain.get(), &TfrmSpecFormMain::ProcessEndRequested);
        action(objects->frm_Start.get(), "Exit1")->trigger();
        QCOMPARE(end.count(), 1);
        QVERIFY(db_.calls.contains(QStringLiteral("CloseAll")));
    }

    void shareFolderDecidesTheMode()
    {
        QTemporaryDir share;
        useSite("[Share]\nLocation = " + share.path().toUtf8() + "\n");
        auto objects = create();
        Tfrm_Start *start = objects->frm_Start.get();
        start->CheckProgramVersion();
        QVERIFY(!objects->frmSpecFormMain->Context().InternalMode);
        QCOMPARE(start->StatusText(), QStringLiteral("external use "));
        QCOMPARE(start->findChild<QLabel *>(QStringLiteral("lblVersion"))->text(), QStringLiteral("5.3.5.277"));
        QFile history(share.filePath(QStringLiteral("quorvelversions.xml")));
        QVERIFY(history.open(QIODevice::WriteOnly));
        history.close();
        start->CheckProgramVersion();
        QVERIFY(objects->frmSpecFormMain->Context().InternalMode);
        QVERIFY2(start->StatusText().startsWith(QStringLiteral("UNI interal use ")), qPrintable(start->StatusText()));
        // the check's own state goes to the settings file
        QVERIFY(objects->frmSpecFormMain->Settings().ValueExists(QStringLiteral("VersionCheck"), QStringLiteral("LastCheck")));
        // the check read the settings: a first start wrote the defaults
        QVERIFY(QFile::exists(home_->filePath(QStringLiteral("config/QuorvelMS/Quorvel.ini"))));
    }

    void aboutBoxShowsTheVersion()
    {
        useSite("[Institute]\nName = Institute of Organic Chemistry\n");
        TAboutBox about;
        QCOMPARE(about.windowTitle(), QStringLiteral("About Quorvel MS"));
        about.show();
        QCOMPARE(about.findChild<QLabel *>(QStringLiteral("lblVersion"))->text(), QStringLiteral("Version 5.3.5.277"));
        QCOMPARE(about.findChild<QLabel *>(QStringLiteral("ProductName"))->text(),
                 QStringLiteral("Quorvel MS\nInstitute of Organic Chemistry"));
        auto *memo = about.findChild<QPlainTextEdit *>(QStringLiteral("mmoComments"));
        QCOMPARE(memo->toPlainText(), QStringLiteral("Produces Submission Forms for Mass Spec, CHN- & XPS Analysis"));
        QCOMPARE(about.FileVersion, QStringLiteral("5.3.5.277"));
        about.close();
    }

    void versionRecord_data()
    {
        QTest::addColumn<QString>("fileVersion");
        QTest::addColumn<QStringList>("parts"); // Major Minor Release Build
        QTest::newRow("dots") << "5.3.5.277" << QStringList{"5", "3", "5", "277"};
        QTest::newRow("commas") << "3,1,0,5" << QStringList{"3", "1", "0", "5"};
        QTest::newRow("no dots") << "7" << QStringList{"7", "", "", ""};
    }

    void versionRecord()
    {
        QFETCH(QString, fileVersion);
        QFETCH(QStringList, parts);
        Quorvel::VersionResource resource = Quorvel::VersionResource::Program();
        resource.FileVersionText = fileVersion;
        resource.Comments.clear();
        TAboutBox about;
        const Quorvel::IVersion v = about.ReadVersionInfo(resource);
        QCOMPARE((QStringList{v.Major, v.Minor, v.Release, v.Build}), parts);
        QCOMPARE(v.FileVersion, QStringLiteral("5.3.5.277"));
        // without "Comments" the memo holds one empty line
        auto *memo = about.findChild<QPlainTextEdit *>(QStringLiteral("mmoComments"));
        QCOMPARE(memo->toPlainText(), QString());
        QCOMPARE(memo->blockCount(), 1);
    }

    void exceptionInAHandlerIsShownAndTheProgramGoesOn()
    {
        auto *app = qobject_cast<TQuorvelApplication *>(qApp);
        QVERIFY(app);
        QObject target;
        bool handled = false;
        QTimer::singleShot(0, &target, [] { throw std::runtime_error("Database is locked"); });
        QTimer::singleShot(10, &target, [&] { handled = true; });
        QTRY_VERIFY(handled);
        QCOMPARE(messages_.size(), 1);
        QCOMPARE(messages_.first().text, QStringLiteral("Database is locked"));
    }
};

int main(int argc, char *argv[])
{
    TQuorvelApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestStartWindow test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_startwindow.moc"
