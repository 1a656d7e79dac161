/*
 * Tells real departures from a control apart from passing focus losses by the reason a FocusOut
 * event carries.
 */
#include "tfieldexit.h"

#include <QFocusEvent>

namespace Quorvel::Forms {

namespace TFieldExit {

bool IsExit(const QEvent *event)
{
    if (event->type() != QEvent::FocusOut)
        return false;
    switch (static_cast<const QFocusEvent *>(event)->reason()) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::MouseFocusReason:
    case Qt::ShortcutFocusReason:
    case Qt::OtherFocusReason:
        return true;
    // Popup, menu bar and window activation reasons end here.
    default:
        return false;
    }
}

} // namespace TFieldExit

} // namespace Quorvel::Forms
