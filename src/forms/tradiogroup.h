#pragma once

#include <QObject>
#include <QStringList>

class QButtonGroup;
class QGroupBox;
class QRadioButton;

namespace Quorvel::Forms {

// A radio group: the radio buttons of a group box in their order, at most
// one chosen, none at start. A required group is shown red while nothing is
// chosen.
class TRadioGroup : public QObject
{
    Q_OBJECT

public:
    explicit TRadioGroup(QGroupBox *box, bool required = true);

    QGroupBox *Box() const { return box_; }
    QStringList Items() const;
    // The chosen item, -1 for none.
    int ItemIndex() const;
    // Chooses an item as a click would; -1 clears the choice.
    void SetItemIndex(int index);

signals:
    // After the choice changed and the mark was updated.
    void Clicked();

private:
    void update();

    QGroupBox *box_;
    bool required_;
    QButtonGroup *group_;
    QList<QRadioButton *> items_;
};

} // namespace Quorvel::Forms
