#pragma once

#include <QLineEdit>
#include <QPoint>

namespace TestSupport {

// Whether the field shows `text` whole: with the cursor after the last
// character (which the field keeps in view) the first character is still at
// its left edge, so nothing has scrolled out. The field must be on screen.
inline bool ShowsWhole(QLineEdit *field, const QString &text)
{
    field->setText(text);
    field->setCursorPosition(int(text.size()));
    field->repaint(); // the field works out its scrolling when it paints
    return field->text() == text && field->cursorPositionAt(QPoint(1, field->height() / 2)) == 0;
}

} // namespace TestSupport
