/*
 * Runs the member editor window: it loads the groups, the member list and the usage counters on
 * show, and turns clicks into new queries or posted rows. The members live in members_, which
 * reads and writes through data_; the grid, its delegate and the navigator only act on that model.
 * At most one row is in edit state, so each handler that reloads the list, opens the new-coworker
 * window or closes this one calls PostPending() first and stops when it returns false. Database
 * errors end in a message box. A reload goes through showMembers(), which also picks the current
 * row afterwards.
 */
#include "tfrmdbedit.h"

#include "messages.h"
#include "nameidtakenerror.h"
#include "pendingstop.h"
#include "tdbnavigator.h"
#include "tfrmcoworker.h"
#include "tmembergriddelegate.h"
#include "tnameid.h"
#include "tquery.h"
#include "ui_tfrmdbedit.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QShowEvent>
#include <QTimer>

// The icon lives in this static library; it is registered before first use.
// Q_INIT_RESOURCE must be used outside a namespace.
static void initAdminResources()
{
    Q_INIT_RESOURCE(admin);
}

namespace Quorvel::Admin {

using Db::DatabaseError;
using Quorvel::Messages;
using Quorvel::MessageKind;
using SortOrder = Quorvel::Admin::TMemberTable::SortOrder;

namespace {

// The order here is the row order of the counter table, and the texts are both the row captions
// and the keys compared with the VARIABLE column.
const QStringList CounterRows{QStringLiteral("MS_Count"), QStringLiteral("CHN_Count"), QStringLiteral("XPS_Count")};

} // namespace

// members_ keeps working on data_, so data_ has to stay declared before it in the class: it is
// then built first and destroyed last.
TfrmDBEdit::TfrmDBEdit(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmDBEdit>()), members_(data_)
{
    initAdminResources();
    ui->setupUi(this);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);

    QTableView *grid = ui->JvDBGrid1;
    // The model is set before the connections below, because setModel() gives the grid a new
    // selection model and connections to an earlier one would be lost.
    grid->setModel(&members_);
    delegate_ = new TMemberGridDelegate(grid);
    delegate_->GroupEditorEnter = [this] { return JvDBComboBox1Enter(); };
    delegate_->GroupEditorExit = [this] { JvDBComboBox1Exit(); };
    // Closing a cell editor does not end the edit state while its row still has an unposted
    // buffer, so both conditions are joined. Otherwise the navigator would drop its editing state
    // too early.
    delegate_->EditorOpenChanged = [this](bool open) { ui->JvDBNavigator1->SetEditing(open || members_.IsEditing()); };
    grid->setItemDelegate(delegate_);
    grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                          | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    QHeaderView *header = grid->horizontalHeader();
    header->setSectionsClickable(true);
    header->setSectionsMovable(true);
    header->setSortIndicatorShown(true);
    // Section -1 shows no arrow until a list has been sorted; setSortIndicator() sets the real
    // one.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    header->setHighlightSections(false);
    grid->verticalHeader()->setDefaultSectionSize(qMax(17, fontMetrics().height() + 4));
    // Leaves room for the pencil that the model returns as the header of the row in edit state.
    grid->verticalHeader()->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("\u270E")) + 8);
    connect(header, &QHeaderView::sectionClicked, this, [this](int column) { JvDBGrid1TitleClick(column); });
    // Leaving a row posts it here, once; the view's own submit on every row
    // change would post again when the grid returns to a row that failed.
    disconnect(grid->selectionModel(), SIGNAL(currentRowChanged(QModelIndex,QModelIndex)), &members_, SLOT(submit()));
    connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { currentRowChanged(current); });
    // Enter posts the row.
    connect(grid, &QAbstractItemView::activated, this, [this] { PostPending(); });
    // PostFailed comes from the model's submit(), which the view calls when an editor closes with
    // Enter. The flag lives until the next turn of the event loop, so that a row change caused by
    // the same key press does not post again and show the message twice.
    connect(&members_, &TMemberTable::PostFailed, this, [this](const QString &message) {
        postJustFailed_ = true;
        QTimer::singleShot(0, this, [this] { postJustFailed_ = false; });
        showError(message);
    });
    connect(&members_, &TMemberTable::EditingChanged, ui->JvDBNavigator1, &TDBNavigator::SetEditing);
    // The ID list depends on which rows exist, so it is refilled after a reload and after an
    // appended member. A changed cell alone does not refill it.
    connect(&members_, &QAbstractItemModel::modelReset, this, [this] { fillIDCodes(); });
    connect(&members_, &QAbstractItemModel::rowsInserted, this, [this] { fillIDCodes(); });

    connect(ui->btnAllGroups, &QPushButton::clicked, this, [this] { btnAllGroupsClick(); });
    connect(ui->cbGroupSelect, &TGroupLookupCombo::GroupChanged, this, [this] { cbGroupSelectChange(); });
    connect(ui->btnNewCoworker, &QToolButton::clicked, this, [this] { btnNewCoworkerClick(); });
    connect(ui->JvDBNavigator1, &TDBNavigator::Clicked, this,
            [this](TDBNavigator::Button button) { navigate(int(button)); });
    ui->btnNewCoworker->setIcon(QIcon(QStringLiteral(":/admin/newcoworker.svg")));

    ui->tblCounters->setColumnCount(4);
    ui->tblCounters->setHorizontalHeaderLabels(
        {QStringLiteral("Counter"), QStringLiteral("This Year"), QStringLiteral("Last Count"), QStringLiteral("Previous Year")});
    ui->tblCounters->verticalHeader()->hide();
    ui->tblCounters->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
}

