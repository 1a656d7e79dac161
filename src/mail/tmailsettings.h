#pragma once

#include <QString>
#include <stdexcept>

namespace Quorvel::Mail {

// A mail setting that cannot work, such as a malformed cipher key.
class MailConfigError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The [Mail] section of the site configuration.
struct TMailSettings
{
    QString Host;
    int Port = 587;
    QString SenderAddress;
    QString ServiceMailbox;
    QString Organisation;
    QString CAFile;          // empty: the system's trusted certificates
    int TimeoutSeconds = 20; // bound on the connect, the TLS handshake and every server reply
    QString CipherKey;

    static constexpr int DefaultPort = 587;
    static constexpr int DefaultTimeoutSeconds = 20;

    // Reads the configuration of this run (Quorvel::SiteConfig::Instance()).
    static TMailSettings FromSiteConfig();
};

} // namespace Quorvel::Mail
