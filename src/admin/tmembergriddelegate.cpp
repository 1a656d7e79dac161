/*
 * Builds and serves the cell editors of the member grid. For the group column createEditor()
 * fetches the codes through a callback, setEditorData() selects the stored one and setModelData()
 * writes the choice back; other columns use the standard editor with an input limit.
 * EditorOpenChanged frames an editor's life, from createEditor() to destroyEditor().
 */
#include "tmembergriddelegate.h"

#include "tmembertable.h"
#include "ttypedinputlimit.h"

#include <QComboBox>
#include <QLineEdit>

namespace Quorvel::Admin {

namespace {

const QString &fieldOf(const QModelIndex &index)
{
    return TMemberTable::GridColumns().at(index.column()).Field;
}

} // namespace

TMemberGridDelegate::TMemberGridDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

QWidget *TMemberGridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                           const QModelIndex &index) const
{
    const TMemberTable::Column &column = TMemberTable::GridColumns().at(index.column());
    if (EditorOpenChanged)
        EditorOpenChanged(true);
    if (column.Field == u"GROUP") {
        auto *combo = new QComboBox(parent);
        combo->setObjectName(QStringLiteral("JvDBComboBox1"));
        combo->setEditable(false);
        combo->setMaxVisibleItems(20);
        if (GroupEditorEnter)
            combo->addItems(GroupEditorEnter());
        // Connected after the list is filled, so that filling it does not trigger the colouring.
        connect(combo, &QComboBox::currentIndexChanged, combo, [combo] { MarkUnknownGroup(combo); });
        return combo;
    }
    QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
    // The column's limits hold for typing; a stored value that exceeds them
    // is shown whole and is not shortened by opening its cell.
    if (auto *line = qobject_cast<QLineEdit *>(editor))
        new Logon::TTypedInputLimit(line, column.MaxLength,
                             column.Field == u"MSDATE" ? QRegularExpression(QStringLiteral("[0-9]")) : QRegularExpression());
    return editor;
}

void TMemberGridDelegate::MarkUnknownGroup(QComboBox *combo)
{
    // Only the entry inserted by setEditorData() carries true as user data. Choosing a listed code
    // therefore removes the red, and going back to the foreign value restores it.
    const bool unknown = combo->currentData(Qt::UserRole).toBool();
    combo->setStyleSheet(unknown ? QStringLiteral("QComboBox { color: red; }") : QString());
}

void TMemberGridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *combo = qobject_cast<QComboBox *>(editor); combo && fieldOf(index) == u"GROUP") {
        const QString value = index.data(Qt::EditRole).toString();
        int row = combo->findText(value);
        // With the codes A and B and a stored X, X is inserted as row 0 and selected. An empty
        // value inserts nothing and leaves the combo without a selection.
        if (row < 0 && !value.isEmpty()) {
            // A value outside the list is kept and shown red.
            combo->insertItem(0, value, true);
            combo->setItemData(0, QColor(Qt::red), Qt::ForegroundRole);
            row = 0;
        }
        combo->setCurrentIndex(row);
        MarkUnknownGroup(combo);
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void TMemberGridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (auto *combo = qobject_cast<QComboBox *>(editor); combo && fieldOf(index) == u"GROUP") {
        // Without a selection the model is left alone, so opening and closing an empty group cell
        // does not start an edit.
        if (combo->currentIndex() >= 0)
            model->setData(index, combo->currentText(), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

// The field is read before the editor goes. The callbacks follow its removal, and the closing
// report comes last, after the group list has been restored.
void TMemberGridDelegate::destroyEditor(QWidget *editor, const QModelIndex &index) const
{
    const bool group = fieldOf(index) == u"GROUP";
    QStyledItemDelegate::destroyEditor(editor, index);
    if (group && GroupEditorExit)
        GroupEditorExit();
    if (EditorOpenChanged)
        EditorOpenChanged(false);
}

} // namespace Quorvel::Admin