TfrmDBEdit::~TfrmDBEdit()
{
    // The grid and its delegate outlive the members they call back.
    delegate_->GroupEditorEnter = nullptr;
    delegate_->GroupEditorExit = nullptr;
    delegate_->EditorOpenChanged = nullptr;
    ui->JvDBGrid1->setModel(nullptr);
}

QTableView *TfrmDBEdit::Grid() const
{
    return ui->JvDBGrid1;
}

void TfrmDBEdit::SetCoworkerDialog(TfrmCoworker *dialog)
{
    coworker_ = dialog;
}

// An empty server leaves the label as it is; if the label is still blank then, FormShow() fills it
// from the connection itself.
void TfrmDBEdit::OpenEditorConnection(const QString &server, const QString &database)
{
    data_.OpenEditorConnection(server, database);
    if (!server.isEmpty())
        ui->lblConnection->setText(QStringLiteral("%1:%2").arg(data_.ServerName(), data_.DatabaseName()));
}

void TfrmDBEdit::showError(const QString &text)
{
    Messages::Show(QStringLiteral("Quorvel"), text, MessageKind::Error);
}

void TfrmDBEdit::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimized window is
    // restored. Reloading then would reset the filter and the sort order.
    if (event->spontaneous())
        return;
    try {
        FormShow();
    } catch (const DatabaseError &error) {
        showError(error.Text());
    }
    // Runs after the load, also after a failed one, because the first column is sized by its
    // contents.
    fitColumns();
}

void TfrmDBEdit::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    fitColumns();
}

// The groups are loaded before the members, so that the grid can tell unknown group codes when it
// first paints. An error of the connection, the groups or the counters leaves this method and is
// shown by showEvent(); an error of the member query is already shown by showMembers(), and the
// counters are still loaded after it.
void TfrmDBEdit::FormShow()
{
    // The counters close the connection after every count; the editor
    // opens it again (on the server last applied, else the configured one).
    data_.OpenConnection();
    if (ui->lblConnection->text().isEmpty())
        ui->lblConnection->setText(data_.FDConnection1().Server().isEmpty()
                                       ? data_.FDConnection1().DatabaseName()
                                       : QStringLiteral("%1:%2").arg(data_.FDConnection1().Server(),
                                                                     data_.FDConnection1().DatabaseName()));
    // Runs the group query with the SQL it holds at the moment, which refills the selector and the
    // set of known codes.
    setGroupQuery(data_.FDQuery2().SQL());
    btnAllGroupsClick();
    loadCounters();
}

// Keeps three things in step: the query, the selector's list and the codes the model accepts
// without painting them red. If Open() throws, the selector and the known codes stay as they were.
void TfrmDBEdit::setGroupQuery(const QStringList &sql)
{
    Db::TQuery &groups = data_.FDQuery2();
    groups.SetSQL(sql);
    groups.Open();
    ui->cbGroupSelect->Load(groups);
    const QStringList codes = ui->cbGroupSelect->Codes();
    members_.SetKnownGroups(QSet<QString>(codes.cbegin(), codes.cend()));
}

