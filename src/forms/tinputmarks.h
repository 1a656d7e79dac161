#pragma once

class QWidget;

// Missing required input is shown in red: the background of edits and
// combo boxes, the text of check lists and labels.
namespace TInputMarks {

void MarkBackground(QWidget *widget, bool missing);
void MarkText(QWidget *widget, bool missing);
bool BackgroundMarked(const QWidget *widget);
bool TextMarked(const QWidget *widget);

} // namespace TInputMarks
