/*
 * Builds a row of tool buttons from a table and reports each click as one signal carrying the
 * button's enum value. It moves and edits no records itself; the receiver of Clicked does that and
 * calls SetEditing() to keep the edit buttons in step. The enum value is also the index into
 * buttons_.
 */
#include "tdbnavigator.h"

#include <QHBoxLayout>
#include <QStyle>
#include <QToolButton>

namespace Quorvel::Admin {

TDBNavigator::TDBNavigator(QWidget *parent) : QWidget(parent)
{
    struct Spec {
        Button button;
        const char *name;
        const char *hint;
        QStyle::StandardPixmap icon;
    };
    // Each Button value needs one row here: a missing one would leave a null pointer in buttons_,
    // which SetEditing() uses without a test.
    const Spec specs[] = {
        {Button::First, "nbFirst", "First record", QStyle::SP_MediaSkipBackward},
        {Button::Prior, "nbPrior", "Prior record", QStyle::SP_MediaSeekBackward},
        {Button::Next, "nbNext", "Next record", QStyle::SP_MediaSeekForward},
        {Button::Last, "nbLast", "Last record", QStyle::SP_MediaSkipForward},
        {Button::Edit, "nbEdit", "Edit record", QStyle::SP_FileDialogDetailedView},
        {Button::Post, "nbPost", "Post edit", QStyle::SP_DialogApplyButton},
        {Button::Cancel, "nbCancel", "Cancel edit", QStyle::SP_DialogCancelButton},
        {Button::Refresh, "nbRefresh", "Refresh data", QStyle::SP_BrowserReload},
    };
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    for (const Spec &spec : specs) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(spec.name));
        b->setToolTip(QString::fromLatin1(spec.hint));
        b->setIcon(style()->standardIcon(spec.icon));
        b->setAutoRaise(false);
        // Copied because the lambda outlives the specs table.
        const Button button = spec.button;
        connect(b, &QToolButton::clicked, this, [this, button] { emit Clicked(button); });
        layout->addWidget(b);
        buttons_[int(button)] = b;
    }
    // Must follow the loop, which fills buttons_. Starts with Edit enabled, Post and Cancel
    // disabled.
    SetEditing(false);
}

void TDBNavigator::SetEditing(bool editing)
{
    ButtonOf(Button::Edit)->setEnabled(!editing);
    ButtonOf(Button::Post)->setEnabled(editing);
    ButtonOf(Button::Cancel)->setEnabled(editing);
}

QToolButton *TDBNavigator::ButtonOf(Button button) const
{
    return buttons_[int(button)];
}

} // namespace Quorvel::Admin
