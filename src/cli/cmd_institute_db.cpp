// quorvel-cli institute-db: the institute's administrator creates, upgrades
// and checks the institute database with what the package installs (the SQL
// files under share/quorvel/db), without a checkout of the sources.
#include "clicommand.h"
#include "databaseerror.h"
#include "programfolder.h"
#include "siteconfig.h"
#include "tdatabasesettings.h"
#include "tinstitutedatabasesetup.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <cstdio>
#include <sys/stat.h>

namespace {

using namespace Quorvel;

constexpr const char *Name = "institute-db";

// Filled by parse(). An empty string means that the option was not given, and siteConfig(),
// credentials(), dataFolder() and the account names then fall back to their own sources. The two
// files to be written have default names instead, relative to the current folder.
struct Options {
    QString action;
    QString target;
    QString credentials;
    QString data;
    QString reader;
    QString editor;
    QString siteConfig;
    QString workstationConfig = QStringLiteral("quorvel-site.ini");
    QString adminConfig = QStringLiteral("quorvel-site-admin.ini");
    bool resetPasswords = false;
    bool demo = false;
};

void say(const QString &text)
{
    std::printf("%s\n", qUtf8Printable(text));
    std::fflush(stdout);
}

int fail(const QString &text, int code = 1)
{
    std::fprintf(stderr, "quorvel-cli %s: %s\n", Name, qUtf8Printable(text));
    return code;
}

// Fills *o and returns true, or puts the message into *error and returns false. The error returns
// use the comma operator: the assignment runs first, and the value after the comma is returned.
// After a failure *o may be partly filled.
bool parse(const QStringList &arguments, Options *o, QString *error)
{
    const QMap<QString, QString *> values{{"--credentials", &o->credentials},     {"--data", &o->data},
                                          {"--reader", &o->reader},               {"--editor", &o->editor},
                                          {"--site-config", &o->siteConfig},      {"--workstation-config", &o->workstationConfig},
                                          {"--admin-config", &o->adminConfig}};
    QStringList positional;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        // An option in last place has no value and falls through to the `--` branch: `create x.fdb
        // --data` ends as unknown argument '--data'. A value is taken as it stands, even with
        // leading dashes, and a repeated option keeps its last value.
        if (values.contains(a) && i + 1 < arguments.size())
            *values.value(a) = arguments.at(++i);
        else if (a == u"--reset-passwords")
            o->resetPasswords = true;
        else if (a == u"--demo")
            o->demo = true;
        else if (a == u"--password" || a.startsWith(QStringLiteral("--password=")))
            return *error = QStringLiteral("passwords are not taken from the command line: set ISC_USER and "
                                           "ISC_PASSWORD or give --credentials FILE"),
                   false;
        else if (a.startsWith(QStringLiteral("--")))
            return *error = QStringLiteral("unknown argument '%1'").arg(a), false;
        else
            positional << a;
    }
    if (positional.size() != 2 || !QStringList{"create", "upgrade", "check"}.contains(positional.at(0)))
        return *error = QStringLiteral("usage: institute-db create|upgrade|check TARGET [OPTIONS]"), false;
    o->action = positional.at(0);
    o->target = positional.at(1);
    return true;
}

SiteConfig siteConfig(const Options &o)
{
    return o.siteConfig.isEmpty() ? SiteConfig::Instance() : SiteConfig::FromFile(o.siteConfig);
}

// An empty password is refused here for a server target, before a connection is tried; an embedded
// target goes on without one.
Db::TAdminCredentials credentials(const Options &o, const Db::TFirebirdTarget &target)
{
    Db::TAdminCredentials admin =
        o.credentials.isEmpty() ? Db::TAdminCredentials::FromEnvironment() : Db::TAdminCredentials::FromFile(o.credentials);
    if (admin.Password.isEmpty() && !target.IsEmbedded())
        throw Db::DatabaseError(QStringLiteral("no password of the Firebird administrator: set ISC_USER and ISC_PASSWORD "
                                           "or give --credentials FILE (such as /etc/firebird/3.0/SYSDBA.password)"));
    return admin;
}

// The schema file is looked up just to find its folder: path() drops the file name, so
// /usr/share/quorvel/db/schema.sql gives /usr/share/quorvel/db. A folder given with --data is not
// checked here.
QString dataFolder(const Options &o)
{
    return o.data.isEmpty() ? QFileInfo(ProgramFolder::DataFile(QStringLiteral("db/schema.sql"))).path() : o.data;
}

