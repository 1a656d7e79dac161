/*
 * Puts the sample name rules on a line edit that already exists. A validator screens the text as
 * it is typed or pasted, a text change recolours the field and is passed on as Changed, and an
 * event filter turns an exit event into Left. The owner answers Left by calling CheckPrefix, which
 * puts the prefix back when the name does not start with it.
 */
#include "tsamplenamefield.h"

#include "messages.h"
#include "tfieldexit.h"
#include "tinputmarks.h"
#include "tsamplerules.h"

#include <QEvent>
#include <QLineEdit>
#include <QValidator>

namespace Quorvel::Forms {

using Quorvel::Issuing::TSampleRules;

namespace {

// Refuses any text with a character outside the sample name set, so a key
// or a paste that would bring one in changes nothing.
class TSampleNameValidator : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override
    {
        return TSampleRules::IsSampleNameText(input) ? Acceptable : Invalid;
    }
};

} // namespace

TSampleNameField::TSampleNameField(QLineEdit *edit, int maxLength, NameID nameID)
    : QObject(edit), edit_(edit), nameID_(std::move(nameID))
{
    edit_->setMaxLength(maxLength);
    // The edit is the validator's parent and this object's too, so both go when the edit is
    // destroyed.
    edit_->setValidator(new TSampleNameValidator(edit_));
    edit_->setToolTip(QStringLiteral("Enter Samplename, starting with your initials!\r\nMin. 4 characters have to be entered!"));
    edit_->installEventFilter(this);
    connect(edit_, &QLineEdit::textChanged, this, &TSampleNameField::textChanged);
    TInputMarks::MarkBackground(edit_, true);
}

void TSampleNameField::textChanged()
{
    TInputMarks::MarkBackground(edit_, TSampleRules::IsTooShort(edit_->text()));
    emit Changed();
}

bool TSampleNameField::CheckPrefix()
{
    const QString nameID = nameID_ ? nameID_() : QString();
    if (TSampleRules::HasNameIDPrefix(edit_->text(), nameID)) {
        TInputMarks::MarkBackground(edit_, false);
        return true;
    }
    TInputMarks::MarkBackground(edit_, true);
    Quorvel::Messages::Show(TSampleRules::WrongSampleCodeCaption(), TSampleRules::WrongSampleCodeText(),
                            Quorvel::MessageKind::Error);
    // When this alters the text it runs textChanged, so the colour is then decided by length again
    // and Changed goes out. Without a NameID only "-" is left.
    edit_->setText(nameID + u'-');
    return false;
}

bool TSampleNameField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edit_ && TFieldExit::IsExit(event))
        emit Left();
    // An exit event is only observed; the edit still gets it.
    return QObject::eventFilter(watched, event);
}

} // namespace Quorvel::Forms
