#pragma once

#include <QStyledItemDelegate>
#include <functional>

class QComboBox;

namespace Quorvel::Admin {

// The editors of the member grid: the group list for "GROUP" (only the codes
// of the group query; a value outside it shows red), digits for the last
// date, and the column's length limit for the texts.
class TMemberGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit TMemberGridDelegate(QObject *parent = nullptr);

    // Entering the group editor: the codes it offers.
    std::function<QStringList()> GroupEditorEnter;
    // Leaving it.
    std::function<void()> GroupEditorExit;
    // A cell editor opened (true) or closed (false): typing is editing.
    std::function<void(bool open)> EditorOpenChanged;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void destroyEditor(QWidget *editor, const QModelIndex &index) const override;

    static void MarkUnknownGroup(QComboBox *combo);
};

} // namespace Quorvel::Admin
