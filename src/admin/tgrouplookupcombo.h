#pragma once

#include <QComboBox>

namespace Quorvel::Db {
class TQuery;
}

namespace Quorvel::Admin {

class TQuerySnapshotModel;

// A lookup combo on a group query: it lists the groups with their full name
// and code side by side and stands for the selected group's code.
class TGroupLookupCombo : public QComboBox
{
    Q_OBJECT

public:
    explicit TGroupLookupCombo(QWidget *parent = nullptr);

    // Lists the rows of the open group query. The selected group stays
    // selected when the new list has it.
    void Load(Db::TQuery &groups);
    // The code of the selected group; empty when none is selected.
    QString CurrentGroup() const;
    // Selects a group by its code (none when the list lacks it).
    void SetCurrentGroup(const QString &code);
    // Selects nothing, without GroupChanged.
    void ClearSelection();
    QStringList Codes() const;

signals:
    // The user or the program chose another group (not when the list is
    // reloaded or the selection cleared).
    void GroupChanged(const QString &code);

private:
    Quorvel::Admin::TQuerySnapshotModel *groups_;
    bool loading_ = false;
};

} // namespace Quorvel::Admin
