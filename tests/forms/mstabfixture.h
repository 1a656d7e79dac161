/*
 * Builds the whole application around a temporary home folder and offers short helpers to operate
 * its MS tab. The constructor writes the settings file, then creates the element tables, database
 * module, window and dialogs in that order, and fills in the window's context. LogOn must follow
 * before the helpers that pick catalogue entries, because it fills the catalogues. The helpers
 * change widgets directly or send them events, so they need neither real focus nor a visible
 * window. Failures of the set-up end the process through qFatal.
 */
#pragma once

// The main window logged on as a member of the test database on the
// loopback Firebird server (remembered logon), with its MS tab, the MS
// dialogs and the element tables, driven by object names as a user would.
#include "tdatabasesettings.h"
#include "mainwindowfixture.h"
#include "modaldialog.h"
#include "orderlystop.h"
#include "tfrmgcprep.h"
#include "tfrmpublicationrequest.h"
#include "tfrmspecformmain.h"
#include "tfrmstructinfo.h"
#include "tmstab.h"
#include "tpsedmodul.h"
#include "tquorveldatabase.h"
#include "tquorveldm.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

class MSTabFixture
{
public:
    // The module already points at the private copy of the test database.
    class FixtureDatabase : public Quorvel::Db::TQuorvelDatabase
    {
    public:
        using Quorvel::Db::TQuorvelDatabase::TQuorvelDatabase;
        // The settings file names a server "fixture" and a database "copy". Passing these on would
        // turn the module away from the database it was built with.
        void SetServer(const QString &, const QString &) override {}
    };

    // `settings` point at the private copy of the test database.
    explicit MSTabFixture(const Quorvel::Db::TDatabaseSettings &settings)
    {
        // Must come before the window is created, so that it finds this settings file and not the
        // one of the person running the test. The variable holds for the whole process and is not
        // restored.
        qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
        // Opening a QFile does not create missing folders.
        QDir().mkpath(home.filePath(QStringLiteral("config/QuorvelMS")));
        QFile settingsFile(home.filePath(QStringLiteral("config/QuorvelMS/Quorvel.ini")));
        if (!settingsFile.open(QIODevice::WriteOnly))
            qFatal("cannot write the settings file");
        settingsFile.write("[Quorvel]\nFirstStart=FALSE\nRemUser=TRUE\nStoredUserName=Brandt\nStoredUserID=ABR\n"
                       "DBServerName=fixture\nDBName=copy\n");
        settingsFile.close();
        // Only one instance of the tables is made per process. If one exists already, tables stays
        // null and that instance has to live as long as this fixture.
        if (!MS::TPSEDModul::HasInstance())
            tables = std::make_unique<MS::TPSEDModul>(
                QDir(qEnvironmentVariable("QUORVEL_SOURCE_DIR")).filePath(QStringLiteral("data")));
        module = std::make_unique<Quorvel::Db::TQuorvelDM>(settings);
        database = std::make_unique<FixtureDatabase>(*module, nullptr);
        window = std::make_unique<TestSupport::MainWindowFixture>(database.get());
        main = window->main.get();
        publication = std::make_unique<Quorvel::Forms::TfrmPublicationRequest>();
        structInfo = std::make_unique<Quorvel::Forms::TfrmStructInfo>();
        gcPrep = std::make_unique<Quorvel::Forms::TfrmGCPrep>();
        tab = main->MSTab();
        // The dialogs stay owned by the fixture; the tab is given plain pointers to them.
        tab->SetRequestDialogs(publication.get(), structInfo.get(), gcPrep.get());
        auto &context = window->Context();
        context.InternalMode = true;
        // This path ends with a slash and DesktopFolder does not. Neither folder is created here.
        context.WorkFolder = home.filePath(QStringLiteral("work/"));
        context.DesktopFolder = home.filePath(QStringLiteral("Desktop"));
        // QUORVEL_SOURCE_DIR must name the source tree; when it is not set, the data is looked for
        // below the current directory.
        const QDir templates(QDir(qEnvironmentVariable("QUORVEL_SOURCE_DIR")).filePath(QStringLiteral("data/templates")));
        context.TemplateFileMS = templates.filePath(QStringLiteral("QuorvelMS_MS.fr3"));
    }

    // Connects, fills the catalogues and logs on; counts with `counters` when given.
    void LogOn(Quorvel::Db::TUsageCounters *counters = nullptr)
    {
        // Set before the window is shown, so the counters are in place from the logon on. They
        // remain the caller's and must outlive their use by the database.
        database->SetCounters(counters);
        try {
            // A logon that cannot go on throws a stop request. It is turned into a fatal message
            // with its caption and text, since no test could continue from there.
            window->FormShow();
        } catch (const Quorvel::OrderlyStopRequest &stop) {
            qFatal("the logon stopped: %s %s", qPrintable(stop.Caption()), qPrintable(stop.Text()));
        }
    }

