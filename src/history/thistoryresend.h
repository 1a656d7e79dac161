#pragma once

#include "tdepartmentmail.h"
#include "thistoryentry.h"

#include <QString>
#include <functional>

namespace Quorvel::History {

class THistoryStore;

// Mails a kept form again and writes down how it went, so that the history
// never says less than what happened: "mailing" is written before the mail
// leaves (a form whose state cannot be written is not sent), the result
// after it. A mail that went out is never written down as not sent, and an
// attempt that could not start leaves the state as it was.
class THistoryResend
{
public:
    // Mails the PDF to the department of the kind.
    using Mailer = std::function<Issuing::TMailAttempt(Issuing::TFormKind kind, const QString &pdfPath)>;

    struct Outcome {
        bool Sent = false;
        QString Problem; // for the user; empty when all went as it should
    };

    static Outcome Run(THistoryStore &store, const THistoryEntry &entry, const Mailer &mail);
};

} // namespace Quorvel::History