// The workstation and administrator versions differ in the second heading line and in the editor's
// password, which the workstation version leaves out altogether.
QString configText(const Db::TFirebirdTarget &target, const Db::TDatabaseSettings &s, bool administrators)
{
    QStringList lines{
        QStringLiteral("; Written by quorvel-cli institute-db create on %1 for %2.")
            .arg(QDateTime::currentDateTimeUtc().toString(Qt::ISODate), target.ConnectionString()),
        administrators ? QStringLiteral("; For the administrators' workstations only: it holds the editor account.")
                       : QStringLiteral("; For every workstation; add the [Share], [Web], [Mail] and [Institute] sections."),
        QStringLiteral("[Database]"),
        QStringLiteral("Server = %1").arg(target.IsEmbedded() ? QStringLiteral("embedded") : target.Server),
        QStringLiteral("Database = %1").arg(target.Database),
        QStringLiteral("User = %1").arg(s.User),
        QStringLiteral("Password = %1").arg(s.Password),
        QStringLiteral("ConnectTimeoutSeconds = %1").arg(s.ConnectTimeoutSeconds),
    };
    // The editor's name tells `institute-db check` which account is the
    // editor's; its password is for the administrators only.
    lines << QStringLiteral("EditorServer = %1").arg(target.IsEmbedded() ? QStringLiteral("embedded") : target.Server)
          << QStringLiteral("EditorUser = %1").arg(s.EditorUser);
    if (administrators)
        lines << QStringLiteral("EditorPassword = %1").arg(s.EditorPassword);
    return lines.join(u'\n') + u'\n';
}

