#pragma once

#include <QString>
#include <QStringList>

namespace Quorvel {
class SiteConfig;
}

namespace Quorvel::Db {

// Where the institute database is and with which accounts it is opened: the
// [Database] section of the site configuration. Nothing here is built in
// except the documented defaults (no secret has one).
struct TDatabaseSettings {
    QString Server;
    QString Database;
    QString User;
    QString Password;
    QString EditorServer;
    QString EditorUser;
    QString EditorPassword;
    QString ControlServer;
    QString ControlDatabase;
    QString ControlUser;
    QString ControlPassword;
    int ConnectTimeoutSeconds = DefaultConnectTimeoutSeconds;
    int StatementTimeoutSeconds = DefaultStatementTimeoutSeconds;
    int LockTimeoutSeconds = DefaultLockTimeoutSeconds;

    static constexpr int DefaultConnectTimeoutSeconds = 10;
    static constexpr int MaxConnectTimeoutSeconds = 300;
    static constexpr int DefaultStatementTimeoutSeconds = 30;
    static constexpr int MaxStatementTimeoutSeconds = 600;
    static constexpr int DefaultLockTimeoutSeconds = 10;
    static constexpr int MaxLockTimeoutSeconds = 300;

    static TDatabaseSettings FromSiteConfig(const SiteConfig &config);
    // The [Database] keys of the institute connection that the configuration
    // does not give: Server, Database and User when absent (their defaults
    // are used), Password when empty for a server (the embedded engine needs
    // none).
    static QStringList MissingConnectionKeys(const SiteConfig &config);
    // The configuration of this run (SiteConfig::Instance()).
    static TDatabaseSettings FromSiteConfig();
};

} // namespace Quorvel::Db
