// The main window on a laptop screen of 1366 by 768 pixels and on a desktop
// screen of 1920 by 1080, with window frames (the offscreen platform
// configured by screen-1366x768.json or screen-1920x1080.json): it uses the
// screen's width so that the MS tab is shown whole, or nearly so on the
// laptop, a stored placement from a larger screen is brought onto this one,
// and its dialogs open centred on it. The geometry rule itself is checked as
// a table.
#include "fakedatabase.h"
#include "mainwindowfixture.h"
#include "messages.h"
#include "siteconfig.h"
#include "windowfit.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Quorvel::Forms;

class TestWindowFit : public QObject
{
    Q_OBJECT

    QTemporaryDir config_;
    FakeDatabase db_;

    // A remembered user; with a stored placement when `r` is not empty.
    static QByteArray settings(const QRect &r)
    {
        QByteArray text = "[Quorvel]\nFirstStart=FALSE\nRemUser=TRUE\nStoredUserName=Demo\nStoredUserID=1AB\n"
                          "DBServerName=srv\nDBName=ZAL-DB\n";
        if (!r.isNull())
            text += QStringLiteral("[frmMain]\nShowCmd=1\nNormPos=%1,%2,%3,%4\n")
                        .arg(r.left()).arg(r.top()).arg(r.left() + r.width()).arg(r.top() + r.height())
                        .toUtf8();
        return text;
    }

    void writeSettings(const QByteArray &text)
    {
        QDir().mkpath(config_.filePath(QStringLiteral("QuorvelMS")));
        QFile f(config_.filePath(QStringLiteral("QuorvelMS/Quorvel.ini")));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }

    static QRect available() { return QGuiApplication::primaryScreen()->availableGeometry(); }

private slots:
    void initTestCase()
    {
        qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
        qunsetenv("QUORVEL_SITE_CONFIG");
        Quorvel::SiteConfig::Reload();
        Quorvel::Messages::SetHandler([](const Quorvel::MessageRequest &) { return Quorvel::MessageAnswer::Ok; });
        const QSize screen = QGuiApplication::primaryScreen()->size();
        QVERIFY(screen == QSize(1366, 768) || screen == QSize(1920, 1080));
    }

    void fitRule_data()
    {
        QTest::addColumn<QRect>("wanted");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QRect>("fitted");
        const QMargins titleBar(0, 30, 0, 0);
        QTest::newRow("large screen keeps size and place")
            << QRect(100, 50, 673, 936) << QRect(0, 0, 1920, 1170) << titleBar << QRect(100, 50, 673, 936);
        QTest::newRow("laptop with a panel: shorter, moved up")
            << QRect(100, 50, 673, 936) << QRect(0, 0, 1366, 738) << titleBar << QRect(100, 30, 673, 708);
        QTest::newRow("placement beyond the right edge comes back")
            << QRect(1900, 10, 673, 600) << QRect(0, 0, 1366, 738) << titleBar << QRect(693, 30, 673, 600);
        QTest::newRow("narrow screen: narrower")
            << QRect(0, 30, 673, 500) << QRect(0, 0, 640, 480) << QMargins(4, 24, 4, 4) << QRect(4, 24, 632, 452);
        QTest::newRow("second screen to the right")
            << QRect(100, 50, 673, 936) << QRect(1920, 0, 1366, 768) << QMargins() << QRect(1920, 0, 673, 768);
        QTest::newRow("panel at the top")
            << QRect(200, 0, 673, 400) << QRect(0, 32, 1366, 736) << titleBar << QRect(200, 62, 673, 400);
    }

    void fitRule()
    {
        QFETCH(QRect, wanted);
        QFETCH(QRect, area);
        QFETCH(QMargins, frame);
        QFETCH(QRect, fitted);
        const QRect result = Quorvel::FitWindowGeometry(wanted, area, frame);
        QCOMPARE(result, fitted);
        QVERIFY(area.contains(result.marginsAdded(frame)));
    }

    void mainWindowFitsAndScrolls_data()
    {
        QTest::addColumn<QRect>("stored"); // empty: no placement stored
        QTest::newRow("first start") << QRect();
        QTest::newRow("placement of a larger screen") << QRect(900, 200, 673, 936);
    }

