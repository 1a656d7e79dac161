#pragma once

#include <QValidator>

namespace Quorvel::Forms {

// The numeric edits of the tabs: a number of the user's locale with at most
// `decimals` decimals between `minimum` and `maximum`; an empty field is
// allowed. A key that would leave this range inserts nothing.
class TNumberValidator : public QValidator
{
public:
    TNumberValidator(int decimals, double minimum, double maximum, QObject *parent = nullptr);

    State validate(QString &input, int &position) const override;

    // The value of a field's text; 0 for an empty or unreadable text.
    static double Value(const QString &text, const QLocale &locale = QLocale());

private:
    int decimals_;
    double minimum_;
    double maximum_;
};

} // namespace Quorvel::Forms
