/*
 * Lets the user edit a version history as table rows, which hold the working copy while the dialog
 * is open. SetHistory turns entries into rows and History reads the cells back into new entries,
 * so the history passed in stays untouched. OK goes through Validate, which keeps the dialog open
 * on a bad row; History does no checking itself, so read it after the dialog was accepted.
 * EditProgramVersions runs this sequence and hands the result to the version check for saving.
 */
#include "tfrmversionhistoryeditor.h"

#include "messages.h"
#include "tprogramversion.h"
#include "tversioncheck.h"
#include "ui_tfrmversionhistoryeditor.h"

#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QRegularExpression>

namespace Quorvel::Update {

namespace {

// These values are the table's column indexes and also index the constructor's width list, which
// ends before ColNotes because that column stretches. A new column therefore needs a matching
// width and a place in addRow and History.
enum Column { ColVersion, ColReleaseType, ColDate, ColDownload, ColSha256, ColNotes };

const TReleaseType ReleaseTypes[] = {TReleaseType::Production, TReleaseType::Beta, TReleaseType::Alpha};

QString cellText(const QTableWidget *table, int row, int column)
{
    // A cell that was never filled has no item at all; it reads as empty text.
    const QTableWidgetItem *item = table->item(row, column);
    return item ? item->text().trimmed() : QString();
}

} // namespace

TfrmVersionHistoryEditor::TfrmVersionHistoryEditor(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmVersionHistoryEditor>())
{
    ui->setupUi(this);
    QHeaderView *header = ui->tblVersions->horizontalHeader();
    const int widths[] = {90, 110, 100, 220, 120};
    for (int column = ColVersion; column < ColNotes; ++column)
        header->resizeSection(column, widths[column]);
    header->setSectionResizeMode(ColNotes, QHeaderView::Stretch);
    ui->tblVersions->setWordWrap(false);
    connect(ui->btnAdd, &QPushButton::clicked, this, &TfrmVersionHistoryEditor::addVersion);
    connect(ui->btnEdit, &QPushButton::clicked, this, &TfrmVersionHistoryEditor::editVersion);
    connect(ui->btnRemove, &QPushButton::clicked, this, &TfrmVersionHistoryEditor::removeVersion);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &TfrmVersionHistoryEditor::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

TfrmVersionHistoryEditor::~TfrmVersionHistoryEditor() = default;

void TfrmVersionHistoryEditor::addRow(const TVersionHistoryEntry &entry)
{
    QTableWidget *table = ui->tblVersions;
    const int row = table->rowCount();
    table->insertRow(row);
    // The table takes ownership of the items and of the combo box, so removing a row also disposes
    // of them.
    table->setItem(row, ColVersion, new QTableWidgetItem(entry.versionText));
    auto *type = new QComboBox(table);
    type->setObjectName(QStringLiteral("cbReleaseType%1").arg(row));
    for (TReleaseType releaseType : ReleaseTypes)
        type->addItem(TVersionHistoryEntry::ReleaseTypeText(releaseType));
    type->setCurrentText(TVersionHistoryEntry::ReleaseTypeText(entry.releaseType));
    table->setCellWidget(row, ColReleaseType, type);
    // A missing date becomes an empty cell, which History reads back as an invalid date, so the
    // absence survives the round trip.
    table->setItem(row, ColDate, new QTableWidgetItem(entry.date.isValid() ? entry.date.toString(Qt::ISODate)
                                                                           : QString()));
    table->setItem(row, ColDownload, new QTableWidgetItem(entry.download));
    table->setItem(row, ColSha256, new QTableWidgetItem(entry.sha256));
    table->setItem(row, ColNotes, new QTableWidgetItem(entry.notes));
}

void TfrmVersionHistoryEditor::SetHistory(const TVersionHistory &history)
{
    ui->tblVersions->setRowCount(0);
    for (const TVersionHistoryEntry &entry : history.Entries())
        addRow(entry);
}

TVersionHistory TfrmVersionHistoryEditor::History() const
{
    TVersionHistory history;
    const QTableWidget *table = ui->tblVersions;
    for (int row = 0; row < table->rowCount(); ++row) {
        TVersionHistoryEntry entry;
        entry.versionText = cellText(table, row, ColVersion);
        // The release type lives in a cell widget, not in an item, so cellText cannot read it.
        if (const auto *type = qobject_cast<const QComboBox *>(table->cellWidget(row, ColReleaseType)))
            entry.releaseType = TVersionHistoryEntry::ReleaseTypeFromText(type->currentText());
        // Empty or malformed text gives an invalid QDate. Validate lets only the empty case
        // through.
        entry.date = QDate::fromString(cellText(table, row, ColDate), Qt::ISODate);
        entry.download = cellText(table, row, ColDownload);
        // Validate accepts either letter case; the entry gets the lower-case form.
        entry.sha256 = cellText(table, row, ColSha256).toLower();
        // Notes bypass cellText so that their leading and trailing white space is kept.
        const QTableWidgetItem *notes = table->item(row, ColNotes);
        entry.notes = notes ? notes->text() : QString();
        history.Entries().append(entry);
    }
    return history;
}

QString TfrmVersionHistoryEditor::Validate()
{
    // Both patterns are anchored, so extra text around a match is refused; static keeps them
    // compiled between calls.
    static const QRegularExpression fourNumbers(QStringLiteral("^\\d+\\.\\d+\\.\\d+\\.\\d+$"));
    static const QRegularExpression sha256(QStringLiteral("^[0-9a-fA-F]{64}$"));
    QTableWidget *table = ui->tblVersions;
    for (int row = 0; row < table->rowCount(); ++row) {
        const QString version = cellText(table, row, ColVersion);
        QString problem;
        int column = ColVersion;
        // The chain reports one problem per row, the version first. A version is required, so an
        // empty cell fails here just as 4.0.1 does, while an empty date or checksum is accepted. A
        // table without rows passes.
        if (!fourNumbers.match(version).hasMatch()) {
            problem = QStringLiteral("The version must be four numbers joined by dots, e.g. 4.0.0.1.");
        } else if (const QString date = cellText(table, row, ColDate);
                   !date.isEmpty() && !QDate::fromString(date, Qt::ISODate).isValid()) {
            problem = QStringLiteral("The date must be written as year-month-day, e.g. 2026-12-13.");
            column = ColDate;
        } else if (const QString digest = cellText(table, row, ColSha256);
                   !digest.isEmpty() && !sha256.match(digest).hasMatch()) {
            problem = QStringLiteral("The SHA-256 checksum must be 64 hexadecimal digits.");
            column = ColSha256;
        }
        if (!problem.isEmpty()) {
            // Selecting the cell shows the user where to correct. Rows count from zero inside the
            // table, so index 2 is reported as row 3.
            table->setCurrentCell(row, column);
            return QStringLiteral("Row %1: %2").arg(row + 1).arg(problem);
        }
    }
    return QString();
}

void TfrmVersionHistoryEditor::accept()
{
    // Returning without calling the base class leaves the dialog open with the user's edits
    // intact.
    const QString problem = Validate();
    if (!problem.isEmpty()) {
        Messages::Show(QStringLiteral("Error"), problem, MessageKind::Error);
        return;
    }
    QDialog::accept();
}

void TfrmVersionHistoryEditor::addVersion()
{
    TVersionHistoryEntry entry;
    entry.date = QDate::currentDate();
    addRow(entry);
    // addRow appends, so the new row is the last one; its version cell is opened for typing
    // straight away.
    const int row = ui->tblVersions->rowCount() - 1;
    ui->tblVersions->setCurrentCell(row, ColVersion);
    ui->tblVersions->editItem(ui->tblVersions->item(row, ColVersion));
}

void TfrmVersionHistoryEditor::editVersion()
{
    QTableWidget *table = ui->tblVersions;
    const int row = table->currentRow();
    if (row < 0)
        return;
    int column = table->currentColumn();
    // The release type column has no item to edit, so the version cell is opened instead. addRow
    // gives the other columns an item.
    if (column < 0 || column == ColReleaseType)
        column = ColVersion;
    table->editItem(table->item(row, column));
}

void TfrmVersionHistoryEditor::removeVersion()
{
    // The current row is -1 when nothing is selected, and then nothing is removed.
    const int row = ui->tblVersions->currentRow();
    if (row >= 0)
        ui->tblVersions->removeRow(row);
}

bool TfrmVersionHistoryEditor::EditProgramVersions(TVersionCheck &check, QWidget *parent)
{
    TfrmVersionHistoryEditor editor(parent);
    editor.SetHistory(check.RemoteHistory());
    if (editor.exec() != QDialog::Accepted)
        return false;
    QString error;
    const QString path = check.SaveEditedHistory(editor.History(), &error);
    // An empty path is the sign of failure, and the reason is in error. The user is told here, so
    // the caller cannot tell a failed save from a cancelled dialog by the return value alone.
    if (path.isEmpty()) {
        Messages::Show(QStringLiteral("Error"), QStringLiteral("The version history was not saved: %1").arg(error),
                       MessageKind::Error);
        return false;
    }
    Messages::Show(QStringLiteral("Edit Program Versions"),
                   QStringLiteral("The version history was saved as\n%1\n\nPublish it as \"%2\" on the update share "
                                  "and in the web folder.")
                       .arg(path, TVersionCheck::RemoteVersionFileName),
                   MessageKind::Information);
    return true;
}

} // namespace Quorvel::Update
