#include "ttypedinputlimit.h"

#include <QLineEdit>

namespace Quorvel::Logon {

namespace {

// The part of `after` that is not in `before`: what the change inserted.
QStringView insertedPart(const QString &before, const QString &after)
{
    qsizetype prefix = 0;
    const qsizetype shorter = std::min(before.size(), after.size());
    while (prefix < shorter && before.at(prefix) == after.at(prefix))
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < shorter - prefix && before.at(before.size() - 1 - suffix) == after.at(after.size() - 1 - suffix))
        ++suffix;
    return QStringView(after).mid(prefix, after.size() - prefix - suffix);
}

} // namespace

TTypedInputLimit::TTypedInputLimit(QLineEdit *edit, int maxLength, const QRegularExpression &allowed)
    : QValidator(edit), edit_(edit), maxLength_(maxLength),
      typedText_(allowed.pattern().isEmpty()
                     ? QRegularExpression()
                     : QRegularExpression(QRegularExpression::anchoredPattern(QStringLiteral("(?:") + allowed.pattern() + QStringLiteral(")*")),
                                          allowed.patternOptions())),
      accepted_(edit->text())
{
    edit->setValidator(this);
}

QValidator::State TTypedInputLimit::validate(QString &input, int &) const
{
    // setText() clears the modified flag before the new text is validated:
    // an unmodified edit holds what the program put in.
    if (!edit_->isModified()) {
        accepted_ = input;
        return Acceptable;
    }
    const QStringView typed = insertedPart(accepted_, input);
    if (!typed.isEmpty() && (input.size() > maxLength_ || !typedCharactersAllowed(typed)))
        return Invalid;
    accepted_ = input;
    return Acceptable;
}

bool TTypedInputLimit::typedCharactersAllowed(QStringView typed) const
{
    return typedText_.pattern().isEmpty() || typedText_.match(typed).hasMatch();
}

} // namespace Quorvel::Logon
