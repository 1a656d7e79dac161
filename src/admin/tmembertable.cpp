/*
 * Holds the listed members in memory as a table model and writes changes back to the database.
 * open() replaces all rows from one query; ShowAll(), Show() and Refresh() only prepare its SQL.
 * The first changed field copies its row into buffer_, further changes go there, and Post() writes
 * the buffer or Cancel() drops it, so a single row can be in edit state. Append() inserts a member
 * in a transaction of its own and then adds it to the rows. Failures are thrown as exceptions,
 * except in submit(), which reports them by signal.
 */
#include "tmembertable.h"

#include "databaseerror.h"
#include "nameidtakenerror.h"
#include "tdbeditdata.h"
#include "tquery.h"

#include <QBrush>
#include <QDateTime>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>

namespace Quorvel::Admin {

namespace {

const QString Members = QStringLiteral("\"ACTUALMEMBERS\"");

// Locked members are left out here, and so from each list. The condition is already a WHERE
// clause, so callers add further ones with AND.
QStringList baseSelect()
{
    return {QStringLiteral("select *"), QStringLiteral("from \"ACTUALMEMBERS\""), QStringLiteral("where \"LOCKED\" = 0")};
}

// One statement on the editor's connection, with the first value of its
// result when it has one. Bounded like every wait on the server.
QVariant run(Db::TConnection &connection, const QString &sql, const QVariantList &values = {})
{
    // Lives until the function returns, so preparing, executing and fetching the first row all
    // fall under the same limit.
    const Db::TWaitWatchdog::Watch watch = connection.Bound();
    QSqlQuery query(connection.Database());
    // A timeout or a lost link is reported as a silent server; otherwise the driver's own error is
    // passed on.
    auto fail = [&] {
        if (watch.Expired() || connection.LinkLost())
            return connection.SilentServerError(connection.StatementTimeout());
        return Db::DatabaseError::FromSqlError(QString(), query.lastError());
    };
    if (!query.prepare(sql))
        throw fail();
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec())
        throw fail();
    if (!query.isSelect())
        return QVariant();
    // No row can mean an empty result or a failed fetch. Only the first may return an empty value.
    if (!query.next()) {
        if (query.lastError().isValid() || watch.Expired())
            throw fail();
        return QVariant();
    }
    return query.value(0);
}

// GROUP is an SQL keyword, so a statement with the bare name would not parse.
QString quoted(const QString &field)
{
    return u'"' + field + u'"';
}

// SQLCODE -803: a unique index refused a second equal value.
bool isDuplicate(const Db::DatabaseError &error)
{
    return error.NativeCode() == u"-803";
}

} // namespace

// The position in this list is the column number of the model, so the order matters to ColumnOf(),
// the header and the delegate. KURZ is read-only in the grid and has width 0, since the window
// fits it to its contents.
const QList<TMemberTable::Column> &TMemberTable::GridColumns()
{
    static const QList<Column> columns{
        {QStringLiteral("KURZ"), QStringLiteral("ID Code"), 0, 3, true},
        {QStringLiteral("GROUP"), QStringLiteral("Group"), 65, 3, false},
        {QStringLiteral("TITLE"), QStringLiteral("Title"), 31, 30, false},
        {QStringLiteral("NAME"), QStringLiteral("Given Name"), 109, 30, false},
        {QStringLiteral("SURNAME"), QStringLiteral("Surname"), 109, 30, false},
        {QStringLiteral("EMAIL"), QStringLiteral("E-Mail"), 183, 100, false},
        {QStringLiteral("PHONE"), QStringLiteral("Phone"), 75, 30, false},
        {QStringLiteral("MSDATE"), QStringLiteral("Last Date"), 52, 8, false},
    };
    return columns;
}

int TMemberTable::ColumnOf(const QString &field)
{
    const QList<Column> &columns = GridColumns();
    for (int i = 0; i < columns.size(); ++i)
        if (columns.at(i).Field == field)
            return i;
    return -1;
}

TMemberTable::TMemberTable(Db::TDBEditData &data, QObject *parent) : QAbstractTableModel(parent), data_(data) {}

// Throws away an edit in progress, so callers post or cancel first. On failure the model reset is
// still completed before the exception goes on; without that the views would stay stuck in it. The
// old rows are gone by then, and rows read before the error remain.
void TMemberTable::open(const QStringList &sql, const QVariantMap &parameters)
{
    Db::TQuery &query = data_.FDQuery1();
    query.SetSQL(sql, parameters);
    beginResetModel();
    rows_.clear();
    buffer_.reset();
    editRow_ = -1;
    try {
        query.Open();
        // The field layout is taken even when no rows follow, so that Append() also works on an
        // empty list.
        layout_ = query.Record();
        for (bool more = query.First(); more; more = query.Next())
            rows_ << query.Record();
    } catch (...) {
        endResetModel();
        emit EditingChanged(false);
        throw;
    }
    endResetModel();
    emit EditingChanged(false);
}

