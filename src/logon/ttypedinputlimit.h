#pragma once

#include <QRegularExpression>
#include <QValidator>

class QLineEdit;

namespace Quorvel::Logon {

// A length limit and a set of characters for what the user types into an
// edit. A text the program puts in with setText() is shown whole, whatever
// its length or characters: a stored phone number may be longer than an
// extension and still has to be printed as it is. Deleting is always
// allowed; an insertion is refused when it brings another character or
// leaves the text longer than the limit.
// (QLineEdit::setMaxLength would cut the program's text as well.)
class TTypedInputLimit : public QValidator
{
public:
    // Installs itself as the edit's validator; `allowed` matches one
    // character that may be typed (empty: any character).
    TTypedInputLimit(QLineEdit *edit, int maxLength, const QRegularExpression &allowed = {});

    State validate(QString &input, int &position) const override;

    int MaxLength() const { return maxLength_; }

private:
    bool typedCharactersAllowed(QStringView typed) const;

    QLineEdit *edit_;
    int maxLength_;
    QRegularExpression typedText_; // the whole typed text; empty: anything
    // The text before the change being validated.
    mutable QString accepted_;
};

} // namespace Quorvel::Logon
