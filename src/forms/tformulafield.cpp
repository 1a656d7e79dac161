#include "tformulafield.h"

#include "tinputmarks.h"

#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

namespace Quorvel::Forms {

namespace TFormulaField {

namespace {
// Formulas are capitals, small letters and digits; a capital O is about
// as wide as the widest of them in common fonts.
constexpr char16_t WideFormulaCharacter = u'O';
// QLineEdit keeps this much space on each side of its text.
constexpr int LineEditTextMargin = 2;
} // namespace

void ReserveWidth(QLineEdit *field, int characters)
{
    const QFontMetrics metrics = field->fontMetrics();
    const QMargins margins = field->textMargins();
    const int text = metrics.horizontalAdvance(QString(characters, QChar(WideFormulaCharacter)))
                     + 2 * LineEditTextMargin + margins.left() + margins.right();
    QStyleOptionFrame option;
    option.initFrom(field);
    option.lineWidth = field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field);
    const QSize needed =
        field->style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(text, metrics.height()), field);
    field->setMinimumWidth(needed.width());
}

void PrepareProblemLabel(QLabel *label)
{
    label->setWordWrap(false);
    label->setFixedHeight(label->fontMetrics().height());
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    TInputMarks::MarkText(label, true);
    label->clear();
}

void ShowProblem(QLabel *label, const QString &problem)
{
    label->setText(problem);
    label->setToolTip(problem);
}

} // namespace TFormulaField

} // namespace Quorvel::Forms
