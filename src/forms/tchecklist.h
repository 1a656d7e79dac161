#pragma once

#include <QObject>
#include <QStringList>

class QListWidget;
class QListWidgetItem;

namespace Quorvel::Forms {

// A check list with a limit: the captions of the checked items make its
// selection text (line feeds between, list order); checking more than the
// limit unchecks every item, shows the list's message and empties the text.
// The text is shown red while nothing is checked, if the list is required.
class TCheckList : public QObject
{
    Q_OBJECT

public:
    TCheckList(QListWidget *list, int limit, QString limitText, bool required = true);

    QListWidget *List() const { return list_; }
    void SetItems(const QStringList &captions);
    // Items that may not be checked at all (by row): checking one unchecks
    // every item and shows `message` before the limit is looked at.
    void SetRefusedRows(const QList<bool> &refused, const QString &message);
    QStringList Captions() const;
    bool IsChecked(int row) const;
    QList<int> CheckedRows() const;
    // Checks or unchecks an item as a click would, the limit rule included.
    void SetChecked(int row, bool checked);
    void UncheckAll();

    const QString &SelectionText() const { return text_; }
    int Count() const { return count_; }

signals:
    // After every check or uncheck has been handled.
    void Changed();

private:
    void itemChanged(QListWidgetItem *item);
    void update();
    bool refusedRowChecked() const;
    void uncheckSilently();

    QListWidget *list_;
    int limit_;
    QString limitText_;
    bool required_;
    QList<bool> refused_;
    QString refusedText_;
    QString text_;
    int count_ = 0;
};

} // namespace Quorvel::Forms
