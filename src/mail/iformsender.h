#pragma once

#include "tformmailer.h"

namespace Quorvel::Mail {

// Sends a form's PDF to a department's mailbox; the mail window does it
// with its log.
class IFormSender
{
public:
    virtual ~IFormSender() = default;
    // True only when the mail server accepted the message.
    virtual bool SendForm(const TDepartment &department, const QString &path, const TMailAccount &account) = 0;
    // A form is on its way.
    virtual bool Busy() const = 0;
};

} // namespace Quorvel::Mail
