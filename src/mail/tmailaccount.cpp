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

OrganisationParameterSource::Source &installedSource()
{
    static OrganisationParameterSource::Source source;
    return source;
}

} // namespace

TMailAccount TMailAccount::FromOrganisationParameters(const Parameters &parameters)
{
    const StoredAccount stored = storedAccount(parameters);
    if (stored.login.isEmpty() && stored.password.isEmpty())
        return {};
    return FromOrganisationParameters(parameters, TCaesarCipher::FromSiteConfig());
}

TMailAccount TMailAccount::FromOrganisationParameters(const Parameters &parameters, const TCaesarCipher &cipher)
{
    const StoredAccount stored = storedAccount(parameters);
    return TMailAccount{cipher.Decipher(stored.login), cipher.Decipher(stored.password)};
}

OrganisationParameterSource::Source OrganisationParameterSource::Set(Source source)
{
    Source previous = std::move(installedSource());
    installedSource() = std::move(source);
    return previous;
}

const OrganisationParameterSource::Source &OrganisationParameterSource::Get()
{
    return installedSource();
}

} // namespace Quorvel::Mail
