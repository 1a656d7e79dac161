#pragma once

#include "tinifile.h"

#include <QString>

namespace Quorvel {

// The user's own settings file: the first start, the remembered logon and
// the database server and name, with the values the program goes on with
// after reading them. The built-in server and database name, written on the
// first start, come from the site configuration.
class TLocalSettings
{
public:
    explicit TLocalSettings(const QString &fileName = TIniFile::UserSettingsFile());

    // The file itself, for the parts that keep their own sections in it
    // (window placement, version check, history).
    TIniFile &File() { return file_; }

    const QString &DefaultServerName() const { return defaultServerName_; }
    const QString &DefaultDatabaseName() const { return defaultDatabaseName_; }

    // On the first start writes the defaults; otherwise reads the remembered
    // logon. Either way takes the stored server and database name.
    void ReadLocalSettings();
    void WriteUserSettings();
    void WriteServerSettings(const QString &server, const QString &database);
    // Empty when the key is absent.
    QString ReadServerName();
    QString ReadDatabaseName();

    bool RememberUser() const { return rememberUser_; }
    const QString &RememberedUserName() const { return rememberedUserName_; }
    const QString &RememberedUserID() const { return rememberedUserID_; }
    // Written to the file by the next WriteUserSettings.
    void RememberUserAs(const QString &name, const QString &nameID);
    void ForgetRememberMe();

    // The server and database the program connects to.
    const QString &ServerName() const { return serverName_; }
    const QString &DatabaseName() const { return databaseName_; }
    void UseServer(const QString &server, const QString &database);

private:
    TIniFile file_;
    QString defaultServerName_;
    QString defaultDatabaseName_;
    bool rememberUser_ = false;
    QString rememberedUserName_;
    QString rememberedUserID_;
    QString serverName_;
    QString databaseName_;
};

} // namespace Quorvel
