#pragma once

#include <QString>

namespace Quorvel {
class SiteConfig;
}

namespace Quorvel::Admin {

// The administrator login: the user name and the password hash of the site
// configuration's [Admin] section. A successful check is remembered for the
// rest of the run.
class TAdminLogin
{
public:
    TAdminLogin(QString user, QString passwordHash);
    static TAdminLogin FromSiteConfig(const SiteConfig &config);
    // The configuration of this run.
    static TAdminLogin FromSiteConfig();

    // Empty when a login is possible, else why not (no user, no or a
    // malformed hash), for the administrator who has to fix the file.
    QString ConfigurationProblem() const;

    // True exactly when the user name matches (case-sensitive) and the
    // password matches the hash; a success is remembered.
    bool CheckUser(const QString &user, const QString &password);
    bool LoggedIn() const { return loggedIn_; }

private:
    QString user_;
    QString passwordHash_;
    bool loggedIn_ = false;
};

} // namespace Quorvel::Admin
