/*
 * Checks an entered user name and password against the pair taken from the site configuration. The
 * same configuration test serves the caller, who shows its text, and CheckUser(), which refuses
 * every attempt while it reports a problem. A success sets a flag that nothing here clears, so a
 * later wrong attempt returns false but leaves the login in force.
 */
#include "tadminlogin.h"

#include "siteconfig.h"
#include "tadminpassword.h"

namespace Quorvel::Admin {

TAdminLogin::TAdminLogin(QString user, QString passwordHash)
    : user_(std::move(user)), passwordHash_(std::move(passwordHash))
{
}

TAdminLogin TAdminLogin::FromSiteConfig(const SiteConfig &config)
{
    const QString section = QStringLiteral("Admin");
    // Blanks around the values in the file are dropped; the user name typed at login is compared
    // untrimmed.
    return TAdminLogin(config.Value(section, QStringLiteral("User")).trimmed(),
                       config.Value(section, QStringLiteral("PasswordHash")).trimmed());
}

TAdminLogin TAdminLogin::FromSiteConfig()
{
    return FromSiteConfig(SiteConfig::Instance());
}

QString TAdminLogin::ConfigurationProblem() const
{
    if (user_.isEmpty() || passwordHash_.isEmpty())
        return QStringLiteral("No administrator login is configured: the site configuration needs [Admin] User and "
                              "PasswordHash (made with quorvel-cli admin-password).");
    const QString problem = TAdminPassword::Problem(passwordHash_);
    if (!problem.isEmpty())
        return QStringLiteral("The administrator password hash of the site configuration ([Admin] PasswordHash) "
                              "cannot be used: %1.")
            .arg(problem);
    return QString();
}

bool TAdminLogin::CheckUser(const QString &user, const QString &password)
{
    // Without this test an empty configured user would equal an empty user name.
    if (!ConfigurationProblem().isEmpty())
        return false;
    // The hash is computed for every attempt, so a wrong user name takes as
    // long as a wrong password.
    const bool passwordMatches = TAdminPassword::Verify(password, passwordHash_);
    if (user == user_ && passwordMatches)
        loggedIn_ = true;
    return user == user_ && passwordMatches;
}

} // namespace Quorvel::Admin
