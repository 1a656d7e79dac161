#pragma once

#include "tmailaccount.h"
#include "tmailsettings.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

namespace Quorvel::Mail {

// Sends one message over SMTP with libcurl: port 587 by default, STARTTLS
// required before anything else is said, TLS 1.2 or newer, the server's
// certificate and name verified, AUTH with the given account (none when its
// login is empty). The connect, the TLS handshake and every server reply are
// bounded by TimeoutSeconds; a stalled transfer ends after the same time and
// the whole session after ten times it.
//
// Progress goes to the log callback as lines: "Connected to Mailserver...",
// the transport's status texts, "TSL not available!", the server's reply to a
// refused recipient, the error that ended the session and
// "Disconnected from Mailserver...". The commands sent are never logged and
// the password is removed from every line. The callback runs on the thread
// that called Transmit.
class TSmtpTransport
{
public:
    using LogLine = std::function<void(const QString &line)>;

    explicit TSmtpTransport(LogLine log);

    bool Transmit(const TMailSettings &settings, const TMailAccount &account, const QString &mailFrom,
                  const QStringList &recipients, const QByteArray &message);

private:
    LogLine log_;
};

} // namespace Quorvel::Mail
