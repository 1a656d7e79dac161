/*
 * Marks widgets by overwriting colour roles in their palettes and reads the mark back from the
 * same palette, so no separate flag is kept. The Mark functions pick the roles and setRole writes
 * them; each query checks one role its partner writes.
 */
#include "tinputmarks.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

namespace Quorvel::Forms {

namespace TInputMarks {

namespace {

const QColor Missing(Qt::red);

void setRole(QWidget *widget, std::initializer_list<QPalette::ColorRole> roles, bool missing)
{
    QPalette palette = widget->palette();
    const QPalette normal = QApplication::palette(widget);
    // Covering all three groups keeps the mark when the window loses focus or the widget is
    // disabled. Unmarking restores the application's colours for this kind of widget, not the ones
    // it had before.
    for (QPalette::ColorRole role : roles)
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            palette.setColor(group, role, missing ? Missing : normal.color(group, role));
    widget->setPalette(palette);
}

} // namespace

void MarkBackground(QWidget *widget, bool missing)
{
    setRole(widget, {QPalette::Base, QPalette::Button}, missing);
}

void MarkText(QWidget *widget, bool missing)
{
    setRole(widget, {QPalette::Text, QPalette::WindowText, QPalette::ButtonText}, missing);
}

void MarkArea(QWidget *widget, bool missing)
{
    // Without auto-fill a plain container would not paint its Window colour. It stays on after
    // unmarking, so AreaMarked has to check the colour as well.
    widget->setAutoFillBackground(true);
    setRole(widget, {QPalette::Window}, missing);
}

bool BackgroundMarked(const QWidget *widget)
{
    return widget->palette().color(QPalette::Active, QPalette::Base) == Missing;
}

bool TextMarked(const QWidget *widget)
{
    return widget->palette().color(QPalette::Active, QPalette::Text) == Missing;
}

bool AreaMarked(const QWidget *widget)
{
    return widget->autoFillBackground() && widget->palette().color(QPalette::Active, QPalette::Window) == Missing;
}

} // namespace TInputMarks

} // namespace Quorvel::Forms
