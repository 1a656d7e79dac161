#pragma once

#include <QWidget>

class QToolButton;

namespace Quorvel::Admin {

// The record navigator of the member grid: first, prior, next, last, edit,
// post, cancel and refresh. Rows are neither inserted nor deleted here.
class TDBNavigator : public QWidget
{
    Q_OBJECT

public:
    enum class Button { First, Prior, Next, Last, Edit, Post, Cancel, Refresh };

    explicit TDBNavigator(QWidget *parent = nullptr);

    // Post and cancel work only while a row is edited, edit only while none is.
    void SetEditing(bool editing);
    QToolButton *ButtonOf(Button button) const;

signals:
    void Clicked(Button button);

private:
    QToolButton *buttons_[8] = {};
};

} // namespace Quorvel::Admin
