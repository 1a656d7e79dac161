/*
 * Gives one test a database file of its own, copied from the fixture's template, and deletes it at
 * the end. The constructor reads server, account and folders from the fixture file, copies, then
 * connects; it stops at the first obstacle and leaves the reason in problem_, so a test checks
 * that before using the rest. Exec() and Scalar() look up the constructor's connection by name,
 * TryAs() opens a short-lived one for another account, and administrator commands run in a bash
 * process.
 */
#include "firebirdtestdatabase.h"

#include "siteconfig.h"

#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QtGlobal>

namespace {

// Returns the connection whether or not it opened, so callers have to look at isOpen(). Qt
// replaces an existing connection of the same name, hence the distinct names used below.
QSqlDatabase openAs(const QString &name, const QString &server, const QString &path, const QString &user,
                    const QString &password)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), name);
    db.setHostName(server);
    db.setDatabaseName(path);
    db.setUserName(user);
    db.setPassword(password);
    db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    db.open();
    return db;
}

} // namespace

FirebirdTestDatabase::FirebirdTestDatabase()
{
    const QString fixtureFile = qEnvironmentVariable("QUORVEL_FIREBIRD_FIXTURE");
    if (fixtureFile.isEmpty() || !QFile::exists(fixtureFile)) {
        problem_ = QStringLiteral("the firebird fixture did not run (no %1)").arg(fixtureFile);
        return;
    }
    const Quorvel::SiteConfig fixture = Quorvel::SiteConfig::FromFile(fixtureFile);
    const QString section = QStringLiteral("Fixture");
    server_ = fixture.Value(section, QStringLiteral("Server"));
    testUser_ = fixture.Value(section, QStringLiteral("TestUser"));
    testPassword_ = fixture.Value(section, QStringLiteral("TestPassword"));
    // The first 12 of 32 random hex digits tie the file name and the connection name together and
    // keep parallel runs apart.
    const QString uid = QUuid::createUuid().toString(QUuid::Id128).left(12);
    path_ = fixture.Value(section, QStringLiteral("CopyFolder")) + QStringLiteral("/copy-%1.fdb").arg(uid);
    if (!QFile::copy(fixture.Value(section, QStringLiteral("Template")), path_)) {
        problem_ = QStringLiteral("cannot copy the template database to %1").arg(path_);
        return;
    }
    // The Firebird server opens the file under its own account, which need not be the one that
    // made the copy.
    QFile::setPermissions(path_, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                     | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther);
    // Set after the copy has succeeded: the destructor takes an empty name to mean there is no
    // connection to drop. If opening fails, the name stays set and the cleanup still runs.
    connectionName_ = QStringLiteral("test-admin-") + uid;
    QSqlDatabase db = openAs(connectionName_, server_, path_, testUser_, testPassword_);
    if (!db.isOpen())
        problem_ = QStringLiteral("cannot open the test copy: %1").arg(db.lastError().text());
}

FirebirdTestDatabase::~FirebirdTestDatabase()
{
    if (!connectionName_.isEmpty()) {
        // false keeps Qt from reopening a closed connection. The handle is a temporary, gone
        // before removeDatabase(), which wants no handle left in use.
        QSqlDatabase::database(connectionName_, false).close();
        QSqlDatabase::removeDatabase(connectionName_);
    }
    if (!path_.isEmpty())
        QFile::remove(path_);
}

Quorvel::Db::TDatabaseSettings FirebirdTestDatabase::Settings() const
{
    Quorvel::Db::TDatabaseSettings settings = Quorvel::Db::TDatabaseSettings::FromSiteConfig();
    settings.Database = path_;
    return settings;
}

// A statement that cannot be prepared or run ends the test process through qFatal(), so callers
// have no result to check.
void FirebirdTestDatabase::Exec(const QString &sql, const QVariantMap &parameters)
{
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    QSqlQuery query(db);
    if (!query.prepare(sql))
        qFatal("cannot prepare %s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
    // Keys come without the colon: a key "v" fills the placeholder :v.
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it)
        query.bindValue(u':' + it.key(), it.value());
    if (!query.exec())
        qFatal("cannot run %s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
}

QVariant FirebirdTestDatabase::Scalar(const QString &sql, const QVariantMap &parameters)
{
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    QSqlQuery query(db);
    query.prepare(sql);
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it)
        query.bindValue(u':' + it.key(), it.value());
    // A query without rows is as fatal as a failing one. A row holding NULL passes and gives a
    // null QVariant.
    if (!query.exec() || !query.next())
        qFatal("cannot read %s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
    return query.value(0);
}

QSqlDatabase FirebirdTestDatabase::OpenAsTestAccount(const QString &connectionName) const
{
    return openAs(connectionName, server_, path_, testUser_, testPassword_);
}

// Tells whether the account may run the statement: the work is rolled back even on success, so the
// data stays as it was. A refused logon is told apart by the prefix "cannot connect: ".
QString FirebirdTestDatabase::TryAs(const QString &user, const QString &password, const QString &sql)
{
    const QString name = QStringLiteral("test-as-") + QUuid::createUuid().toString(QUuid::Id128);
    QString error;
    {
        QSqlDatabase db = openAs(name, server_, path_, user, password);
        if (!db.isOpen()) {
            error = QStringLiteral("cannot connect: ") + db.lastError().text();
        } else {
            db.transaction();
            QSqlQuery query(db);
            if (!query.exec(sql))
                error = query.lastError().text();
            // Ends the statement first, since an active SELECT can make a rollback fail.
            query.finish();
            db.rollback();
            db.close();
        }
    }
    // Has to follow the inner block, where the query and the connection handle are destroyed.
    QSqlDatabase::removeDatabase(name);
    return error;
}

QString FirebirdTestDatabase::RunAsAdministrator(const QString &command, const QStringList &arguments,
                                                 int timeoutMs) const
{
    QProcess run;
    run.setProcessChannelMode(QProcess::MergedChannels);
    // After -c, bash takes the next argument as $0 ("admin"), so the database becomes $1 and the
    // caller's arguments start at $2. With -e a password file that cannot be read, or a failing
    // step in the command, ends the run with an error.
    run.start(QStringLiteral("bash"),
              QStringList{QStringLiteral("-ec"),
                          QStringLiteral(". /etc/firebird/3.0/SYSDBA.password; export ISC_USER ISC_PASSWORD; ") + command,
                          QStringLiteral("admin"), server_ + u':' + path_}
                  + arguments);
    // waitForFinished() is also false when bash cannot be started. After a time-out the QProcess
    // destructor kills what is still running. The merged channels put error output into the
    // returned text.
    if (!run.waitForFinished(timeoutMs) || run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0)
        return command + QStringLiteral(" failed: ") + QString::fromUtf8(run.readAll());
    return QString();
}

QString FirebirdTestDatabase::RunScriptAsAdministrator(const QString &scriptFile, int timeoutMs) const
{
    // -b makes isql stop at the first error with a failing exit code, which RunAsAdministrator()
    // needs to notice it. The quotes keep paths with spaces whole.
    return RunAsAdministrator(QStringLiteral("isql-fb -q -b -ch UTF8 -i \"$2\" \"$1\""), {scriptFile}, timeoutMs);
}
