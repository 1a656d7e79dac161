/*
 * Connects the sample list, the form reader and the folder watch to the table the user sees.
 * Dropped, chosen and watched files all go through AddFiles, which reads each one, stores its
 * records and then reloads the table from the list. The list is the only source of truth: changes
 * are written there first and the model is refilled from it by reload(). The view shows a sorting
 * proxy, so view rows must be mapped before they index the model. Exceptions from the list, the
 * reader and the page display are caught here and shown as text.
 */
#include "tintakewindow.h"

#include "texportfolder.h"
#include "tformdocument.h"
#include "tformintake.h"
#include "tintakefolderwatch.h"
#include "tintakelist.h"
#include "tintaketablemodel.h"
#include "ui_tintakewindow.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QMimeData>
#include <QSaveFile>
#include <QSortFilterProxyModel>

namespace Quorvel::Intake {

TIntakeWindow::TIntakeWindow(TIntakeList &list, const TFormIntake &intake, QWidget *parent)
    : QWidget(parent), ui_(std::make_unique<Ui::TIntakeWindow>()), list_(list), intake_(intake),
      model_(new TIntakeTableModel(this)), sorted_(new QSortFilterProxyModel(this)),
      watch_(new TIntakeFolderWatch([this](const QString &path) { return list_.HasRead(path); }, this))
{
    ui_->setupUi(this);
    sorted_->setSourceModel(model_);
    // The proxy compares SortRole values instead of the displayed text, because the displayed time
    // is cut to minutes.
    sorted_->setSortRole(TIntakeTableModel::SortRole);
    ui_->tvSamples->setModel(sorted_);
    ui_->tvSamples->horizontalHeader()->setStretchLastSection(true);
    ui_->tvSamples->verticalHeader()->hide();
    // Newest samples come first; the model has to be set on the view before this call can sort it.
    ui_->tvSamples->sortByColumn(TIntakeTableModel::ReceivedColumn, Qt::DescendingOrder);
    ui_->splitter->setStretchFactor(0, 3);
    ui_->splitter->setStretchFactor(1, 2);
    // The sizes give the first split, 600 and 400 at a width of 1000; the stretch factors keep
    // about that ratio when the window is resized.
    ui_->splitter->setSizes({3 * width() / 5, 2 * width() / 5});
    connect(ui_->btnAddFiles, &QPushButton::clicked, this, &TIntakeWindow::chooseFiles);
    connect(ui_->btnWatchFolder, &QPushButton::clicked, this, &TIntakeWindow::chooseFolder);
    connect(ui_->btnExport, &QPushButton::clicked, this, &TIntakeWindow::chooseExport);
    connect(ui_->btnReceived, &QPushButton::clicked, this, [this] { MarkSelected(TSampleState::Received); });
    connect(ui_->btnDone, &QPushButton::clicked, this, [this] { MarkSelected(TSampleState::Done); });
    connect(ui_->tvSamples, &QTableView::clicked, this, &TIntakeWindow::showSelectedPage);
    connect(watch_, &TIntakeFolderWatch::FileArrived, this, [this](const QString &path) { AddFiles({path}); });
    reload();
}

// Defined here because the unique_ptr needs the complete Ui::TIntakeWindow to delete it, and the
// header only declares that class.
TIntakeWindow::~TIntakeWindow() = default;

void TIntakeWindow::AddFiles(const QStringList &paths)
{
    QStringList lines;
    for (const QString &path : paths) {
        // The try block is inside the loop so that one bad file costs only itself. A failure to
        // store the records counts as a failure of the file too, and the watch is told of both.
        try {
            const TIntakeResult result = intake_.ReadFile(path);
            list_.Add(path, result.Records);
            for (int page : result.PagesWithoutRecord)
                lines << tr("%1, page %2: no form codes found.").arg(QDir::toNativeSeparators(path)).arg(page);
        } catch (const std::exception &e) {
            watch_->Failed(path);
            lines << QString::fromUtf8(e.what());
        }
    }
    // Reported before the reload, so that an error while reloading replaces these lines. A run
    // without problems clears the status line.
    report(lines);
    reload();
}

void TIntakeWindow::WatchFolder(const QString &folder)
{
    watch_->Watch(folder);
    ui_->lblWatched->setText(folder.isEmpty() ? tr("No folder is watched. Drop forms or scans here to add them.")
                                              : tr("Watching %1").arg(QDir::toNativeSeparators(folder)));
}

void TIntakeWindow::MarkSelected(TSampleState state)
{
    // The ids are collected once, before the first change. If one change throws, the ids after it
    // are left alone while those before it keep their new state; the reload then shows what the
    // list really holds.
    try {
        for (qint64 id : selectedIds())
            list_.SetState(id, state);
    } catch (const std::exception &e) {
        report({QString::fromUtf8(e.what())});
    }
    reload();
}

bool TIntakeWindow::ExportCsv(const QString &path)
{
    try {
        // QSaveFile writes to a temporary file and puts it in place only on commit(), so a failed
        // export leaves an existing file at this path as it was.
        QSaveFile file(path);
        const QByteArray csv = list_.Csv();
        // The short-circuit order matters: a failed open or an incomplete write never reaches
        // commit(). The error thrown here is caught just below and ends in the status line.
        if (!file.open(QIODevice::WriteOnly) || file.write(csv) != csv.size() || !file.commit())
            throw TIntakeError(tr("%1 cannot be written: %2").arg(QDir::toNativeSeparators(path), file.errorString())
                                   .toStdString());
    } catch (const std::exception &e) {
        report({QString::fromUtf8(e.what())});
        return false;
    }
    report({tr("The list has been exported to %1.").arg(QDir::toNativeSeparators(path))});
    return true;
}

QString TIntakeWindow::StatusText() const
{
    return ui_->lblStatus->text();
}

void TIntakeWindow::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TIntakeWindow::dropEvent(QDropEvent *event)
{
    QStringList paths;
    // Links that are not local files are skipped without a message; a drop of nothing else still
    // calls AddFiles, with an empty list.
    for (const QUrl &url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    event->acceptProposedAction();
    AddFiles(paths);
}

void TIntakeWindow::reload()
{
    // Taken before SetSamples, whose model reset clears the selection. Ids are kept instead of
    // rows because rows can move when samples are added or sorted.
    const QList<qint64> selected = selectedIds();
    try {
        // If Samples() throws, the model is not touched and the previous rows stay visible.
        model_->SetSamples(list_.Samples());
    } catch (const std::exception &e) {
        report({QString::fromUtf8(e.what())});
    }
    ui_->tvSamples->resizeColumnsToContents();
    for (int row = 0; row < sorted_->rowCount(); ++row)
        if (selected.contains(sorted_->index(row, 0).data(TIntakeTableModel::IdRole).toLongLong()))
            ui_->tvSamples->selectionModel()->select(sorted_->index(row, 0),
                                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void TIntakeWindow::showSelectedPage()
{
    const QModelIndex current = ui_->tvSamples->currentIndex();
    if (!current.isValid())
        return;
    // The clicked row belongs to the sorted view; without mapToSource the page of another sample
    // would be shown.
    const TIntakeRecord &record = model_->Sample(sorted_->mapToSource(current).row()).Record;
    try {
        const TFormDocument document(record.File);
        // Page counts from 1 in the record and from 0 in the document, so page 1 is image 0.
        const QImage page = document.PageImage(record.Page - 1);
        // The page is fitted to the viewport less 8 pixels, but never below 200: a viewport of 500
        // gives 492, one of 150 gives 200.
        const int width = qMax(200, ui_->saPage->viewport()->width() - 8);
        ui_->lblPage->setPixmap(QPixmap::fromImage(page.scaledToWidth(width, Qt::SmoothTransformation)));
    } catch (const std::exception &e) {
        ui_->lblPage->setText(QString::fromUtf8(e.what()));
    }
}

void TIntakeWindow::chooseFiles()
{
    const QStringList paths = QFileDialog::getOpenFileNames(
        this, tr("Add Forms"), QString(), tr("Forms and scans (*.pdf *.png *.jpg *.jpeg *.tif *.tiff)"));
    if (!paths.isEmpty())
        AddFiles(paths);
}

void TIntakeWindow::chooseFolder()
{
    const QString folder = QFileDialog::getExistingDirectory(this, tr("Watch Folder"), watch_->Folder());
    // An empty name means the dialog was cancelled, so the folder watched so far stays.
    if (folder.isEmpty())
        return;
    WatchFolder(folder);
    // Emitted only for a choice in the dialog; a direct call of WatchFolder sends no signal.
    emit FolderWatched(folder);
}

void TIntakeWindow::chooseExport()
{
    TExportFolder folder;
    const QString path = QFileDialog::getSaveFileName(this, tr("Export CSV"),
                                                      folder.Proposed(QStringLiteral("intake.csv")),
                                                      tr("CSV files (*.csv)"));
    // The folder is remembered only after the export has succeeded.
    if (!path.isEmpty() && ExportCsv(path))
        folder.Remember(path);
}

QList<qint64> TIntakeWindow::selectedIds() const
{
    QList<qint64> ids;
    if (!ui_->tvSamples->selectionModel())
        return ids;
    for (const QModelIndex &index : ui_->tvSamples->selectionModel()->selectedRows())
        ids << index.data(TIntakeTableModel::IdRole).toLongLong();
    return ids;
}

void TIntakeWindow::report(const QStringList &lines)
{
    ui_->lblStatus->setText(lines.join(u'\n'));
}

} // namespace Quorvel::Intake
