#pragma once

#include "firebirdtestdatabase.h"
#include "mailfixture.h"
#include "tdatabasesettings.h"

#include <QString>
#include <memory>

// The loopback servers a form is issued against: a private copy of the
// Firebird test database and the STARTTLS mail server, with the department
// mailing its forms through the fixture's account.
class IssuingServers
{
public:
    // Starts both; Problem() says what failed. `department` ("MS", "CHN")
    // mails its forms; every form of the day is counted from the first on.
    explicit IssuingServers(const QString &department);

    QString Problem() const { return problem_; }
    FirebirdTestDatabase &Database() { return *database_; }
    MailFixture &Mail() { return *mail_; }
    // The database settings, taken before the mail fixture made its own
    // site configuration current.
    const Quorvel::Db::TDatabaseSettings &Settings() const { return settings_; }

    // A usage counter of table "SYSVAR" ("MS_Count").
    int Counter(const QString &variable);
    // A parameter of table "ORGANISATION".
    QString Parameter(const QString &name);
    void SetParameter(const QString &name, const QString &value);

private:
    std::unique_ptr<FirebirdTestDatabase> database_;
    std::unique_ptr<MailFixture> mail_;
    Quorvel::Db::TDatabaseSettings settings_;
    QString problem_;
};