    void mainWindowFitsAndScrolls()
    {
        QFETCH(QRect, stored);
        writeSettings(settings(stored));
        // Captions as long as the institute's, which the lists must show whole.
        db_.catalogues.Toxicity = QStringList{"no known hazard", "very toxic / carcinogenic / mutagenic (CMR substance)"};
        db_.catalogues.Properties = QStringList{"hygroscopic", "air sensitive, store and handle under inert gas"};
        db_.catalogues.PropertiesCHN = db_.catalogues.Properties;
        db_.catalogues.PropertiesXPS = db_.catalogues.Properties;
        db_.catalogues.XPSExports = QStringList{"VAMAS (ISO 14976, .vms)", "CasaXPS project with all regions (.casa)"};
        TestSupport::MainWindowFixture fixture(&db_);
        TfrmSpecFormMain &main = *fixture.main;
        fixture.Context().InternalMode = true;
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QCOMPARE(main.Context().CurrentUser.NameID, QStringLiteral("1AB"));

        // The window manager places a window that has no placement yet; one
        // that has is put where it is stored, as far as the screen allows.
        const QRect frame = main.frameGeometry();
        const QString where = QStringLiteral("%1,%2 %3x%4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height());
        QVERIFY2(frame.width() <= available().width() && frame.height() <= available().height(), qPrintable(where));
        if (!stored.isNull())
            QVERIFY2(available().contains(frame), qPrintable(where));
        // As wide as the content needs, no wider than the screen: the MS tab
        // shown whole on the desktop screen, at least 80 % of it on the laptop.
        auto *scroll = main.findChild<QScrollArea *>(QStringLiteral("ScrollBox"));
        QCOMPARE(scroll->horizontalScrollBar()->maximum(), 0);
        QVERIFY(main.width() >= 673);
        const QWidget *msTab = main.PageControl()->widget(0);
        const double shown = double(scroll->viewport()->height()) / msTab->height();
        const QString share = QStringLiteral("%1 of %2 px of the MS tab shown").arg(scroll->viewport()->height()).arg(msTab->height());
        qInfo("%s", qPrintable(share));
        if (available().height() >= 1000)
            QVERIFY2(scroll->verticalScrollBar()->maximum() == 0, qPrintable(share));
        else
            QVERIFY2(shown >= 0.8, qPrintable(share));
        // No list needs to scroll sideways, on any tab: each shows its longest caption.
        QTabWidget *tabs = main.PageControl();
        for (int tab = 0; tab < tabs->count(); ++tab) {
            if (!tabs->isTabVisible(tab))
                continue;
            tabs->setCurrentIndex(tab);
            QVERIFY(QTest::qWaitForWindowExposed(&main));
            QCOMPARE(scroll->horizontalScrollBar()->maximum(), 0);
            for (const QListWidget *list : tabs->widget(tab)->findChildren<QListWidget *>())
                QVERIFY2(list->viewport()->width() >= list->sizeHintForColumn(0), qPrintable(list->objectName()));
        }
        // The create buttons of the CHN and XPS tabs follow their content.
        for (const char *name : {"gb_RequirementsCHN", "btnCHN", "gb_AnalysisXPS", "btnXPS"})
            QVERIFY2(main.findChild<QWidget *>(QLatin1String(name)), name);
        const auto gap = [&main](const char *above, const char *button) {
            const QWidget *content = main.findChild<QWidget *>(QLatin1String(above));
            return main.findChild<QWidget *>(QLatin1String(button))->mapTo(&main, QPoint()).y()
                   - content->mapTo(&main, QPoint(0, content->height())).y();
        };
        QVERIFY2(gap("gb_RequirementsCHN", "btnCHN") < 20, qPrintable(QString::number(gap("gb_RequirementsCHN", "btnCHN"))));
        QVERIFY2(gap("gb_AnalysisXPS", "btnXPS") < 20, qPrintable(QString::number(gap("gb_AnalysisXPS", "btnXPS"))));

        // The server dialog opens centred on the window.
        QPoint dialogCentre;
        QTimer::singleShot(0, [&] {
            if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                dialogCentre = d->frameGeometry().center();
                d->reject();
            }
        });
        fixture.startup.ShowServerSettings();
        QVERIFY(!dialogCentre.isNull());
        QVERIFY2((dialogCentre - main.frameGeometry().center()).manhattanLength() <= 4,
                 qPrintable(QStringLiteral("%1,%2").arg(dialogCentre.x()).arg(dialogCentre.y())));
        main.hide();
    }
};

QTEST_MAIN(TestWindowFit)
#include "tst_windowfit.moc"
