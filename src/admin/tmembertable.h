#pragma once

#include "tnewcoworker.h"

#include <QAbstractTableModel>
#include <QList>
#include <QSet>
#include <QSqlRecord>
#include <optional>

namespace Quorvel::Db {
class TDBEditData;
}

namespace Quorvel::Admin {

// The member list of the editor: the rows of the member query ("FDQuery1")
// on the editor's connection, shown in the grid's columns. One row at a time
// may be in edit state; posting it applies the stale-entry rule and writes
// all its fields in a transaction of its own, so every posted row is
// committed at once and a failed post keeps the row's edits.
class TMemberTable : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum class SortOrder { None, Ascending, Descending };

    struct Column {
        QString Field;
        QString Title;
        int Width; // at the grid's usual size; 0: fitted to the content
        int MaxLength;
        bool ReadOnly;
    };
    static const QList<Column> &GridColumns();
    static int ColumnOf(const QString &field);

    explicit TMemberTable(Db::TDBEditData &data, QObject *parent = nullptr);

    // The unlocked members of all groups, sorted by surname.
    void ShowAll();
    // The unlocked members, of one group unless the group is empty, sorted by
    // the field unless it is empty. Only the grid's fields can sort.
    void Show(const QString &group, const QString &sortField, SortOrder order);
    // Reads the member query again.
    void Refresh();

    QVariant Value(int row, const QString &field) const;
    QString Text(int row, const QString &field) const;
    int RowOfID(int id) const;
    QStringList NameIDs() const;

    // Edit state (one row at a time).
    bool IsEditing() const { return editRow_ >= 0; }
    int EditingRow() const { return editRow_; }
    // False when another row is being edited.
    bool SetField(int row, const QString &field, const QVariant &value);
    // Applies the stale-entry rule and writes the row. Throws DatabaseError
    // with the server's message; the row then stays in edit state.
    void Post();
    void Cancel();

    // Appends a new member with its number from the generator and posts it.
    // Throws NameIDTakenError when its NameID was given away meanwhile.
    void Append(const TNewCoworker &coworker);

    // Group codes of the group list; a member's group outside it is shown red.
    void SetKnownGroups(const QSet<QString> &groups);

    // The stale-entry rule: 1 when the last date lies 30000 or more date
    // numbers back (or is empty), the e-mail is empty or the member is
    // locked, else 0. Throws DatabaseError for a last date that is no number.
    static int OldValue(const QString &msDate, const QString &email, int locked, qint32 todayNumber);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // The grid's "post on Enter" and "cancel on Escape".
    bool submit() override;
    void revert() override;

signals:
    // A post the grid asked for failed; the text is the server's message.
    void PostFailed(const QString &message);
    void EditingChanged(bool editing);

private:
    void open(const QStringList &sql, const QVariantMap &parameters);
    void applyBeforePost(QSqlRecord &record) const;
    void setEditRow(int row);

    Db::TDBEditData &data_;
    QList<QSqlRecord> rows_;
    QSqlRecord layout_;
    int editRow_ = -1;
    std::optional<QSqlRecord> buffer_;
    QSet<QString> knownGroups_;
};

} // namespace Quorvel::Admin
