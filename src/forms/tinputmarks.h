#pragma once

class QWidget;

namespace Quorvel::Forms {

// Missing required input is shown in red: the background of edits, combo
// boxes and radio groups, the text of check lists and labels.
namespace TInputMarks {

void MarkBackground(QWidget *widget, bool missing);
void MarkText(QWidget *widget, bool missing);
// The whole area of a container such as a radio group.
void MarkArea(QWidget *widget, bool missing);
bool BackgroundMarked(const QWidget *widget);
bool TextMarked(const QWidget *widget);
bool AreaMarked(const QWidget *widget);

} // namespace TInputMarks

} // namespace Quorvel::Forms
