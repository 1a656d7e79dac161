/*
 * Builds the database settings from the [Database] section, giving keys a default where one exists
 * and holding the time limits within fixed bounds. The main server is read first because the
 * editor and control servers fall back on it. The check for missing keys runs the same reading, so
 * it judges the password against the server that would really be used.
 */
#include "tdatabasesettings.h"

#include "embeddedserver.h"
#include "siteconfig.h"

#include <algorithm>

namespace Quorvel::Db {

TDatabaseSettings TDatabaseSettings::FromSiteConfig(const SiteConfig &config)
{
    const QString section = QStringLiteral("Database");
    // The trim applies to whatever Value returns, so blanks around a server name, database or
    // account are dropped.
    auto value = [&](const char *key, const QString &fallback = QString()) {
        return config.Value(section, QString::fromLatin1(key), fallback).trimmed();
    };
    TDatabaseSettings s;
    s.Server = value("Server", QStringLiteral("localhost"));
    s.Database = value("Database", QStringLiteral("ZAL-DB"));
    s.User = value("User", QStringLiteral("QUORVEL"));
    // Passwords are taken as written: blanks may belong to them.
    s.Password = config.Value(section, QStringLiteral("Password"));
    // Without an EditorServer key the editor goes to the main server: with Server = db1,
    // EditorServer is db1 too. This needs s.Server to be set already, as does ControlServer below.
    s.EditorServer = value("EditorServer", s.Server);
    s.EditorUser = value("EditorUser", QStringLiteral("QUORVELMAILER"));
    s.EditorPassword = config.Value(section, QStringLiteral("EditorPassword"));
    s.ControlServer = value("ControlServer", s.Server);
    s.ControlDatabase = value("ControlDatabase", QStringLiteral("ZAL-DB_trial"));
    s.ControlUser = value("ControlUser");
    s.ControlPassword = config.Value(section, QStringLiteral("ControlPassword"));
    // Limits outside the range are pulled in, not rejected: a ConnectTimeoutSeconds of 0 or -5
    // becomes 1, and 900 becomes 300.
    auto seconds = [&](const char *key, int fallback, int maximum) {
        return std::clamp(config.IntValue(section, QString::fromLatin1(key), fallback), 1, maximum);
    };
    s.ConnectTimeoutSeconds = seconds("ConnectTimeoutSeconds", DefaultConnectTimeoutSeconds, MaxConnectTimeoutSeconds);
    s.StatementTimeoutSeconds =
        seconds("StatementTimeoutSeconds", DefaultStatementTimeoutSeconds, MaxStatementTimeoutSeconds);
    s.LockTimeoutSeconds = seconds("LockTimeoutSeconds", DefaultLockTimeoutSeconds, MaxLockTimeoutSeconds);
    return s;
}

QStringList TDatabaseSettings::MissingConnectionKeys(const SiteConfig &config)
{
    const QString section = QStringLiteral("Database");
    QStringList missing;
    for (const char *key : {"Server", "Database", "User"})
        if (!config.Contains(section, QString::fromLatin1(key)))
            missing << QString::fromLatin1(key);
    // Contains would not do for the password, since a key that is present but empty still counts
    // as missing, and the embedded engine needs none.
    const TDatabaseSettings settings = FromSiteConfig(config);
    if (!EmbeddedServer::Is(settings.Server) && settings.Password.isEmpty())
        missing << QStringLiteral("Password");
    return missing;
}

TDatabaseSettings TDatabaseSettings::FromSiteConfig()
{
    return FromSiteConfig(SiteConfig::Instance());
}

} // namespace Quorvel::Db
