#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <functional>

namespace Quorvel::Mail {

class TCaesarCipher;

// The account the mailer logs on to the mail server with.
struct TMailAccount
{
    QString Login;
    QString Password;

    // Deciphers "SendMail_MS_Login" and "SendMail_MS_Pass" from the
    // organisation parameters (exact, case-sensitive names; the last entry of
    // a name wins). Absent or empty parameters give empty texts, for which no
    // key is needed; otherwise `cipher` is created from the site
    // configuration and throws MailConfigError when the key is unusable.
    using Parameters = QList<QPair<QString, QString>>;
    static TMailAccount FromOrganisationParameters(const Parameters &parameters);
    static TMailAccount FromOrganisationParameters(const Parameters &parameters, const TCaesarCipher &cipher);
};

} // namespace Quorvel::Mail