void TMemberTable::ShowAll()
{
    open(baseSelect() << QStringLiteral("order by SURNAME"), {});
}

// Composes the filtered and sorted query. Group AB sorted by EMAIL descending adds AND "GROUP" =
// CAST(:grp AS VARCHAR(10)) and order by "EMAIL" DESC, with AB bound to grp. An empty group or
// sort field leaves out its part, and order None leaves the direction to SQL, which sorts
// ascending.
void TMemberTable::Show(const QString &group, const QString &sortField, SortOrder order)
{
    QStringList sql = baseSelect();
    QVariantMap parameters;
    if (!group.isEmpty()) {
        sql << QStringLiteral("AND \"GROUP\" = CAST(:grp AS VARCHAR(10))");
        parameters.insert(QStringLiteral("grp"), group);
    }
    if (!sortField.isEmpty()) {
        // The field goes into the SQL text, so it must be one of the grid's.
        if (ColumnOf(sortField) < 0)
            throw Db::DatabaseError(QStringLiteral("Unknown sort field for the member list: %1").arg(sortField));
        const QString direction = order == SortOrder::Descending ? QStringLiteral("DESC")
                                  : order == SortOrder::Ascending ? QStringLiteral("ASC")
                                                                  : QString();
        sql << QStringLiteral("order by %1 %2").arg(quoted(sortField), direction);
    }
    open(sql, parameters);
}

// Repeats the last statement with its parameters, so filter and sort order stay.
void TMemberTable::Refresh()
{
    Db::TQuery &query = data_.FDQuery1();
    open(query.SQL(), query.Parameters());
}

QVariant TMemberTable::Value(int row, const QString &field) const
{
    if (row < 0 || row >= rows_.size())
        return QVariant();
    // The row in edit state is read from the buffer, so the grid shows changes that are not posted
    // yet.
    const QSqlRecord &record = row == editRow_ && buffer_ ? *buffer_ : rows_.at(row);
    return record.value(field);
}

QString TMemberTable::Text(int row, const QString &field) const
{
    return Db::TQuery::ValueText(Value(row, field));
}

int TMemberTable::RowOfID(int id) const
{
    for (int row = 0; row < rows_.size(); ++row)
        if (rows_.at(row).value(QStringLiteral("ID")).toInt() == id)
            return row;
    return -1;
}

QStringList TMemberTable::NameIDs() const
{
    QStringList ids;
    for (int row = 0; row < rows_.size(); ++row)
        ids << Text(row, QStringLiteral("KURZ"));
    return ids;
}

// Each involved row header is repainted for the pencil, but EditingChanged is sent only when
// editing starts or ends: from -1 to 3 it reports true, from 3 to -1 false.
void TMemberTable::setEditRow(int row)
{
    const int previous = editRow_;
    editRow_ = row;
    if (previous >= 0)
        emit headerDataChanged(Qt::Vertical, previous, previous);
    if (row >= 0)
        emit headerDataChanged(Qt::Vertical, row, row);
    if ((previous >= 0) != (row >= 0))
        emit EditingChanged(row >= 0);
}

// Changes one field in the buffer and starts the edit state when needed. It refuses an invalid
// row, an unknown field, and any row other than the one in edit state. It does not look at
// ReadOnly; that test is in setData().
bool TMemberTable::SetField(int row, const QString &field, const QVariant &value)
{
    if (row < 0 || row >= rows_.size() || (editRow_ >= 0 && editRow_ != row))
        return false;
    if (!rows_.at(row).contains(field))
        return false;
    if (editRow_ < 0) {
        // Compared as text, because editors hand over strings while the record may hold numbers or
        // dates. The test applies only before an edit starts: typing the old value back later does
        // not end the edit state.
        if (Db::TQuery::ValueText(rows_.at(row).value(field)) == value.toString())
            return true; // nothing changed: no edit state
        buffer_ = rows_.at(row);
        setEditRow(row);
    }
    buffer_->setValue(field, value);
    const int column = ColumnOf(field);
    if (column >= 0)
        emit dataChanged(index(row, column), index(row, column));
    return true;
}

