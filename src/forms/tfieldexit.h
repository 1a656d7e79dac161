#pragma once

class QEvent;

namespace Quorvel::Forms {

// When a control counts as left: its focus went to another control of the
// same window, by key, mouse, shortcut or program. A focus change to a
// message box, a popup or another window is not leaving it.
namespace TFieldExit {

bool IsExit(const QEvent *event);

} // namespace TFieldExit

} // namespace Quorvel::Forms
