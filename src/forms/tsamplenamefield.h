#pragma once

#include <QObject>
#include <functional>

class QLineEdit;

namespace Quorvel::Forms {

// The sample name rules on one tab's field: only the accepted characters
// can be typed or pasted, the field is red while the name is too short, and
// on leaving it (the tab's exit handler runs CheckPrefix) the name must start
// with the user's NameID and "-".
class TSampleNameField : public QObject
{
    Q_OBJECT

public:
    using NameID = std::function<QString()>;

    TSampleNameField(QLineEdit *edit, int maxLength, NameID nameID);

    QLineEdit *Edit() const { return edit_; }
    // The exit check; true when the name passed. Otherwise the message is
    // shown and the field holds the NameID and "-" again.
    bool CheckPrefix();

signals:
    // After every change of the text, for the tab's completeness check.
    void Changed();
    // The field lost the focus or the window is closing.
    void Left();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void textChanged();

    QLineEdit *edit_;
    NameID nameID_;
};

} // namespace Quorvel::Forms
