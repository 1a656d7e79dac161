#include "thistorywindow.h"

#include "messages.h"
#include "thistoryactions.h"
#include "thistoryfiltermodel.h"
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

namespace Quorvel::History {

namespace {

void showError(const std::exception &e)
{
    Messages::Show(QStringLiteral("Error"), QString::fromUtf8(e.what()), MessageKind::Error);
}

} // namespace

THistoryWindow::THistoryWindow(THistoryStore &store, TIniFile &settings, QWidget *parent)
    : QDialog(parent), ui_(std::make_unique<Ui::THistoryWindow>()), store_(store), settings_(settings),
      model_(new THistoryListModel(this)), filter_(new THistoryFilterModel(this))
{
    ui_->setupUi(this);
    filter_->setSourceModel(model_);
    filter_->setSortRole(THistoryListModel::SortRole);
    ui_->tvForms->setModel(filter_);
    ui_->tvForms->horizontalHeader()->setStretchLastSection(true);
    ui_->tvForms->verticalHeader()->hide();

    const THistorySettings kept = THistorySettings::Read(settings_);
    ui_->cbKeep->setChecked(kept.Keep);
    ui_->seMaxAge->setValue(kept.MaxAgeDays);

    connect(ui_->edFilter, &QLineEdit::textChanged, this,
            [this](const QString &text) { keepSelection([&] { filter_->SetText(text); }); });
    connect(ui_->cbKind, &QComboBox::currentIndexChanged, this, [this](int index) {
        keepSelection([&] { filter_->SetKind(index == 0 ? QString() : ui_->cbKind->currentText()); });
    });
    connect(ui_->cbMail, &QComboBox::currentIndexChanged, this, [this](int index) {
        keepSelection([&] { filter_->SetMail(index == 0 ? QString() : ui_->cbMail->currentText()); });
    });
    connect(ui_->tvForms, &QTableView::activated, this, &THistoryWindow::OpenSelected);
    connect(ui_->btnOpen, &QPushButton::clicked, this, &THistoryWindow::OpenSelected);
    connect(ui_->btnPrint, &QPushButton::clicked, this, &THistoryWindow::PrintSelected);
    connect(ui_->btnExport, &QPushButton::clicked, this, &THistoryWindow::ExportSelected);
    connect(ui_->btnResend, &QPushButton::clicked, this, &THistoryWindow::ResendSelected);
    connect(ui_->btnClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui_->cbKeep, &QCheckBox::toggled, this, &THistoryWindow::saveSettings);
    connect(ui_->seMaxAge, &QSpinBox::valueChanged, this, &THistoryWindow::saveSettings);
    connect(filter_, &QAbstractItemModel::layoutChanged, this, &THistoryWindow::updateButtons);
    connect(filter_, &QAbstractItemModel::rowsRemoved, this, &THistoryWindow::updateButtons);

    Reload();
    ui_->tvForms->sortByColumn(THistoryFilterModel::IssuedColumn, Qt::DescendingOrder);
    ui_->tvForms->setFocus();
    fitToScreen();
}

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
    const std::optional<THistoryEntry> selected = Selected();
    QList<THistoryEntry> entries;
    try {
        entries = store_.Entries();
    } catch (const std::exception &e) {
        showError(e);
    }
    model_->SetEntries(std::move(entries));
    ui_->tvForms->resizeColumnsToContents();
    connect(ui_->tvForms->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &THistoryWindow::updateButtons, Qt::UniqueConnection);
    for (int row = 0; row < filter_->rowCount(); ++row)
        if (!selected || filter_->index(row, 0).data(THistoryListModel::IdRole).toLongLong() == selected->Id) {
            ui_->tvForms->selectRow(row);
            break;
        }
    updateButtons();
}

std::optional<THistoryEntry> THistoryWindow::Selected() const
{
    const QModelIndex current = ui_->tvForms->currentIndex();
    if (!current.isValid())
        return std::nullopt;
    return model_->Entry(filter_->mapToSource(current).row());
}

// The filter shows a new list; the selected form stays selected while it is
// in it.
void THistoryWindow::keepSelection(const std::function<void()> &changeFilter)
{
    const QModelIndex current = ui_->tvForms->currentIndex();
    const int sourceRow = current.isValid() ? filter_->mapToSource(current).row() : -1;
    changeFilter();
    if (sourceRow >= 0) {
        const QModelIndex again = filter_->mapFromSource(model_->index(sourceRow, 0));
        if (again.isValid())
            ui_->tvForms->selectRow(again.row());
    }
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
    if (!entry || !entry->CanResend() || !resender_ || !mailUnavailable_.isEmpty())
        return;
    const THistoryResend::Outcome outcome = THistoryResend::Run(store_, *entry, resender_);
    if (!outcome.Problem.isEmpty())
        Messages::Show(outcome.Sent ? QStringLiteral("Warning") : QStringLiteral("Error"), outcome.Problem,
                       outcome.Sent ? MessageKind::Warning : MessageKind::Error);
    Reload();
}

void THistoryWindow::saveSettings()
{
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
    QRect wanted(QPoint(), size());
    wanted.moveCenter(anchor->isVisible() ? anchor->geometry().center() : available.center());
    setGeometry(FitWindowGeometry(wanted, available, QMargins()));
}

} // namespace Quorvel::History
