/*
 * Picks the stored login and password out of the organisation parameters and deciphers them into
 * the account used for the mail server.
 */
#include "tmailaccount.h"

#include "tcaesarcipher.h"


namespace Quorvel::Mail {

namespace {

struct StoredAccount
{
    QString login;
    QString password;
};

StoredAccount storedAccount(const TMailAccount::Parameters &parameters)
{
    StoredAccount stored;
    for (const auto &[name, value] : parameters) {
        if (name == u"SendMail_MS_Login")
            stored.login = value;
        else if (name == u"SendMail_MS_Pass")
            stored.password = value;
    }
    return stored;
}

} // namespace

TMailAccount TMailAccount::FromOrganisationParameters(const Parameters &parameters)
{
    const StoredAccount stored = storedAccount(parameters);
    // Returning before the cipher is created lets an installation without a mail account work
    // without a usable key. One filled value is enough to need the key.
    if (stored.login.isEmpty() && stored.password.isEmpty())
        return {};
    return FromOrganisationParameters(parameters, TCaesarCipher::FromSiteConfig());
}

TMailAccount TMailAccount::FromOrganisationParameters(const Parameters &parameters, const TCaesarCipher &cipher)
{
    // Here the cipher is the caller's, so the site configuration is not read.
    const StoredAccount stored = storedAccount(parameters);
    return TMailAccount{cipher.Decipher(stored.login), cipher.Decipher(stored.password)};
}

} // namespace Quorvel::Mail
