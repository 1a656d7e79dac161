// Takes the pictures of the filled CHN and XPS tabs and of the element
// picker for docs/images: the main window runs its start-up against the
// database of the site configuration, the tabs are filled as a user would
// fill them, and the windows are drawn into PNG files. Run by
// scripts/tab-screenshots.sh.
#include "mainwindowfixture.h"
#include "tfrmelementselection.h"
#include "tpsedmodul.h"
#include "tquorveldatabase.h"
#include "tquorveldm.h"
#include "txpstab.h"
#include "tchntab.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <cstdio>

using namespace Quorvel::Db;
using namespace Quorvel::Forms;

namespace {

// Stops the program through qFatal when there is no descendant of that type and object name, so
// the callers use the result without testing it.
template <class T> T *find(QObject *parent, const char *name)
{
    T *found = parent->findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no %s", name);
    return found;
}

// A caption that matches no item is passed over silently, because the inner loop then runs zero
// times; if two items carry the caption, both are ticked.
void check(QObject *window, const char *list, const QStringList &captions)
{
    auto *widget = find<QListWidget>(window, list);
    for (const QString &caption : captions)
        for (QListWidgetItem *item : widget->findItems(caption, Qt::MatchExactly))
            item->setCheckState(Qt::Checked);
}

// Only buttons lying directly in the group are counted, from 0, so index 2 is the third one.
// click() is used because it also emits clicked, which setChecked would not.
void choose(QObject *window, const char *group, int index)
{
    find<QGroupBox>(window, group)->findChildren<QRadioButton *>(Qt::FindDirectChildrenOnly).at(index)->click();
}

// Keeps whatever the start-up has already put into the field and adds to its end.
void append(QObject *window, const char *field, const QString &text)
{
    auto *edit = find<QLineEdit>(window, field);
    edit->setText(edit->text() + text);
}

bool save(QWidget *widget, const QString &path)
{
    const bool saved = widget->grab().save(path);
    std::printf("%s %s\n", saved ? "wrote" : "cannot write", qPrintable(path));
    return saved;
}

} // namespace

// Ends with 2 for a wrong call, 1 when a picture could not be written and 0 otherwise. The locals
// are destroyed in reverse order, so the window goes before the picker and the database it was
// given.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s TABLE_FOLDER OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[2]));
    MS::TPSEDModul tables(QString::fromLocal8Bit(argv[1]));
    Quorvel::Db::TQuorvelDM module;
    TQuorvelDatabase database(module, nullptr);
    TfrmElementSelection picker;
    TestSupport::MainWindowFixture window(&database);
    TfrmSpecFormMain &main = *window.main;
    main.XPSTab()->SetElementSelection(&picker);
    window.Context().InternalMode = true;
    main.show();

    main.PageControl()->setCurrentWidget(main.CHNTab());
    append(&main, "ed_SampleNameCHN", QStringLiteral("C17"));
    check(&main, "clb_Tox_CHN", {QStringLiteral("harmful / irritant")});
    check(&main, "clb_Prop_CHN", {QStringLiteral("air sensitive"), QStringLiteral("hygroscopic")});
    find<QLineEdit>(&main, "edFormula_CHN")->setText(QStringLiteral("C6H12O6"));
    find<QCheckBox>(&main, "cbEncapsulate")->setChecked(true);
    bool saved = save(&main, out.filePath(QStringLiteral("tab-chn.png")));

    main.PageControl()->setCurrentWidget(main.XPSTab());
    append(&main, "ed_SampleNameXPS", QStringLiteral("Film(3)"));
    find<QSpinBox>(&main, "seNoSamples")->setValue(3);
    find<QCheckBox>(&main, "cbSampleReturnXPS")->setChecked(true);
    choose(&main, "rgStructureXPS", 1);
    choose(&main, "rgConductiveXPS", 2);
    choose(&main, "rgDataAnalysis", 1);
    check(&main, "clb_Tox_XPS", {QStringLiteral("no known hazard")});
    check(&main, "clb_Prop_XPS", {QStringLiteral("thin film on substrate")});
    check(&main, "clb_DataExports_XPS", {QStringLiteral("VAMAS (ISO 14976, .vms)")});
    check(&main, "clb_Experiments_XPS",
          {QStringLiteral("ARXPS (Angle-resolved XPS)"), QStringLiteral("DP (Depth profile by argon sputtering)")});
    find<QLineEdit>(&main, "edXPSComment")->setText(QStringLiteral("Films on Si wafer, please keep under argon."));
    // Queued before the click below, because that click returns only after the picker has closed.
    // The timer fires inside the picker's own event loop, clicks the four symbols, takes the
    // picture and closes the window with BitBtn1.
    QTimer::singleShot(0, &picker, [&] {
        for (const char *symbol : {"BitBtn_Fe", "BitBtn_O", "BitBtn_C", "BitBtn_Pt"})
            find<QPushButton>(&picker, symbol)->click();
        // save() stands left of &&, so this picture is taken even when an earlier one failed, and
        // one failure keeps the result false.
        saved = save(&picker, out.filePath(QStringLiteral("element-picker.png"))) && saved;
        find<QPushButton>(&picker, "BitBtn1")->click();
    });
    find<QPushButton>(&main, "btnSelectElements")->click();
    // The picker has closed by now, so the tab is drawn with the picked elements in its field.
    saved = save(&main, out.filePath(QStringLiteral("tab-xps.png"))) && saved;
    return saved ? 0 : 1;
}
