/*
 * Shows the kept forms in a table and runs the user's actions on the selected one. Filter edits
 * change a copy of the model's listing and hand it back; around a model reset the window remembers
 * the selected entry and selects it again afterwards. Open, print and export take the current
 * entry, ask the store for its PDF path and show a thrown error as a message. Mailing needs a
 * resender from SetResender first, and reads the list again when it is done.
 */
#include "thistorywindow.h"

#include "messages.h"
#include "thistoryactions.h"
#include "thistorylistmodel.h"
#include "thistoryresend.h"
#include "thistorypreview.h"
#include "thistorysettings.h"
#include "thistorystore.h"
#include "tinifile.h"
#include "ui_thistorywindow.h"
#include "windowfit.h"

#include <QHeaderView>
#include <QScreen>
#include <utility>

namespace Quorvel::History {

namespace {

// Serves both as the model's error handler and in the catch blocks below, so reading errors and
// action errors look the same to the user.
void showError(const std::exception &e)
{
    Messages::Show(QStringLiteral("Error"), QString::fromUtf8(e.what()), MessageKind::Error);
}

} // namespace

// The store and the settings are held by reference and must outlive the window. The model is a
// child of the window and is deleted with it.
THistoryWindow::THistoryWindow(THistoryStore &store, TIniFile &settings, QWidget *parent)
    : QDialog(parent), ui_(std::make_unique<Ui::THistoryWindow>()), store_(store), settings_(settings),
      model_(new THistoryListModel(store, this))
{
    ui_->setupUi(this);
    model_->SetErrorHandler(showError);
    ui_->tvForms->setModel(model_);
    ui_->tvForms->horizontalHeader()->setStretchLastSection(true);
    ui_->tvForms->verticalHeader()->hide();

    // The kept values go into the widgets before saveSettings is connected, so filling them in
    // does not write the settings back.
    const THistorySettings kept = THistorySettings::Read(settings_);
    ui_->cbKeep->setChecked(kept.Keep);
    ui_->seMaxAge->setValue(kept.MaxAgeDays);

    connect(ui_->edFilter, &QLineEdit::textChanged, this,
            [this](const QString &text) { changeListing([&](THistoryListing &listing) { listing.Text = text.trimmed(); }); });
    // Index 0 stands for no restriction and gives an empty text. From index 1 on, the item's own
    // text is the filter value, so changing the wording of an item changes what is searched for.
    connect(ui_->cbKind, &QComboBox::currentIndexChanged, this, [this](int index) {
        changeListing([&](THistoryListing &listing) { listing.Kind = index == 0 ? QString() : ui_->cbKind->currentText(); });
    });
    connect(ui_->cbMail, &QComboBox::currentIndexChanged, this, [this](int index) {
        changeListing([&](THistoryListing &listing) { listing.Mail = index == 0 ? QString() : ui_->cbMail->currentText(); });
    });
    connect(ui_->tvForms, &QTableView::activated, this, &THistoryWindow::OpenSelected);
    connect(ui_->btnOpen, &QPushButton::clicked, this, &THistoryWindow::OpenSelected);
    connect(ui_->btnPrint, &QPushButton::clicked, this, &THistoryWindow::PrintSelected);
    connect(ui_->btnExport, &QPushButton::clicked, this, &THistoryWindow::ExportSelected);
    connect(ui_->btnResend, &QPushButton::clicked, this, &THistoryWindow::ResendSelected);
    connect(ui_->btnClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui_->cbKeep, &QCheckBox::toggled, this, &THistoryWindow::saveSettings);
    connect(ui_->seMaxAge, &QSpinBox::valueChanged, this, &THistoryWindow::saveSettings);
    // A new filter, a new order and a reload read the list anew; the selected
    // form stays selected while the list holds it.
    connect(model_, &QAbstractItemModel::modelAboutToBeReset, this, [this] { keptSelection_ = Selected(); });
    connect(model_, &QAbstractItemModel::modelReset, this, &THistoryWindow::selectAgain);
    // The view gets its selection model from setModel, so this connection has to come after that
    // call; another setModel would leave it on the old selection model.
    connect(ui_->tvForms->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &THistoryWindow::updateButtons);

    ui_->tvForms->sortByColumn(THistoryListModel::IssuedColumn, Qt::DescendingOrder);
    Reload();
    ui_->tvForms->setFocus();
    fitToScreen();
}

// Defined here because the unique_ptr needs the complete Ui class to delete it, and the header
// only declares that class.
THistoryWindow::~THistoryWindow() = default;

void THistoryWindow::SetResender(Resender resender, const QString &unavailable)
{
    resender_ = std::move(resender);
    mailUnavailable_ = unavailable;
    ui_->btnResend->setToolTip(unavailable.isEmpty() ? QString() : tr("Mail again is not possible: %1").arg(unavailable));
    updateButtons();
}

void THistoryWindow::Reload()
{
    // Taken before the reset, which clears the current row. The first row is selected only when
    // nothing was selected before; if the selected form has left the list, no other form takes its
    // place.
    const bool selected = Selected().has_value();
    model_->Reload();
    ui_->tvForms->resizeColumnsToContents();
    if (!selected && model_->rowCount() > 0)
        ui_->tvForms->selectRow(0);
    updateButtons();
}

std::optional<THistoryEntry> THistoryWindow::Selected() const
{
    // Goes by the current row, and returns the entry by value, so the actions can go on using it
    // after the list changes.
    const QModelIndex current = ui_->tvForms->currentIndex();
    if (!current.isValid())
        return std::nullopt;
    return model_->Entry(current.row());
}

void THistoryWindow::changeListing(const std::function<void(THistoryListing &)> &change)
{
    // The change is applied before this returns, so the callers' lambdas may capture their
    // arguments by reference. Working on a copy keeps the other filters and hands the model one
    // complete listing.
    THistoryListing listing = model_->Listing();
    change(listing);
    model_->SetListing(listing);
}

// The list is read up to the form that was selected, when the new listing
// holds it.
void THistoryWindow::selectAgain()
{
    // Emptied as it is read, so that an entry kept for one reset cannot be selected after a later
    // one.
    const std::optional<THistoryEntry> kept = std::exchange(keptSelection_, std::nullopt);
    // A form that the new filter excludes is not searched for. A negative row means that the form
    // was not found, and then nothing is selected.
    if (kept && model_->Listing().Matches(*kept)) {
        const int row = model_->FetchUntil(kept->Id);
        if (row >= 0)
            ui_->tvForms->selectRow(row);
    }
    // Needed even when no row was selected: a selection model reset emits no currentRowChanged, so
    // the buttons would stay enabled for a form that is no longer selected.
    updateButtons();
}

void THistoryWindow::updateButtons()
{
    const std::optional<THistoryEntry> entry = Selected();
    ui_->btnOpen->setEnabled(entry.has_value());
    ui_->btnPrint->setEnabled(entry.has_value());
    ui_->btnExport->setEnabled(entry.has_value());
    ui_->btnResend->setEnabled(entry && entry->CanResend() && resender_ && mailUnavailable_.isEmpty());
}

void THistoryWindow::OpenSelected()
{
    const std::optional<THistoryEntry> entry = Selected();
    if (!entry)
        return;
    try {
        THistoryPreview preview(store_.PdfPath(*entry), entry->FileStem, this);
        preview.exec();
    } catch (const std::exception &e) {
        showError(e);
    }
}

void THistoryWindow::PrintSelected()
{
    const std::optional<THistoryEntry> entry = Selected();
    if (!entry)
        return;
    try {
        THistoryActions::Print(this, store_.PdfPath(*entry));
    } catch (const std::exception &e) {
        showError(e);
    }
}

void THistoryWindow::ExportSelected()
{
    const std::optional<THistoryEntry> entry = Selected();
    if (!entry)
        return;
    try {
        THistoryActions::Export(this, store_.PdfPath(*entry), entry->FileStem);
    } catch (const std::exception &e) {
        showError(e);
    }
}

void THistoryWindow::ResendSelected()
{
    const std::optional<THistoryEntry> entry = Selected();
    // The same conditions as for the button, tested again because this method is public and can be
    // called without it.
    if (!entry || !entry->CanResend() || !resender_ || !mailUnavailable_.isEmpty())
        return;
    // A problem can come with a mail that was sent, which gives a warning; without a sent mail it
    // is an error. An empty problem shows no message.
    const THistoryResend::Outcome outcome = THistoryResend::Run(store_, *entry, resender_);
    if (!outcome.Problem.isEmpty())
        Messages::Show(outcome.Sent ? QStringLiteral("Warning") : QStringLiteral("Error"), outcome.Problem,
                       outcome.Sent ? MessageKind::Warning : MessageKind::Error);
    Reload();
}

void THistoryWindow::saveSettings()
{
    // Both values are taken from the widgets whichever of them changed, so the settings are
    // written as a pair.
    THistorySettings kept;
    kept.Keep = ui_->cbKeep->isChecked();
    kept.MaxAgeDays = ui_->seMaxAge->value();
    try {
        kept.Write(settings_);
    } catch (const std::exception &e) {
        showError(e);
    }
}

// As large as designed where the parent's screen allows, and on that screen.
void THistoryWindow::fitToScreen()
{
    const QWidget *anchor = parentWidget() ? parentWidget()->window() : this;
    const QScreen *screen = anchor->screen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    // Centred on the parent window when that is visible, else on the screen. For example, 800 x
    // 600 on a free area of 1920 x 1040 at 0,0 starts at 560,220, before FitWindowGeometry adjusts
    // it.
    QRect wanted(QPoint(), size());
    wanted.moveCenter(anchor->isVisible() ? anchor->geometry().center() : available.center());
    setGeometry(FitWindowGeometry(wanted, available, QMargins()));
}

} // namespace Quorvel::History
