/*
 * Keeps the local settings in memory and moves them to and from one section of the settings file.
 * The constructor takes only the fallback server and database from the site configuration;
 * ReadLocalSettings must run before the remembered logon and the server in use reflect the file.
 * The setters change memory alone: a changed logon reaches the file through WriteUserSettings, a
 * changed server through WriteServerSettings.
 */
#include "tlocalsettings.h"

#include "siteconfig.h"

namespace Quorvel {

namespace {
const QString kSection = QStringLiteral("Quorvel");
}

TLocalSettings::TLocalSettings(const QString &fileName) : file_(fileName)
{
    const auto &site = SiteConfig::Instance();
    defaultServerName_ = site.Value(QStringLiteral("Database"), QStringLiteral("Server"), QStringLiteral("localhost"));
    defaultDatabaseName_ = site.Value(QStringLiteral("Database"), QStringLiteral("Database"), QStringLiteral("ZAL-DB"));
}

void TLocalSettings::ReadLocalSettings()
{
    // Cleared first, so a second read cannot keep a name whose key has since gone or whose flag is
    // off.
    rememberedUserName_.clear();
    rememberedUserID_.clear();
    // An unreadable value counts as its default and is written back, so a
    // damaged file never stops the start.
    if (file_.ReadBoolOrRepair(kSection, QStringLiteral("FirstStart"), true)) {
        // This also stores FirstStart as false, so the next read takes the other branch and leaves
        // the stored server alone.
        WriteUserSettings();
        WriteServerSettings(defaultServerName_, defaultDatabaseName_);
    } else {
        if (file_.ValueExists(kSection, QStringLiteral("RemUser")))
            rememberUser_ = file_.ReadBoolOrRepair(kSection, QStringLiteral("RemUser"), false);
        if (rememberUser_) {
            if (file_.ValueExists(kSection, QStringLiteral("StoredUserName")))
                rememberedUserName_ = file_.ReadString(kSection, QStringLiteral("StoredUserName"));
            if (file_.ValueExists(kSection, QStringLiteral("StoredUserID")))
                rememberedUserID_ = file_.ReadString(kSection, QStringLiteral("StoredUserID"));
        }
    }
    // Read back from the file in both cases: after a first start these are the defaults just
    // written.
    serverName_ = ReadServerName();
    databaseName_ = ReadDatabaseName();
}

void TLocalSettings::WriteUserSettings()
{
    file_.WriteBool(kSection, QStringLiteral("FirstStart"), false);
    file_.WriteBool(kSection, QStringLiteral("RemUser"), rememberUser_);
    file_.WriteString(kSection, QStringLiteral("StoredUserName"), rememberedUserName_);
    file_.WriteString(kSection, QStringLiteral("StoredUserID"), rememberedUserID_);
}

// The fields behind ServerName and DatabaseName stay as they are; UseServer changes those.
void TLocalSettings::WriteServerSettings(const QString &server, const QString &database)
{
    file_.WriteString(kSection, QStringLiteral("DBServerName"), server);
    file_.WriteString(kSection, QStringLiteral("DBName"), database);
}

QString TLocalSettings::ReadServerName()
{
    return file_.ReadString(kSection, QStringLiteral("DBServerName"));
}

QString TLocalSettings::ReadDatabaseName()
{
    return file_.ReadString(kSection, QStringLiteral("DBName"));
}

void TLocalSettings::RememberUserAs(const QString &name, const QString &nameID)
{
    rememberUser_ = true;
    rememberedUserName_ = name;
    rememberedUserID_ = nameID;
}

void TLocalSettings::ForgetRememberMe()
{
    rememberUser_ = false;
    rememberedUserName_.clear();
    rememberedUserID_.clear();
}

void TLocalSettings::UseServer(const QString &server, const QString &database)
{
    serverName_ = server;
    databaseName_ = database;
}

} // namespace Quorvel