void TfrmDBEdit::setSortIndicator(int column, SortOrder order)
{
    gridSortColumn_ = column;
    gridSortOrder_ = order;
    ui->JvDBGrid1->horizontalHeader()->setSortIndicator(
        order == SortOrder::None ? -1 : column, order == SortOrder::Descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

// Runs a reload given by the caller with the grid disabled, so that no input reaches rows that are
// being replaced. The guard enables the grid again on every way out, also for an exception that is
// not caught here. Afterwards the first row becomes current; an empty list leaves no current row.
void TfrmDBEdit::showMembers(const std::function<void()> &select)
{
    QTableView *grid = ui->JvDBGrid1;
    grid->setEnabled(false);
    const auto enable = qScopeGuard([grid] { grid->setEnabled(true); });
    try {
        select();
    } catch (const DatabaseError &error) {
        showError(error.Text());
    }
    if (members_.rowCount() > 0)
        grid->setCurrentIndex(members_.index(0, grid->currentIndex().isValid() ? grid->currentIndex().column() : 0));
}

// Resets filter and sort order together. When the pending row cannot be posted nothing changes, so
// the selector and header still describe the list on screen.
void TfrmDBEdit::btnAllGroupsClick()
{
    if (!PostPending())
        return;
    // The list is sorted by surname; the header and the selector say so.
    sortField_ = QStringLiteral("SURNAME");
    setSortIndicator(TMemberTable::ColumnOf(sortField_), SortOrder::Ascending);
    // Clearing this way sends no GroupChanged, so cbGroupSelectChange() does not start a second
    // query.
    ui->cbGroupSelect->ClearSelection();
    showMembers([this] { members_.ShowAll(); });
}

void TfrmDBEdit::cbGroupSelectChange()
{
    if (!PostPending())
        return;
    const QString group = ui->cbGroupSelect->CurrentGroup();
    // The sort order survives a change of group; without a sorted column the order is None, and
    // the SQL gets no direction.
    const SortOrder order = gridSortColumn_ >= 0 ? gridSortOrder_ : SortOrder::None;
    showMembers([&] { members_.Show(group, sortField_, order); });
}

// Sorts within the group chosen in the selector. Clicks on a column outside the model's list are
// ignored.
void TfrmDBEdit::JvDBGrid1TitleClick(int column)
{
    if (column < 0 || column >= TMemberTable::GridColumns().size())
        return;
    if (!PostPending()) {
        // The header has already moved its arrow by the time the click arrives, so a refused post
        // must put the old one back.
        setSortIndicator(gridSortColumn_, gridSortOrder_);
        return;
    }
    const QString field = TMemberTable::GridColumns().at(column).Field;
    // Only a repeated click on an ascending column turns the order. With SURNAME (column 4)
    // ascending, a click on EMAIL (column 5) sorts it ascending, the next click descending, a
    // third ascending again.
    const SortOrder order = column == gridSortColumn_ && gridSortOrder_ == SortOrder::Ascending ? SortOrder::Descending
                                                                                                : SortOrder::Ascending;
    setSortIndicator(column, order);
    sortField_ = field;
    const QString group = ui->cbGroupSelect->CurrentGroup();
    showMembers([&] { members_.Show(group, field, order); });
}

// Called by the delegate while it builds the group editor. If the query fails, the error is shown
// and the codes loaded before are offered.
QStringList TfrmDBEdit::JvDBComboBox1Enter()
{
    // All groups, also the inactive ones, by code; the selector above shows
    // the same list.
    try {
        setGroupQuery({QStringLiteral("select *"), QStringLiteral("from \"GROUPS\""), QStringLiteral("order by \"GROUP\"")});
    } catch (const DatabaseError &error) {
        showError(error.Text());
    }
    return ui->cbGroupSelect->Codes();
}

// Counterpart of JvDBComboBox1Enter(), called when the group editor is destroyed: the list goes
// back to the order by full name, and the keyboard focus returns to the grid.
void TfrmDBEdit::JvDBComboBox1Exit()
{
    try {
        setGroupQuery({QStringLiteral("select *"), QStringLiteral("from \"GROUPS\""), QStringLiteral("order by \"FULLTEXT\"")});
    } catch (const DatabaseError &error) {
        showError(error.Text());
    }
    ui->JvDBGrid1->setFocus();
}

// Sets the ID of the current row in upper case and posts it at once. It calls SetField() directly,
// because setData() refuses the read-only KURZ column. The result is false for a refused text, for
// no current row, while another row is in edit state, and when the post fails.
bool TfrmDBEdit::JvDBMaskEdit1AcceptNewValue(const QString &value)
{
    if (!TNameID::EditorAccepts(value)) {
        Messages::Show(QStringLiteral("Error"), QString::fromLatin1(TNameID::EditorRefusal), MessageKind::Error);
        return false;
    }
    const int row = ui->JvDBGrid1->currentIndex().row();
    if (!members_.SetField(row, QStringLiteral("KURZ"), value.toUpper()))
        return false;
    return PostPending();
}

// Speaks for the delegate: the view answers commitData by writing the editor's text to the model
// and closeEditor by removing the editor. The commit has to come first, as the text is gone with
// the editor. Hidden children are skipped, among them editors that are closed but not yet deleted.
void TfrmDBEdit::closeCellEditor(bool keepText)
{
    // The grid's cell editors are the visible children of its viewport.
    const QList<QWidget *> editors = ui->JvDBGrid1->viewport()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *editor : editors) {
        if (!editor->isVisible())
            continue;
        if (keepText)
            emit delegate_->commitData(editor);
        emit delegate_->closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

bool TfrmDBEdit::PostPending()
{
    // Must precede the IsEditing() test: a text still in an open cell editor may be the row's
    // first change, and only handing it over creates the edit state.
    closeCellEditor(true);
    if (!members_.IsEditing())
        return true;
    try {
        members_.Post();
        return true;
    } catch (const DatabaseError &error) {
        showError(error.Text());
        return false;
    }
}

// Posts the edited row when the selection leaves it; moves within that row do nothing. With row 3
// in edit state and a click on row 5, a successful post leaves the selection on 5, while a failed
// one brings it back to 3.
void TfrmDBEdit::currentRowChanged(const QModelIndex &current)
{
    const bool alreadyReported = postJustFailed_;
    if (!members_.IsEditing() || !current.isValid() || current.row() == members_.EditingRow())
        return;
    if (!alreadyReported && PostPending())
        return;
    // The row could not be posted: back to it, with its edits.
    const int row = members_.EditingRow();
    // The return waits for the event loop, so that the selection change being reported can finish
    // first. By then the row may have been posted or cancelled, hence the second test.
    QTimer::singleShot(0, this, [this, row, column = current.column()] {
        if (members_.IsEditing() && members_.EditingRow() == row)
            ui->JvDBGrid1->setCurrentIndex(members_.index(row, column));
    });
}

void TfrmDBEdit::btnNewCoworkerClick()
{
    // coworker_ is a guarded pointer: it is null when no dialog was set or when it has been
    // destroyed, and the button then does nothing.
    if (!PostPending() || !coworker_)
        return;
    coworker_->ServerName = data_.ServerName();
    coworker_->DatabaseName = data_.DatabaseName();
    const int result = coworker_->exec();
    // Stands directly behind the modal loop, so that an exception from here leaves before a member
    // is appended.
    Quorvel::PendingStop::RethrowIfSet();
    if (result != QDialog::Accepted)
        return;
    try {
        members_.Append(coworker_->NewCoworker());
    } catch (const NameIDTakenError &) {
        Messages::Show(QStringLiteral("Error"), QString::fromLatin1(NameIDTakenError::Message), MessageKind::Error);
        return;
    } catch (const DatabaseError &error) {
        showError(error.Text());
        return;
    }
    // Append() puts the new member at the end of the list, whatever the sort order, so the last
    // row is the one to show.
    const QModelIndex added = members_.index(members_.rowCount() - 1, TMemberTable::ColumnOf(QStringLiteral("SURNAME")));
    ui->JvDBGrid1->setCurrentIndex(added);
    ui->JvDBGrid1->scrollTo(added);
}

bool TfrmDBEdit::FormClose()
{
    // Rows are committed as they are posted; what is still being edited is
    // posted now.
    return PostPending();
}

// Both accept() and reject() end here, and closing the window leads to reject(), so a failed post
// keeps the window open in each case.
void TfrmDBEdit::done(int result)
{
    if (!FormClose())
        return;
    QDialog::done(result);
}

void TfrmDBEdit::navigate(int button)
{
    QTableView *grid = ui->JvDBGrid1;
    const int rows = members_.rowCount();
    const int column = grid->currentIndex().isValid() ? grid->currentIndex().column() : 0;
    // Clamps the target to the list: with 10 rows, Next on row 9 asks for 10 and stays on 9.
    // Without a current row its number is -1, so Prior asks for -2 and Next for 0, and both reach
    // row 0.
    auto go = [&](int row) {
        if (rows > 0)
            grid->setCurrentIndex(members_.index(qBound(0, row, rows - 1), column));
    };
    switch (TDBNavigator::Button(button)) {
    case TDBNavigator::Button::First: go(0); break;
    case TDBNavigator::Button::Prior: go(grid->currentIndex().row() - 1); break;
    case TDBNavigator::Button::Next: go(grid->currentIndex().row() + 1); break;
    case TDBNavigator::Button::Last: go(rows - 1); break;
    case TDBNavigator::Button::Edit:
        if (grid->currentIndex().isValid())
            grid->edit(grid->currentIndex());
        break;
    case TDBNavigator::Button::Post: PostPending(); break;
    case TDBNavigator::Button::Cancel:
        // The editor is closed first and without a commit; otherwise its text could start a new
        // edit after the row was cancelled.
        closeCellEditor(false);
        members_.Cancel();
        break;
    case TDBNavigator::Button::Refresh:
        // A reload drops the edit buffer, so it may run only after a successful post.
        if (PostPending()) {
            showMembers([this] { members_.Refresh(); });
            try {
                loadCounters();
            } catch (const DatabaseError &error) {
                showError(error.Text());
            }
        }
        break;
    }
}

// Fills the counter table and the validity label from one pass over the query, which is closed
// again at the end. Names are compared without regard to case, and variables other than these are
// passed over.
void TfrmDBEdit::loadCounters()
{
    Db::TQuery &sysvar = data_.FDQuerySysVar();
    sysvar.Open();
    QTableWidget *table = ui->tblCounters;
    table->setRowCount(int(CounterRows.size()));
    // Each cell gets an item, blank except for the caption, so that item() below is never null and
    // a counter missing in the database shows empty cells.
    for (int row = 0; row < CounterRows.size(); ++row)
        for (int column = 0; column < 4; ++column)
            table->setItem(row, column, new QTableWidgetItem(column == 0 ? CounterRows.at(row) : QString()));
    QString validity;
    for (bool more = sysvar.First(); more; more = sysvar.Next()) {
        const QString name = sysvar.AsString(QStringLiteral("VARIABLE"));
        if (name.compare(u"LastValidCheck", Qt::CaseInsensitive) == 0) {
            validity = sysvar.AsString(QStringLiteral("DATEVALUE"));
            continue;
        }
        for (int row = 0; row < CounterRows.size(); ++row) {
            // The first row of a name wins, as when the counters look it up.
            if (name.compare(CounterRows.at(row), Qt::CaseInsensitive) != 0 || !table->item(row, 2)->text().isEmpty())
                continue;
            table->item(row, 1)->setText(sysvar.AsString(QStringLiteral("VALUE")));
            table->item(row, 2)->setText(sysvar.AsString(QStringLiteral("DATEVALUE")));
            table->item(row, 3)->setText(sysvar.AsString(QStringLiteral("OLDVALUE")));
        }
    }
    sysvar.Close();
    ui->lblValidity->setText(QStringLiteral("Last validity check: %1").arg(validity.isEmpty() ? QStringLiteral("none") : validity));
    table->resizeRowsToContents();
    // The table is fixed to the size of its contents, header, rows and both frame edges, so it
    // needs no scroll bars.
    int height = table->horizontalHeader()->height() + 2 * table->frameWidth();
    for (int row = 0; row < table->rowCount(); ++row)
        height += table->rowHeight(row);
    table->setFixedHeight(height);
    int width = 2 * table->frameWidth();
    for (int column = 0; column < table->columnCount(); ++column)
        width += table->columnWidth(column);
    table->setFixedWidth(width);
}

void TfrmDBEdit::fillIDCodes()
{
    const QString current = ui->cbIDCode->currentText();
    ui->cbIDCode->clear();
    ui->cbIDCode->addItems(members_.NameIDs());
    // findText() returns -1 when the former code is no longer listed, which selects nothing.
    ui->cbIDCode->setCurrentIndex(ui->cbIDCode->findText(current));
}

void TfrmDBEdit::fitColumns()
{
    // The columns keep their proportions and fill the grid's width.
    QTableView *grid = ui->JvDBGrid1;
    const QList<TMemberTable::Column> &columns = TMemberTable::GridColumns();
    // The first column has a stated width of 0 and is fitted to its contents; only the others
    // share what is left.
    grid->resizeColumnToContents(0);
    int fixed = grid->columnWidth(0);
    int proportional = 0;
    for (int i = 1; i < columns.size(); ++i)
        proportional += columns.at(i).Width;
    const int available = grid->viewport()->width() - fixed;
    // The stated widths add up to 624. With 1248 pixels available the scale is 2 and GROUP gets
    // 130; with 500 the scale stays 1 and the grid has to scroll.
    const double scale = qMax(1.0, double(available) / proportional);
    int used = 0;
    for (int i = 1; i < columns.size(); ++i) {
        // Cutting to whole pixels loses a few, which the last column takes up. With 1000 available
        // the six before it use 914, so it gets 86 instead of 83.
        const int width = i + 1 == columns.size() ? qMax(int(columns.at(i).Width * scale), available - used)
                                                  : int(columns.at(i).Width * scale);
        grid->setColumnWidth(i, width);
        used += width;
    }
}

} // namespace Quorvel::Admin