// Gives 1 when the numbers lie at least 30000 apart, the e-mail is empty or the member is locked.
// With todayNumber 20240615, the date 20210615 differs by exactly 30000 and gives 1, while
// 20210616 differs by 29999 and gives 0. An empty date counts as 0. A date that is not a whole
// number throws, which stops the post.
int TMemberTable::OldValue(const QString &msDate, const QString &email, int locked, qint32 todayNumber)
{
    qint64 last = 0;
    const QString text = msDate.trimmed();
    if (!text.isEmpty()) {
        bool ok = false;
        last = text.toLongLong(&ok);
        if (!ok)
            throw Db::DatabaseError(QStringLiteral("'%1' is not a valid integer value (field MSDATE)").arg(msDate));
    }
    return (qint64(todayNumber) - last >= 30000 || email.isEmpty() || locked != 0) ? 1 : 0;
}

void TMemberTable::applyBeforePost(QSqlRecord &record) const
{
    const int oldValue = OldValue(Db::TQuery::ValueText(record.value(QStringLiteral("MSDATE"))),
                                  Db::TQuery::ValueText(record.value(QStringLiteral("EMAIL"))),
                                  record.value(QStringLiteral("LOCKED")).toInt(), data_.TodayNumber());
    record.setValue(QStringLiteral("OLDVALUE"), oldValue);
}

// Writes the row in edit state; without one it does nothing. The buffer is cleared only after the
// transaction has returned, so an exception leaves the row in edit state with its changes.
void TMemberTable::Post()
{
    if (editRow_ < 0 || !buffer_)
        return;
    // OLDVALUE is computed in a copy, so a failed post does not alter the buffer.
    QSqlRecord record = *buffer_;
    applyBeforePost(record);
    // Every field is written, not only the changed ones.
    QStringList assignments;
    QVariantList values;
    // ID is the key and is not assigned; its value is bound last, for the mark in the WHERE
    // clause. The fields ID, KURZ and NAME give SET "KURZ" = ?, "NAME" = ? with the values in the
    // order KURZ, NAME, ID.
    for (int i = 0; i < record.count(); ++i) {
        if (record.fieldName(i) == u"ID")
            continue;
        assignments << quoted(record.fieldName(i)) + QStringLiteral(" = ?");
        values << record.value(i);
    }
    values << record.value(QStringLiteral("ID"));
    const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE \"ID\" = ?").arg(Members, assignments.join(u", "));
    Db::TConnection &connection = data_.FDConnection1();
    connection.Atomically([&] { run(connection, sql, values); });

    // Kept aside because setEditRow() clears editRow_, and the row is still needed for the
    // repaint.
    const int row = editRow_;
    rows_[row] = record;
    buffer_.reset();
    setEditRow(-1);
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