    template <class T>
    T *W(const char *name) const
    {
        return TestSupport::Child<T>(tab, name);
    }

    // The focus moves on from a field to the next control.
    static void Leave(QWidget *widget)
    {
        // The reason matters: QLineEdit does not treat a loss of focus to a popup or another
        // window as the end of editing, but Tab counts as leaving the field.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(widget, &out);
    }
    void Leave(const char *name) const { Leave(W<QWidget>(name)); }

    int Row(const char *list, const QString &captionStart) const
    {
        // The first item that starts with the text wins, and case counts, so a caption must be
        // given far enough to be unique.
        const QListWidget *widget = W<QListWidget>(list);
        for (int row = 0; row < widget->count(); ++row)
            if (widget->item(row)->text().startsWith(captionStart))
                return row;
        // qFatal does not return, so callers can use the row without checking it.
        qFatal("%s has no item %s", list, qPrintable(captionStart));
    }
    void Check(const char *list, const QString &captionStart, bool on = true) const
    {
        // Goes through the item instead of a mouse click. The list reports a change only if the
        // state really differs from before.
        W<QListWidget>(list)->item(Row(list, captionStart))->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    bool IsChecked(const char *list, const QString &captionStart) const
    {
        return W<QListWidget>(list)->item(Row(list, captionStart))->checkState() == Qt::Checked;
    }
    int CheckedCount(const char *list) const
    {
        const QListWidget *widget = W<QListWidget>(list);
        int count = 0;
        for (int row = 0; row < widget->count(); ++row)
            count += widget->item(row)->checkState() == Qt::Checked;
        return count;
    }

    // Types text key by key, any character, as the keyboard sends it.
    static void Type(QWidget *widget, const QString &text)
    {
        for (const QChar c : text) {
            // The key code is unknown on purpose and the character travels in the event's text, so
            // handlers that look at the key code do not see which key it was.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(widget, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(widget, &release);
        }
    }

    void EnterFormula(const QString &text) const
    {
        W<QLineEdit>("edFormula")->setText(text);
        // Setting the text from code does not end the editing; the field has to be left for the
        // tab to take the formula as entered.
        Leave("edFormula");
    }
    void Choose(const char *combo, const QString &text) const
    {
        auto *box = W<QComboBox>(combo);
        // The text must match an entry exactly, including case. Otherwise findText gives -1 and
        // the box ends up with nothing chosen.
        box->setCurrentIndex(box->findText(text));
    }
    bool ButtonEnabled() const { return W<QPushButton>("btnMS")->isEnabled(); }

    // Everything required, with the fewest choices: no dialog opens.
    void FillRequired(const QString &sampleName = QStringLiteral("ABR-17")) const
    {
        // Needs a finished LogOn, since the items checked below come from the catalogues.
        W<QLineEdit>("ed_SampleNameMS")->setText(sampleName);
        EnterFormula(QStringLiteral("C6H12O6"));
        Check("clb_Tox", QStringLiteral("no known hazard"));
        Check("clb_Prop", QStringLiteral("hygroscopic"));
        Check("clb_Solvent", QStringLiteral("Acetone"));
        Choose("cb_Purification", QStringLiteral("crystallisation"));
        Choose("cb_MeltBoil", QStringLiteral("melting point"));
        W<QLineEdit>("ve_MeltBoil")->setText(QStringLiteral("146"));
        // click() acts as a user would and emits clicked, which setChecked would not.
        W<QRadioButton>("rgMeOH_Item0")->click();
        Check("clb_Request", QStringLiteral("Mass (nominal)"));
    }

    // Declared first and therefore destroyed last, after everything that may still use files in
    // it.
    QTemporaryDir home;
    std::unique_ptr<MS::TPSEDModul> tables;
    // Module, database and window each use the one before, so this order of declaration also makes
    // them go in the right order: window first, module last.
    std::unique_ptr<Quorvel::Db::TQuorvelDM> module;
    std::unique_ptr<FixtureDatabase> database;
    std::unique_ptr<TestSupport::MainWindowFixture> window;
    Quorvel::Forms::TfrmSpecFormMain *main = nullptr;
    std::unique_ptr<Quorvel::Forms::TfrmPublicationRequest> publication;
    std::unique_ptr<Quorvel::Forms::TfrmStructInfo> structInfo;
    std::unique_ptr<Quorvel::Forms::TfrmGCPrep> gcPrep;
    Quorvel::Forms::TMSTab *tab = nullptr;
};