// Written completely or not at all, readable only as `permissions` says
// (the process's umask keeps the file private while it is written).
void writeConfig(const QString &path, const QString &text, QFileDevice::Permissions permissions)
{
    // QSaveFile writes to a temporary file and commit() renames it onto `path`; when opening or
    // writing fails, the throw destroys the object and the temporary file goes with it.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
        throw Db::DatabaseError(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    if (!QFile::setPermissions(path, permissions))
        throw Db::DatabaseError(QStringLiteral("cannot set the permissions of %1").arg(path));
}

// Creates the database, writes both configuration files, sets the account passwords, builds the
// schema and then tests the result. Once CreateDatabase() has succeeded, a DatabaseError from a
// later step leads to the handler at the end, which drops the new database.
int create(const Options &o, const Db::TInstituteLayout &layout, Db::TInstituteDatabaseSetup &setup, const Db::TFirebirdTarget &target,
           const Db::TDatabaseSettings &timeouts)
{
    // The handler at the end removes both files by name, so neither may exist beforehand:
    // otherwise a failed run could delete a configuration that is in use.
    for (const QString &file : {o.workstationConfig, o.adminConfig})
        if (QFileInfo::exists(file))
            return fail(QStringLiteral("%1 exists already; nothing was created (move it away or name another file "
                                       "with --workstation-config / --admin-config)")
                            .arg(file));
    Db::TDatabaseSettings s = timeouts;
    s.User = layout.Reader();
    s.EditorUser = layout.Editor();
    if (!target.IsEmbedded()) {
        s.Password = Db::TInstituteDatabaseSetup::GeneratePassword();
        s.EditorPassword = Db::TInstituteDatabaseSetup::GeneratePassword();
    }
    // Must stay outside the try block: if this call throws, the handler must not run and drop
    // whatever database is already at that path.
    setup.CreateDatabase();
    bool written = false;
    try {
        setup.Open();
        QStringList created;
        // Both accounts are checked before the first password is changed, so a refusal leaves the
        // server's accounts as they were. With --reset-passwords the check passes, and existing
        // accounts get new passwords below.
        if (!target.IsEmbedded()) {
            for (const QString &account : {layout.Reader(), layout.Editor()})
                if (setup.AccountExists(account) && !o.resetPasswords)
                    throw Db::DatabaseError(QStringLiteral("the account %1 exists on the server and its password is not "
                                                       "known here: give --reset-passwords to give both accounts new "
                                                       "passwords (the site configuration of every other database "
                                                       "they serve must then be replaced too), or other names with "
                                                       "--reader / --editor")
                                            .arg(account));
        }
        // The files come before the passwords are set: if one cannot be written, the run stops
        // while the accounts are still unchanged. The generated passwords are not printed, so
        // these files are where the administrator finds them.
        writeConfig(o.workstationConfig, configText(target, s, false),
                    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
        // Set between the two writes, so that a failure of the second still removes the first;
        // removing a file that is not there merely returns false.
        written = true;
        writeConfig(o.adminConfig, configText(target, s, true), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        if (!target.IsEmbedded()) {
            for (const auto &[account, password] : {std::pair{s.User, s.Password}, std::pair{s.EditorUser, s.EditorPassword}}) {
                // AccountExists() has to be asked before SetAccountPassword(), so that the report
                // tells a fresh account from one whose password was replaced.
                created << (setup.AccountExists(account) ? QStringLiteral("%1 (new password)") : QStringLiteral("%1 (new)")).arg(account);
                setup.SetAccountPassword(account, password);
            }
        }
        setup.Build(o.demo);
        if (!target.IsEmbedded())
            for (const auto &[account, password] : {std::pair{s.User, s.Password}, std::pair{s.EditorUser, s.EditorPassword}}) {
                // Logs on with the same strings that went into the files, which tests the files'
                // passwords as well as the accounts. An empty answer means that the logon worked.
                const QString problem = setup.LogonProblem(account, password);
                if (!problem.isEmpty())
                    throw Db::DatabaseError(QStringLiteral("the account %1 does not log on with its new password: %2").arg(account, problem));
            }
        const Db::TLayoutDrift drift = setup.Drift();
        if (!drift.IsClean())
            throw Db::DatabaseError(QStringLiteral("the new database differs from the layout:\n  ") + drift.Findings().join(QStringLiteral("\n  ")));
        setup.Close();
        say(QStringLiteral("created %1%2").arg(target.ConnectionString(), o.demo ? QStringLiteral(" with the demo rows") : QString()));
        if (!created.isEmpty())
            say(QStringLiteral("accounts: %1").arg(created.join(QStringLiteral(", "))));
        say(QStringLiteral("wrote %1 (workstations: the read account; mode 0640)").arg(o.workstationConfig));
        say(QStringLiteral("wrote %1 (administrators: with the editor account; mode 0600)").arg(o.adminConfig));
        return 0;
    } catch (const Db::DatabaseError &) {
        // Reached only after CreateDatabase() succeeded, so what is dropped is the database of
        // this run. The rethrow below lets runInstituteDb() print the message and return 1.
        setup.DropDatabase();
        if (written) {
            QFile::remove(o.workstationConfig);
            QFile::remove(o.adminConfig);
        }
        throw;
    }
}

// Compares, repairs and compares again. Returns 0 when no difference is found, at the start or
// after the repair, and 1 when the owner check fails or differences remain.
int upgrade(Db::TInstituteDatabaseSetup &setup, const Db::TFirebirdTarget &target)
{
    setup.Open();
    // Comes before Repair(), so that a run refused here has repaired nothing.
    const QString owner = setup.OwnerProblem();
    if (!owner.isEmpty())
        return fail(owner);
    const Db::TLayoutDrift before = setup.Drift();
    if (before.IsClean()) {
        say(QStringLiteral("%1 is up to date; nothing changed").arg(target.ConnectionString()));
        return 0;
    }
    for (const QString &finding : before.Findings())
        say(QStringLiteral("found: ") + finding);
    setup.Repair(before);
    // Success is judged by a new comparison, not by Repair() having returned. If three differences
    // were found and one is left, that one is listed as `still:` and the exit code is 1.
    const Db::TLayoutDrift after = setup.Drift();
    if (!after.IsClean()) {
        for (const QString &finding : after.Findings())
            say(QStringLiteral("still: ") + finding);
        return fail(QStringLiteral("%1 was upgraded in part; the differences above remain").arg(target.ConnectionString()));
    }
    say(QStringLiteral("upgraded %1; every row kept").arg(target.ConnectionString()));
    return 0;
}

// Gathers layout differences and failed logons in one list and reports them together, so that one
// kind does not hide the other. It calls nothing that repairs.
int check(const Options &o, const Db::TInstituteLayout &layout, Db::TInstituteDatabaseSetup &setup, const Db::TFirebirdTarget &target)
{
    setup.Open();
    QStringList findings = setup.Drift().Findings();
    setup.Close();
    if (!target.IsEmbedded()) {
        const SiteConfig config = siteConfig(o);
        const Db::TDatabaseSettings s = Db::TDatabaseSettings::FromSiteConfig(config);
        const struct {
            const char *role;
            QString user, password;
        } logons[] = {{"workstations'", s.User, s.Password}, {"editor", s.EditorUser, s.EditorPassword}};
        for (const auto &logon : logons) {
            // The workstation file is written without the editor's password, so an account without
            // one is passed over and not counted as a finding.
            if (logon.password.isEmpty())
                continue;
            const QString problem = setup.LogonProblem(logon.user, logon.password);
            if (!problem.isEmpty())
                findings << QStringLiteral("the %1 account %2 does not log on with the password of %3: %4")
                                .arg(QString::fromLatin1(logon.role), logon.user, config.Description(), problem);
        }
        // This notice goes to stderr and is not added to findings: the exit code can still be 0,
        // and the user learns that this logon was not part of the check.
        if (s.Password.isEmpty())
            std::fprintf(stderr, "quorvel-cli %s: %s gives no workstation password; the logon was not tried\n", Name,
                         qUtf8Printable(config.Description()));
    }
    for (const QString &finding : findings)
        say(finding);
    if (!findings.isEmpty())
        return fail(QStringLiteral("%1 differs from this release in %2 point(s)").arg(target.ConnectionString()).arg(findings.size()));
    say(QStringLiteral("%1 matches this release (accounts %2 and %3)").arg(target.ConnectionString(), layout.Reader(), layout.Editor()));
    return 0;
}

// Exit codes: 2 for a command line that parse() refuses, 1 for a DatabaseError, a SiteConfigError
// or differences found, 0 for success.
int runInstituteDb(const QStringList &arguments)
{
    Options o;
    QString error;
    if (!parse(arguments, &o, &error))
        return fail(error, 2);
    try {
        const Db::TFirebirdTarget target = Db::TFirebirdTarget::Parse(o.target);
        const Db::TAdminCredentials admin = credentials(o, target);
        const Db::TDatabaseSettings site = Db::TDatabaseSettings::FromSiteConfig(siteConfig(o));
        // A new database takes the layout's default names, while upgrade and check deal with
        // accounts that an existing database already serves and take their names from the site
        // configuration. --reader and --editor override both.
        const QString reader = o.reader.isEmpty() ? (o.action == u"create" ? Db::TInstituteLayout::DefaultReader : site.User) : o.reader;
        const QString editor = o.editor.isEmpty() ? (o.action == u"create" ? Db::TInstituteLayout::DefaultEditor : site.EditorUser) : o.editor;
        const Db::TInstituteLayout layout(dataFolder(o), reader, editor);
        Db::TInstituteDatabaseSetup setup(layout, target, admin, site.ConnectTimeoutSeconds, site.StatementTimeoutSeconds);
        // A umask of 077 takes the group's and others' rights from new files: a requested 0666
        // becomes 0600. It holds for the whole process; writeConfig() later gives the group its
        // read right on the workstation file.
        if (o.action == u"create") {
            // The site configuration files hold passwords: private while written.
            umask(077);
            return create(o, layout, setup, target, site);
        }
        if (o.action == u"upgrade")
            return upgrade(setup, target);
        return check(o, layout, setup, target);
    } catch (const Db::DatabaseError &e) {
        return fail(e.Text());
    } catch (const SiteConfigError &e) {
        return fail(QString::fromUtf8(e.what()));
    }
}

const Quorvel::Cli::CliCommand command(
    Name,
    "institute-db create|upgrade|check TARGET [--credentials FILE] [--reader NAME] [--editor NAME]\n"
    "    [--workstation-config FILE] [--admin-config FILE] [--reset-passwords] [--demo] [--site-config FILE] [--data DIR]\n"
    "    the institute database on a Firebird server (host:/path.fdb, host/port:/path.fdb) or a file (/path.fdb):\n"
    "    create it with the program's accounts and write the two site configuration files; upgrade one of an\n"
    "    earlier release; check it against this release (exit 1 on any difference). The Firebird administrator\n"
    "    comes from ISC_USER/ISC_PASSWORD or --credentials FILE, never from the command line",
    runInstituteDb, Quorvel::Cli::CliCommand::Needs::NoFonts);

} // namespace