// Dropping the buffer is enough, as the stored row was not touched; the repaint brings its values
// back.
void TMemberTable::Cancel()
{
    if (editRow_ < 0)
        return;
    const int row = editRow_;
    buffer_.reset();
    setEditRow(-1);
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

// Builds a complete record, inserts it and adds it to the rows. It needs the layout of a list
// opened earlier and throws without it. A NameID in use is reported as NameIDTakenError, other
// database failures as DatabaseError.
void TMemberTable::Append(const TNewCoworker &coworker)
{
    if (layout_.isEmpty())
        throw Db::DatabaseError(QStringLiteral("The member list is not open."));
    Db::TConnection &connection = data_.FDConnection1();

    // The new row's defaults; every other field stays NULL. Texts are
    // written as texts, an empty one too.
    QSqlRecord record = layout_;
    record.clearValues();
    const QString nameID = coworker.NameID.trimmed();
    // A null string would be bound as SQL NULL, so it is replaced by an empty one.
    auto text = [](const QString &value) { return value.isNull() ? QStringLiteral("") : value; };
    const QList<std::pair<const char *, QVariant>> defaults{
        {"TITLE", text(QString())},
        {"BIRTHNAME", text(QString())},
        {"REMARK", text(QString())},
        {"ENTRYDATE", QDateTime(data_.Today(), QTime(0, 0))},
        {"OLDVALUE", 0},
        {"LOCKED", 0},
        {"PERMANENT", 0},
        {"NAME", text(coworker.GivenName)},
        {"SURNAME", text(coworker.Surname)},
        {"KURZ", nameID},
        {"EMAIL", text(coworker.EMail)},
        {"PHONE", text(coworker.Phone)},
        {"GROUP", coworker.Group},
        {"AKTUAL", coworker.StartDate},
        {"MSDATE", coworker.StartDate},
    };
    // Fields the table does not have are skipped, so the insert names only existing columns.
    for (const auto &[field, value] : defaults)
        if (record.contains(QString::fromLatin1(field)))
            record.setValue(QString::fromLatin1(field), value);
    // Replaces the 0 given above: a member entered without an e-mail gets OLDVALUE 1 at once.
    applyBeforePost(record);

    QStringList columns;
    QStringList marks;
    QVariantList values;
    // The member number comes from the table's trigger, the only holder of
    // the generator; the row's number is read back.
    for (int i = 0; i < record.count(); ++i) {
        if (record.fieldName(i) == u"ID")
            continue;
        columns << quoted(record.fieldName(i));
        marks << QStringLiteral("?");
        values << record.value(i);
    }
    const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING \"ID\"")
                               .arg(Members, columns.join(u", "), marks.join(u", "));
    try {
        connection.Atomically([&] {
            // The NameID was free when it was checked; another editor may have
            // given it away since. Checked again in the same transaction.
            const QVariant taken = run(connection,
                                       QStringLiteral("SELECT COUNT(*) FROM %1 WHERE UPPER(\"KURZ\") STARTING WITH "
                                                      "UPPER(CAST(? AS VARCHAR(10)))")
                                           .arg(Members),
                                       {nameID});
            // The search is by prefix and ignores case: ab is refused when ABC exists, but ABC is
            // not refused because of an existing AB. Throwing here leaves the transaction before
            // the insert.
            if (taken.toInt() > 0)
                throw NameIDTakenError();
            const QVariant id = run(connection, insert, values);
            if (!id.isValid())
                throw Db::DatabaseError(QStringLiteral("The new member got no number."));
            // The number is put into the record so that a later Post() of this row finds it by ID.
            record.setValue(QStringLiteral("ID"), id);
        });
    } catch (const NameIDTakenError &) {
        throw;
    } catch (const Db::DatabaseError &error) {
        // Another connection can insert the same NameID between the count and the insert. The
        // unique index then refuses this one, and the caller gets the same error as from the
        // count.
        if (isDuplicate(error))
            throw NameIDTakenError();
        throw;
    }

    // The row is added only after the transaction has succeeded, and at the end, whatever the
    // filter and sort order. A reload puts it in its place or leaves it out.
    const int row = int(rows_.size());
    beginInsertRows(QModelIndex(), row, row);
    rows_ << record;
    endInsertRows();
}

void TMemberTable::SetKnownGroups(const QSet<QString> &groups)
{
    knownGroups_ = groups;
    const int column = ColumnOf(QStringLiteral("GROUP"));
    // Only the text colour depends on the known groups, so only that role is announced.
    if (!rows_.isEmpty())
        emit dataChanged(index(0, column), index(int(rows_.size()) - 1, column), {Qt::ForegroundRole});
}

int TMemberTable::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

int TMemberTable::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(GridColumns().size());
}

QVariant TMemberTable::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const QString &field = GridColumns().at(index.column()).Field;
    switch (role) {
    // Display and editing share the same text, so editors start from strings and setData() gets
    // strings back.
    case Qt::DisplayRole:
    case Qt::EditRole:
        return Text(index.row(), field);
    case Qt::ForegroundRole:
        // An empty set means that no groups are loaded yet; nothing is painted red then.
        if (field == u"GROUP" && !knownGroups_.isEmpty() && !knownGroups_.contains(Text(index.row(), field)))
            return QBrush(Qt::red);
        return QVariant();
    default:
        return QVariant();
    }
}

bool TMemberTable::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || GridColumns().at(index.column()).ReadOnly)
        return false;
    return SetField(index.row(), GridColumns().at(index.column()).Field, value.toString());
}

Qt::ItemFlags TMemberTable::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!GridColumns().at(index.column()).ReadOnly)
        flags |= Qt::ItemIsEditable;
    return flags;
}

QVariant TMemberTable::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < GridColumns().size() ? QVariant(GridColumns().at(section).Title) : QVariant();
    // The row being edited carries a pencil, as the grid's row indicator.
    return section == editRow_ ? QVariant(QStringLiteral("\u270E")) : QVariant(QString());
}

// Called by the view when an editor closes with Enter. An exception must not pass through Qt's
// event handling, so it becomes a signal and the row stays in edit state.
bool TMemberTable::submit()
{
    try {
        Post();
        return true;
    } catch (const Db::DatabaseError &error) {
        emit PostFailed(error.Text());
        return false;
    }
}

// Called by the view when Escape closes an editor, which drops all changes of the row, not only
// those of the open cell.
void TMemberTable::revert()
{
    Cancel();
}

} // namespace Quorvel::Admin
