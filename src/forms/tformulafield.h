#pragma once

class QLabel;
class QLineEdit;
class QString;

namespace Quorvel::Forms {

// A formula field and the line under it that says why its text is no
// formula: the parser's own words, or nothing while the formula parses.
namespace TFormulaField {

// Room for `characters` characters of a formula, so that a long one is seen
// whole rather than scrolled.
void ReserveWidth(QLineEdit *field, int characters);
// Red, one line high whether it says something or not (the tab does not
// jump while typing); it takes the width it is given, and its tooltip has
// the whole text.
void PrepareProblemLabel(QLabel *label);
void ShowProblem(QLabel *label, const QString &problem);

} // namespace TFormulaField

} // namespace Quorvel::Forms
