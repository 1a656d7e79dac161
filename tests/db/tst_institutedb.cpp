// quorvel-cli institute-db on the real Firebird server, run as an institute's
// administrator would: create a database with the program's accounts and the
// two site configuration files, check it, upgrade one in the original layout,
// repair drift, refuse what it must refuse, and restore a backup made with
// gbak. The accounts are this run's own, so the server's other users and
// other test runs are not touched.
#include "cliprocess.h"
#include "firebirdtestdatabase.h"
#include "stallingproxy.h"
#include "siteconfig.h"
#include "tadmincredentials.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>
#include <QtTest>

#include <sys/stat.h>

namespace {

// Both sides use this one file: the test reads it for its own connections, and the commands get
// its path with --credentials.
const QString SysdbaFile = QStringLiteral("/etc/firebird/3.0/SYSDBA.password");

using Rows = QMap<QString, QList<QVariantMap>>; // table -> rows (column -> value)

// One connection to one database, open for the life of the object. Only the connection's name is
// kept; the methods look the handle up by it and pass false, so that the lookup does not open a
// connection that failed or was closed. Used as a temporary, as in admin(path)->AllRows(), the
// object disconnects at the end of the statement, before the next command works on the same
// database.
class Admin
{
public:
    // The random name keeps several objects apart in Qt's process-wide list of connections, for
    // instance a reader and an administrator at the same time. A failed open is not reported here:
    // a caller that expects failure, or wants a clear message, asks OpenError().
    Admin(const QString &server, const QString &path, const QString &user, const QString &password)
        : name_(QStringLiteral("admin-") + QUuid::createUuid().toString(QUuid::Id128))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), name_);
        db.setHostName(server);
        db.setDatabaseName(path);
        db.setUserName(user);
        db.setPassword(password);
        // Sets the connection's character set, so that text travels as UTF-8 both ways and names
        // with accents compare equal.
        db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
        db.open();
    }
    ~Admin()
    {
        // The handle returned here is a temporary that is gone at the end of the statement. That
        // matters for the next line: Qt warns about a connection that is removed while a handle to
        // it still exists.
        QSqlDatabase::database(name_, false).close();
        QSqlDatabase::removeDatabase(name_);
    }
    QString OpenError() const
    {
        const QSqlDatabase db = QSqlDatabase::database(name_, false);
        return db.isOpen() ? QString() : db.lastError().text();
    }
    // Empty on success, else the server's answer.
    QString Exec(const QString &sql) const
    {
        QSqlQuery query(QSqlDatabase::database(name_, false));
        return query.exec(sql) ? QString() : query.lastError().text();
    }
    // In a transaction of its own: some statements (user management) are
    // carried out, and refused, only when it commits.
    QString ExecAndCommit(const QString &sql) const
    {
        QSqlDatabase db = QSqlDatabase::database(name_, false);
        db.transaction();
        QSqlQuery query(db);
        // Two places can refuse: the statement itself, whose error is in the query, and the
        // commit, whose error is in the connection. The caller gets whichever came first as text.
        if (!query.exec(sql)) {
            db.rollback();
            return query.lastError().text();
        }
        // Releases the statement before the commit, so that no active query is left on the
        // transaction that is about to end.
        query.finish();
        return db.commit() ? QString() : db.lastError().text();
    }
    // Ends the whole test program when the statement fails, so callers never mistake an unreadable
    // table for an empty one and need no error check.
    QList<QVariantMap> Select(const QString &sql) const
    {
        QSqlQuery query(QSqlDatabase::database(name_, false));
        query.setForwardOnly(true);
        if (!query.exec(sql))
            qFatal("cannot read %s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
        QList<QVariantMap> rows;
        while (query.next()) {
            QVariantMap row;
            for (int i = 0; i < query.record().count(); ++i) {
                QVariant v = query.value(i);
                // Blob columns, such as the procedure and trigger sources, arrive as bytes; as
                // strings they can be printed and compared by text().
                if (v.typeId() == QMetaType::QByteArray)
                    v = QString::fromUtf8(v.toByteArray());
                // A null gets a visible mark, since text() would otherwise print it like an empty
                // string and a null turned into '' would go unnoticed.
                row.insert(query.record().fieldName(i), v.isNull() ? QVariant(QStringLiteral("<null>")) : v);
            }
            rows << row;
        }
        return rows;
    }
    // Every row of every table.
    Rows AllRows() const
    {
        // The system flag may itself be null, hence COALESCE; views have a RDB$VIEW_BLR and are
        // left out. A table without rows still gets an entry with an empty list. The name is
        // quoted in the second query, so it is taken exactly as the catalogue has it.
        Rows rows;
        for (const QVariantMap &t : Select(QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) AS N FROM RDB$RELATIONS "
                                                          "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL")))
            rows.insert(t.value("N").toString(), Select(QStringLiteral("SELECT * FROM \"%1\"").arg(t.value("N").toString())));
        return rows;
    }
    // Rows, rights, routines, indexes and generators, as sorted text.
    QStringList Everything() const
    {
        // A fingerprint of the database: two databases, or one at two moments, are compared with a
        // single QCOMPARE. Generators enter by name only, so a generator that has merely advanced
        // makes no difference, while a changed row, right or routine source does.
        QStringList all;
        const Rows rows = AllRows();
        for (auto it = rows.cbegin(); it != rows.cend(); ++it)
            for (const QVariantMap &row : it.value())
                all << it.key() + u' ' + text(row);
        // SYSDBA's own rights and rights on the system tables are filtered out. Rights come with
        // their grant option, triggers and indexes with their inactive flag, so a right that can
        // be passed on or a switched-off trigger shows as a difference.
        for (const char *sql :
             {"SELECT RDB$USER, RDB$USER_TYPE, RDB$PRIVILEGE, RDB$RELATION_NAME, RDB$FIELD_NAME, COALESCE(RDB$GRANT_OPTION, 0) AS GRANT_OPTION "
              "FROM RDB$USER_PRIVILEGES WHERE RDB$USER <> 'SYSDBA' AND RDB$RELATION_NAME NOT STARTING WITH 'RDB$' "
              "AND RDB$RELATION_NAME NOT STARTING WITH 'MON$' AND RDB$RELATION_NAME NOT STARTING WITH 'SEC$'",
              "SELECT RDB$PROCEDURE_NAME, RDB$PROCEDURE_SOURCE FROM RDB$PROCEDURES",
              "SELECT RDB$TRIGGER_NAME, RDB$TRIGGER_SOURCE, COALESCE(RDB$TRIGGER_INACTIVE, 0) AS I FROM RDB$TRIGGERS "
              "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0",
              "SELECT RDB$INDEX_NAME, RDB$RELATION_NAME, COALESCE(RDB$UNIQUE_FLAG, 0) AS U, COALESCE(RDB$INDEX_INACTIVE, 0) AS I FROM RDB$INDICES "
              "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0",
              "SELECT RDB$GENERATOR_NAME FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"})
            for (const QVariantMap &row : Select(QString::fromLatin1(sql)))
                all << text(row);
        // The queries have no ORDER BY, so the server may return equal content in any order;
        // sorting makes the lists comparable.
        all.sort();
        return all;
    }
    // The map is ordered by column name, so the text does not depend on the order of the columns
    // in the table: a counter row gives "VALUE=18; VARIABLE=CHN_Count". Trimming drops the blanks
    // that pad CHAR columns.
    static QString text(const QVariantMap &row)
    {
        QStringList parts;
        for (auto it = row.cbegin(); it != row.cend(); ++it)
            parts << it.key() + u'=' + it.value().toString().trimmed();
        return parts.join(QStringLiteral("; "));
    }

private:
    QString name_;
};

// Whether every row of `before` is in `after`, compared on the columns `before` has.
QStringList rowsLost(const Rows &before, const Rows &after)
{
    // Returns the rows that are missing, as text for the failure message; empty means nothing was
    // lost. A row with a changed value counts as lost too, because its old text is no longer
    // found. Rows that are only in `after` are ignored.
    QStringList lost;
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        QStringList present;
        // The row is a copy on purpose, as columns are taken out of it below. A table that no
        // longer exists yields an empty list here, so all its former rows are reported.
        for (QVariantMap row : after.value(it.key())) {
            // Drops columns that an upgrade added, such as DEFAULT_CC_KURZ in ACTUALMEMBERS;
            // otherwise no row of that table would match its old text. The first old row stands
            // for the table's columns. A table that was empty before has none to compare with, and
            // no rows to lose either.
            for (const QString &column : row.keys())
                if (!it.value().isEmpty() && !it.value().first().contains(column))
                    row.remove(column);
            present << Admin::text(row);
        }
        for (const QVariantMap &row : it.value()) {
            // A match is used up once found, so duplicates are counted: two equal rows before and
            // one after give one lost row.
            const qsizetype at = present.indexOf(Admin::text(row));
            if (at < 0)
                lost << it.key() + u' ' + Admin::text(row);
            else
                present.removeAt(at);
        }
    }
    return lost;
}

// Compares whole lines, so a finding that carries extra words, such as "with grant option", does
// not pass for the shorter one. Order and additional lines do not matter; a test that wants no
// further findings has to check their number separately.
QStringList linesAbsent(const QByteArray &output, const QStringList &expected)
{
    const QStringList lines = QString::fromUtf8(output).split(u'\n');
    QStringList absent;
    for (const QString &line : expected)
        if (!lines.contains(line))
            absent << line;
    return absent;
}

// Permission bits including set-id and sticky, to be compared with octal values such as 0640. A
// file that cannot be examined gives -1, which equals no mode, so the comparison fails.
int fileMode(const QString &path)
{
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 07777) : -1;
}

} // namespace

// Qt Test calls the slots in the order they are declared, and the order matters here. The first
// test creates the accounts, the database in main_ and the configuration files that later tests
// use, and the backup test looks for a form that workstationConfigurationLogsOn() has counted.
// Tests therefore begin by checking that what they need exists, where a missing database would
// otherwise give a misleading failure.
class TestInstituteDb : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void createWritesTwoConfigurationsAndChecksClean();
    void workstationConfigurationLogsOn();
    void checkReportsDriftAndUpgradeRepairsIt();
    void originalLayoutUpgradeKeepsEveryRow();
    void previousReleaseUpgradeIsClean();
    void refused_data();
    void refused();
    void silentServer_data();
    void silentServer();
    void changedWorkstationPasswordIsReported();
    void ownPasswordChangeRefusedAfterServerStep();
    void backupRestoresEveryRowAndRight();

private:
    TestSupport::CliRun cli(const QStringList &arguments, const QMap<QString, QString> &environment = {}) const;
    QString target(const QString &path) const { return server_ + u':' + path; }
    QString newPath(const QString &stem) const;
    std::unique_ptr<Admin> admin(const QString &path) const;
    QString runIsql(const QString &script) const;

    QTemporaryDir work_;
    // In Firebird's "host/port" form, as silentServer() takes it apart; target() puts a colon and
    // the path behind it.
    QString server_;
    QString folder_;
    QString reader_;
    QString editor_;
    Quorvel::Db::TAdminCredentials sysdba_;
    // Set just before the creation is tried. Empty means that no account can have been created
    // either, which cleanupTestCase() relies on.
    QString main_;
    // These two name the files whose passwords are in force at the moment. Whoever resets the
    // accounts' passwords must point them to the new files, as the drift test does; later logons
    // read the password from here.
    QString workstationConfig_;
    QString adminConfig_;
    // Database files to delete at the end. A path goes in before the database is created, so a
    // test that stops halfway leaves nothing behind.
    QStringList created_;
};

// Runs one institute-db command to its end and returns exit code and both outputs. Exit code -1
// stands for a crash or a run killed after two minutes, so it can be confused neither with success
// nor with the codes 1 and 2 that the tests expect for refusals.
TestSupport::CliRun TestInstituteDb::cli(const QStringList &arguments, const QMap<QString, QString> &environment) const
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // An administrator's account in the environment of whoever starts the tests would otherwise
    // decide which user the command logs on as. Tests that want these variables pass them in
    // `environment`.
    env.remove(QStringLiteral("ISC_USER"));
    env.remove(QStringLiteral("ISC_PASSWORD"));
    env.insert(QStringLiteral("QUORVEL_SITE_CONFIG"), adminConfig_.isEmpty() ? work_.filePath("none.ini") : adminConfig_);
    // Applied last, so a test can replace the site configuration chosen above, as silentServer()
    // does, or supply ISC_USER and ISC_PASSWORD, as refused() does.
    for (auto it = environment.cbegin(); it != environment.cend(); ++it)
        env.insert(it.key(), it.value());
    process.setProcessEnvironment(env);
    // The commands write relative file names, and their default configuration files, into the
    // temporary folder; the tests look for them there.
    process.setWorkingDirectory(work_.path());
    process.start(TestSupport::CliPath(), QStringList{QStringLiteral("institute-db")} + arguments);
    TestSupport::CliRun run;
    if (!process.waitForStarted())
        return run;
    if (!process.waitForFinished(120000))
        process.kill();
    // Needed after kill(), which does not wait: exit status and remaining output are settled only
    // once the process is gone. After a normal end this returns at once.
    process.waitForFinished();
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// The server rereads its configuration when the file changes: it must never
// see the file half written.
static bool replaceWhole(const QString &path, const QByteArray &content)
{
    // QSaveFile writes to a temporary file and puts it in place in commit(). After a short write
    // commit() is not reached, the temporary file is dropped and the old content stays.
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.commit();
}

QString TestInstituteDb::newPath(const QString &stem) const
{
    // Only makes up a name, for instance drift-1a2b3c4d.fdb; nothing is created. The random part
    // keeps runs that share the folder from meeting each other's files.
    return QDir(folder_).filePath(stem + u'-' + QUuid::createUuid().toString(QUuid::Id128).left(8) + QStringLiteral(".fdb"));
}

std::unique_ptr<Admin> TestInstituteDb::admin(const QString &path) const
{
    return std::make_unique<Admin>(server_, path, sysdba_.User, sysdba_.Password);
}

// Returns an empty string on success, else what isql printed, errors first. Anything on standard
// error counts as failure, even with exit code 0.
QString TestInstituteDb::runIsql(const QString &script) const
{
    const QString file = work_.filePath(QStringLiteral("script.sql"));
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(script.toUtf8()) < 0)
        return QStringLiteral("cannot write the script");
    // Flushes the script to disk; isql opens the file by name and would otherwise read it
    // incomplete.
    out.close();
    QProcess isql;
    // With -b isql stops at the first failing statement instead of running on with a half-built
    // database, and -ch makes it read the script as UTF-8, the encoding it was written in.
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-ch"),
                                           QStringLiteral("UTF8"), QStringLiteral("-i"), file});
    isql.waitForFinished(120000);
    QFile::remove(file);
    const QString err = QString::fromUtf8(isql.readAllStandardError());
    return isql.exitCode() == 0 && err.isEmpty() ? QString() : err + QString::fromUtf8(isql.readAllStandardOutput());
}

void TestInstituteDb::initTestCase()
{
    QVERIFY(work_.isValid());
    // Until a database is created, the runs read an empty site configuration.
    QFile none(work_.filePath(QStringLiteral("none.ini")));
    QVERIFY(none.open(QIODevice::WriteOnly));
    none.close();
    // The fixture leaves a small configuration file that says which server to use and in which
    // folder database files may be created. Without it there is nothing to test against, and a
    // failure here keeps Qt from running the other tests.
    const QString fixtureFile = qEnvironmentVariable("QUORVEL_FIREBIRD_FIXTURE");
    QVERIFY2(QFile::exists(fixtureFile), "the firebird fixture did not run");
    const Quorvel::SiteConfig fixture = Quorvel::SiteConfig::FromFile(fixtureFile);
    server_ = fixture.Value(QStringLiteral("Fixture"), QStringLiteral("Server"));
    folder_ = fixture.Value(QStringLiteral("Fixture"), QStringLiteral("CopyFolder"));
    sysdba_ = Quorvel::Db::TAdminCredentials::FromFile(SysdbaFile);
    // Upper case, because Firebird folds unquoted names to upper case: the names are used unquoted
    // in SQL here and compared literally with the command's reports. A run gets, say, QVR_1A2B3C4D
    // and QVE_1A2B3C4D.
    const QString run = QUuid::createUuid().toString(QUuid::Id128).left(8).toUpper();
    reader_ = QStringLiteral("QVR_") + run;
    editor_ = QStringLiteral("QVE_") + run;
    // The administrator's files lie in a folder others may read: the modes
    // of the written files are what keeps them private.
    QFile::setPermissions(work_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                            | QFileDevice::ReadOther | QFileDevice::ExeOther);
}

void TestInstituteDb::cleanupTestCase()
{
    // Dropping a user needs a connection to some database, and main_ serves for it; so this comes
    // before the files are deleted, and the block closes the connection first. Errors are ignored,
    // as an account may not exist after a failed creation.
    if (!main_.isEmpty()) {
        const auto db = admin(main_);
        db->Exec(QStringLiteral("DROP USER %1").arg(reader_));
        db->Exec(QStringLiteral("DROP USER %1").arg(editor_));
    }
    for (const QString &path : std::as_const(created_))
        QFile::remove(path);
}

void TestInstituteDb::createWritesTwoConfigurationsAndChecksClean()
{
    main_ = newPath(QStringLiteral("institute"));
    created_ << main_;
    const TestSupport::CliRun run =
        cli({QStringLiteral("create"), target(main_), QStringLiteral("--credentials"), SysdbaFile,
             QStringLiteral("--reader"), reader_, QStringLiteral("--editor"), editor_, QStringLiteral("--demo")});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    // Set only after the creation has succeeded, so that the "no database was created" checks of
    // later tests hold. The names are the command's defaults, as no others were given.
    workstationConfig_ = work_.filePath(QStringLiteral("quorvel-site.ini"));
    adminConfig_ = work_.filePath(QStringLiteral("quorvel-site-admin.ini"));

    // The workstations' file may be read by its group, the administrators' file, which also holds
    // the editor's password, by its owner alone.
    QCOMPARE(fileMode(workstationConfig_), 0640);
    QCOMPARE(fileMode(adminConfig_), 0600);
    const Quorvel::SiteConfig workstation = Quorvel::SiteConfig::FromFile(workstationConfig_);
    const Quorvel::SiteConfig administrators = Quorvel::SiteConfig::FromFile(adminConfig_);
    const QString db = QStringLiteral("Database");
    QCOMPARE(workstation.Value(db, "User"), reader_);
    QCOMPARE(workstation.Value(db, "Database"), main_);
    // The file handed out to workstations must not carry the password of the account that may
    // edit.
    QVERIFY(workstation.Value(db, "EditorPassword").isEmpty());
    QCOMPARE(administrators.Value(db, "EditorUser"), editor_);
    const QString readerPassword = workstation.Value(db, "Password");
    const QString editorPassword = administrators.Value(db, "EditorPassword");
    QVERIFY(readerPassword.size() >= 16 && editorPassword.size() >= 16 && readerPassword != editorPassword);
    QCOMPARE(administrators.Value(db, "Password"), readerPassword);
    // Both generated passwords and the administrator's own are looked for in both outputs.
    for (const QString &secret : {readerPassword, editorPassword, sysdba_.Password})
        QVERIFY2(!run.out.contains(secret.toUtf8()) && !run.err.contains(secret.toUtf8()), "a password was printed");

    const TestSupport::CliRun check = cli({QStringLiteral("check"), target(main_), QStringLiteral("--credentials"), SysdbaFile});
    QVERIFY2(check.exitCode == 0, (check.out + check.err).constData());
    QVERIFY(check.out.contains("matches this release"));

    // Creating it again changes nothing and keeps the files.
    const TestSupport::CliRun again =
        cli({QStringLiteral("create"), target(newPath(QStringLiteral("again"))), QStringLiteral("--credentials"), SysdbaFile,
             QStringLiteral("--reader"), reader_, QStringLiteral("--editor"), editor_});
    QCOMPARE(again.exitCode, 1);
    QVERIFY2(again.err.contains("quorvel-site.ini exists already"), again.err.constData());
    QCOMPARE(Quorvel::SiteConfig::FromFile(workstationConfig_).Value(db, "Password"), readerPassword);
}

void TestInstituteDb::workstationConfigurationLogsOn()
{
    QVERIFY2(!workstationConfig_.isEmpty(), "no database was created");
    // The program's own path: the catalogue lists, read with the read account.
    QProcess catalogues;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUORVEL_SITE_CONFIG"), workstationConfig_);
    catalogues.setProcessEnvironment(env);
    // Started directly and not through cli(), which adds institute-db to the arguments and sets
    // the administrators' configuration.
    catalogues.start(TestSupport::CliPath(), {QStringLiteral("catalogues")});
    QVERIFY(catalogues.waitForFinished(60000));
    const QByteArray out = catalogues.readAllStandardOutput();
    QVERIFY2(catalogues.exitCode() == 0, catalogues.readAllStandardError().constData());
    QVERIFY2(out.contains("acutely toxic"), out.constData());
    // The read account counts forms through the counter procedures, and
    // nothing more.
    const Quorvel::SiteConfig workstation = Quorvel::SiteConfig::FromFile(workstationConfig_);
    Admin reader(server_, main_, reader_, workstation.Value("Database", "Password"));
    QVERIFY2(reader.OpenError().isEmpty(), qPrintable(reader.OpenError()));
    // Leaves a counted form in main_ that backupRestoresEveryRowAndRight() looks for as
    // FORM_KEY=backup-form; changing the key here means changing it there. The direct UPDATE in
    // the next check must fail, since the read account reaches the counters through the procedures
    // alone.
    QCOMPARE(reader.Exec(QStringLiteral("EXECUTE PROCEDURE \"BUMP_CHN_COUNT\" ('backup-form')")), QString());
    QVERIFY(!reader.Exec(QStringLiteral("UPDATE \"SYSVAR\" SET \"VALUE\" = '5'")).isEmpty());
}

void TestInstituteDb::checkReportsDriftAndUpgradeRepairsIt()
{
    const QString path = newPath(QStringLiteral("drift"));
    created_ << path;
    // The accounts belong to the server, not to one database, and exist since the first test;
    // --reset-passwords gives them new ones. The two file options are needed because the default
    // files exist and would stop the creation.
    const TestSupport::CliRun create =
        cli({QStringLiteral("create"), target(path), QStringLiteral("--credentials"), SysdbaFile, QStringLiteral("--reader"),
             reader_, QStringLiteral("--editor"), editor_, QStringLiteral("--reset-passwords"),
             QStringLiteral("--workstation-config"), work_.filePath("drift.ini"), QStringLiteral("--admin-config"),
             work_.filePath("drift-admin.ini")});
    QVERIFY2(create.exitCode == 0, create.err.constData());
    // The accounts have new passwords now: the configurations name them.
    adminConfig_ = work_.filePath("drift-admin.ini");
    workstationConfig_ = work_.filePath("drift.ini");
    {
        // The block closes this connection before the command opens the same database.
        const auto db = admin(path);
        // Six changes that give eight findings. Each makes one of its own, and dropping
        // BUMP_XPS_COUNT takes two rights with it: the read account's right to execute it and the
        // procedure's own right to execute COUNT_FORM.
        const QStringList drift{
            QStringLiteral("GRANT DELETE ON \"ACTUALMEMBERS\" TO USER %1").arg(reader_),
            QStringLiteral("GRANT SELECT ON \"COUNTED_FORMS\" TO PUBLIC"),
            QStringLiteral("DROP INDEX \"IX_ACTUALMEMBERS_GROUP\""),
            QStringLiteral("DELETE FROM \"SYSVAR\" WHERE \"VARIABLE\" = 'XPS_Count'"),
            QStringLiteral("DROP PROCEDURE \"BUMP_XPS_COUNT\""),
            QStringLiteral("ALTER TRIGGER \"ACTUALMEMBERS_BU\" INACTIVE"),
        };
        for (const QString &sql : drift)
            QVERIFY2(db->Exec(sql).isEmpty(), qPrintable(sql + u' ' + db->Exec(sql)));
    }
    const TestSupport::CliRun check = cli({QStringLiteral("check"), target(path), QStringLiteral("--credentials"), SysdbaFile});
    QCOMPARE(check.exitCode, 1);
    const QStringList expected{
        QStringLiteral("right that should not be there: %1 may DELETE on \"ACTUALMEMBERS\"").arg(reader_),
        QStringLiteral("right that should not be there: PUBLIC may SELECT on \"COUNTED_FORMS\""),
        QStringLiteral("missing index: \"IX_ACTUALMEMBERS_GROUP\""),
        QStringLiteral("missing counter row in \"SYSVAR\": \"XPS_Count\""),
        QStringLiteral("missing procedure: \"BUMP_XPS_COUNT\""),
        QStringLiteral("missing right: %1 may EXECUTE on PROCEDURE \"BUMP_XPS_COUNT\"").arg(reader_),
        QStringLiteral("missing right: procedure \"BUMP_XPS_COUNT\" may EXECUTE on PROCEDURE \"COUNT_FORM\""),
        QStringLiteral("trigger of another release or inactive: \"ACTUALMEMBERS_BU\""),
    };
    const QStringList absent = linesAbsent(check.out, expected);
    QVERIFY2(absent.isEmpty(), qPrintable(absent.join(u'\n') + QStringLiteral("\nnot in:\n") + check.out));
    // linesAbsent() would let additional findings pass; the count of 8, equal to the expected
    // lines, rules them out.
    QVERIFY2(check.err.contains("differs from this release in 8 point(s)"), check.err.constData());

    const TestSupport::CliRun upgrade = cli({QStringLiteral("upgrade"), target(path), QStringLiteral("--credentials"), SysdbaFile});
    QVERIFY2(upgrade.exitCode == 0, (upgrade.out + upgrade.err).constData());
    const TestSupport::CliRun clean = cli({QStringLiteral("check"), target(path), QStringLiteral("--credentials"), SysdbaFile});
    QVERIFY2(clean.exitCode == 0, (clean.out + clean.err).constData());
}

void TestInstituteDb::originalLayoutUpgradeKeepsEveryRow()
{
    const QString path = newPath(QStringLiteral("original"));
    created_ << path;
    const QDir source(qEnvironmentVariable("QUORVEL_SOURCE_DIR"));
    QFile rightsFile(source.filePath(QStringLiteral("tests/db/fixtures/original-rights.sql")));
    QVERIFY(rightsFile.open(QIODevice::ReadOnly));
    QString rights = QString::fromUtf8(rightsFile.readAll());
    // The fixture's two accounts are replaced by this run's. The word boundaries keep QUORVEL from
    // matching inside QUORVELMAILER, so neither replacement touches the other's name.
    rights.replace(QRegularExpression(QStringLiteral("\\bQUORVELMAILER\\b")), editor_);
    rights.replace(QRegularExpression(QStringLiteral("\\bQUORVEL\\b")), reader_);
    const QString rightsPath = work_.filePath(QStringLiteral("original-rights.sql"));
    QFile out(rightsPath);
    QVERIFY(out.open(QIODevice::WriteOnly) && out.write(rights.toUtf8()) > 0);
    out.close();
    // The layout comes first and the rights last, since a grant needs the tables it names. All
    // seven values go into a single arg() call, so a percent sign in a path or password is not
    // taken for another placeholder.
    const QString problem = runIsql(
        QStringLiteral("SET SQL DIALECT 3;\nCREATE DATABASE '%1' USER '%2' PASSWORD '%3' PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8;\n"
                       "INPUT '%4';\nINPUT '%5';\nCOMMIT;\nINPUT '%6';\nINPUT '%7';\nCOMMIT;\n")
            .arg(target(path), sysdba_.User, sysdba_.Password, source.filePath("tests/db/fixtures/original-layout.sql"),
                 source.filePath("data/db/catalogue.sql"), source.filePath("data/db/seed.sql"), rightsPath));
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    const Rows before = admin(path)->AllRows();
    // Makes sure that the scripts really loaded their rows: with an empty `before`, rowsLost()
    // would find nothing missing whatever the upgrade did.
    QVERIFY(before.value("ACTUALMEMBERS").size() == 14 && before.value("SYSVAR").size() == 3);

    const TestSupport::CliRun check = cli({QStringLiteral("check"), target(path), QStringLiteral("--credentials"), SysdbaFile});
    QCOMPARE(check.exitCode, 1);
    const QStringList absent = linesAbsent(check.out, {
        QStringLiteral("missing column: \"ACTUALMEMBERS\".\"DEFAULT_CC_KURZ\""),
        QStringLiteral("missing table: \"COUNTED_FORMS\""),
        QStringLiteral("missing counter row in \"SYSVAR\": \"LastValidCheck\""),
        QStringLiteral("right that should not be there: %1 may UPDATE on \"SYSVAR\"").arg(reader_),
        QStringLiteral("right that should not be there: %1 may SELECT on \"GROUPS\" with grant option").arg(reader_),
        QStringLiteral("right that should not be there: %1 may USAGE on GENERATOR \"ZALUSERINDEXGEN\"").arg(editor_),
        QStringLiteral("right that should not be there: PUBLIC may DELETE on \"ACTUALMEMBERS\""),
    });
    QVERIFY2(absent.isEmpty(), qPrintable(absent.join(u'\n') + QStringLiteral("\nnot in:\n") + check.out));

    const TestSupport::CliRun upgrade = cli({QStringLiteral("upgrade"), target(path), QStringLiteral("--credentials"), SysdbaFile});
    QVERIFY2(upgrade.exitCode == 0, (upgrade.out + upgrade.err).constData());
    const TestSupport::CliRun clean = cli({QStringLiteral("check"), target(path), QStringLiteral("--credentials"), SysdbaFile});
    QVERIFY2(clean.exitCode == 0, (clean.out + clean.err).constData());
    const Rows after = admin(path)->AllRows();
    // Compared on the old columns, because the upgrade adds new ones to existing rows.
    const QStringList lost = rowsLost(before, after);
    QVERIFY2(lost.isEmpty(), qPrintable(lost.join(u'\n')));
    // The missing counter row was added; the counts of the year are kept.
    QCOMPARE(after.value("SYSVAR").size(), 4);

    // Once more: nothing to do, nothing changed.
    const QStringList upgraded = admin(path)->Everything();
    const TestSupport::CliRun again = cli({QStringLiteral("upgrade"), target(path), QStringLiteral("--credentials"), SysdbaFile});
    QVERIFY2(again.exitCode == 0, (again.out + again.err).constData());
    QVERIFY2(again.out.contains("is up to date; nothing changed"), again.out.constData());
    QCOMPARE(admin(path)->Everything(), upgraded);

    // The program counts on the upgraded database with the read account.
    const Quorvel::SiteConfig workstation = Quorvel::SiteConfig::FromFile(workstationConfig_);
    Admin reader(server_, path, reader_, workstation.Value("Database", "Password"));
    QCOMPARE(reader.Exec(QStringLiteral("EXECUTE PROCEDURE \"BUMP_CHN_COUNT\" ('original-form')")), QString());
    // 18 after this one call: counting goes on from the row that the upgrade kept. value(0) gives
    // an empty map if the row is missing, so that case fails the comparison and does not crash.
    QCOMPARE(admin(path)->Select(QStringLiteral("SELECT \"VALUE\" FROM \"SYSVAR\" WHERE \"VARIABLE\" = 'CHN_Count'")).value(0).value("VALUE").toString(),
             QStringLiteral("18"));
}

// A database of release 5.3.5 (the fixture's database taken back by
// tests/db/fixtures/previous-release.sql), with the fixture's accounts.
void TestInstituteDb::previousReleaseUpgradeIsClean()
{
    FirebirdTestDatabase copy;
    QVERIFY2(copy.Problem().isEmpty(), qPrintable(copy.Problem()));
    const QString previous = QDir(qEnvironmentVariable("QUORVEL_SOURCE_DIR")).filePath(QStringLiteral("tests/db/fixtures/previous-release.sql"));
    const QString problem = runIsql(QStringLiteral("CONNECT '%1' USER '%2' PASSWORD '%3';\nINPUT '%4';\nCOMMIT;\n")
                                        .arg(target(copy.Path()), sysdba_.User, sysdba_.Password, previous));
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // Taken after the script has brought the copy back to the older layout, so that only what the
    // upgrade does is measured.
    const Rows before = admin(copy.Path())->AllRows();
    // Named explicitly because this copy carries the fixture's accounts, while the configuration
    // that cli() passes along names the accounts of this run.
    const QStringList accounts{QStringLiteral("--reader"), QStringLiteral("QUORVEL"), QStringLiteral("--editor"),
                               QStringLiteral("QUORVELMAILER"), QStringLiteral("--credentials"), SysdbaFile};
    const TestSupport::CliRun check = cli(QStringList{QStringLiteral("check"), target(copy.Path())} + accounts);
    QCOMPARE(check.exitCode, 1);
    const QStringList absent = linesAbsent(check.out, {
        QStringLiteral("missing table: \"COUNTED_FORMS\""),
        QStringLiteral("right that should not be there: QUORVELMAILER may UPDATE on \"SYSVAR\""),
        QStringLiteral("right that should not be there: QUORVELMAILER may USAGE on GENERATOR \"ZALUSERINDEXGEN\""),
        QStringLiteral("missing index: \"IX_ACTUALMEMBERS_SURNAME\""),
    });
    QVERIFY2(absent.isEmpty(), qPrintable(absent.join(u'\n') + QStringLiteral("\nnot in:\n") + check.out));
    const TestSupport::CliRun upgrade = cli(QStringList{QStringLiteral("upgrade"), target(copy.Path())} + accounts);
    QVERIFY2(upgrade.exitCode == 0, (upgrade.out + upgrade.err).constData());
    const TestSupport::CliRun clean = cli(QStringList{QStringLiteral("check"), target(copy.Path())} + accounts);
    QVERIFY2(clean.exitCode == 0, (clean.out + clean.err).constData());
    const QStringList lost = rowsLost(before, admin(copy.Path())->AllRows());
    QVERIFY2(lost.isEmpty(), qPrintable(lost.join(u'\n')));
}

// Some values are filled in by refused(), as they are not known yet when the rows are written:
// user "EDITOR" becomes this run's editor with its password, password "SYSDBA" the real one, and
// an empty server this run's server. In these rows exit code 2 goes with a wrong command line, 1
// with a command that was refused or failed.
void TestInstituteDb::refused_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::newRow("wrong administrator password")
        << "check" << QString() << QStringList() << "SYSDBA" << "wrong-password" << 1
        << "Your user name and password are not defined";
    QTest::newRow("stopped server") << "check" << QStringLiteral("127.0.0.1/3059") << QStringList() << "SYSDBA"
                                    << "any" << 1 << "Unable to complete network request";
    QTest::newRow("not the owner") << "upgrade" << QString() << QStringList() << "EDITOR" << "EDITOR" << 1
                                   << "belongs to SYSDBA, not to EDITOR: run as its owner or as SYSDBA";
    QTest::newRow("no administrator password") << "check" << QString() << QStringList() << "SYSDBA" << "" << 1
                                               << "no password of the Firebird administrator";
    QTest::newRow("password on the command line") << "check" << QString() << QStringList{"--password", "x"} << "SYSDBA"
                                                   << "x" << 2 << "passwords are not taken from the command line";
    // Never over an existing database, and never dropping it on the way out.
    QTest::newRow("database exists") << "create" << QString()
                                     << QStringList{"--workstation-config", "w2.ini", "--admin-config", "a2.ini"}
                                     << "SYSDBA" << "SYSDBA" << 1 << "File exists";
    QTest::newRow("no database") << "check" << QString() << QStringList() << "SYSDBA" << "" << 2 << "usage: institute-db";
}

void TestInstituteDb::refused()
{
    QFETCH(QString, action);
    QFETCH(QString, server);
    QFETCH(QStringList, options);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QVERIFY2(!adminConfig_.isEmpty(), "no database was created");
    const Quorvel::SiteConfig administrators = Quorvel::SiteConfig::FromFile(adminConfig_);
    // The password is read from the current file, as the drift test may have reset it. The message
    // names the account too, so the placeholder is replaced there as well.
    if (user == u"EDITOR") {
        user = editor_;
        password = administrators.Value("Database", "EditorPassword");
        message.replace(QStringLiteral("EDITOR"), editor_);
    } else if (password == u"SYSDBA") {
        password = sysdba_.Password;
    }
    QStringList arguments{action};
    // Chosen by the row's tag: renaming "no database" in refused_data() would give that row a
    // target, and it would no longer test the missing argument.
    if (QTest::currentDataTag() != QByteArrayLiteral("no database"))
        arguments << (server.isEmpty() ? server_ : server) + u':' + main_;
    // User and password go through the environment, the way they are offered without a credentials
    // file.
    const TestSupport::CliRun run =
        cli(arguments + options, {{QStringLiteral("ISC_USER"), user}, {QStringLiteral("ISC_PASSWORD"), password}});
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.err.contains(message.toUtf8()), run.err.constData());
    // Whatever was refused, the database must still be there and open; this is what shows that the
    // failed create did not remove it.
    QVERIFY(Admin(server_, main_, sysdba_.User, sysdba_.Password).OpenError().isEmpty());
    QVERIFY(!QFile::exists(work_.filePath("w2.ini")));
    // An empty password is found in any text, so only a real one is looked for.
    QVERIFY(!password.isEmpty() ? !run.err.contains(password.toUtf8()) : true);
}

// A server that accepts the link and then says nothing (a relay that
// stops passing bytes stands in for it): the command ends after the bounds
// of the site configuration it reads, with a message saying so.
void TestInstituteDb::silentServer_data()
{
    // The numbers in the messages follow from the limits that silentServer() writes: 2 seconds for
    // connecting, and 2 + 2 = 4 where the statement limit is added.
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("silentFrom"); // the first link that gets no answer
    QTest::addColumn<QString>("message");
    QTest::newRow("check") << "check" << 1 << "did not answer within 2 seconds";
    QTest::newRow("upgrade") << "upgrade" << 1 << "did not answer within 2 seconds";
    QTest::newRow("create") << "create" << 1 << "did not answer within 2 seconds";
    // The look whether the server answers (three links: the probe, and the
    // attach to the database not there yet) passes; the creation's own link
    // then gets no answer: bounded by connect and statement time-out.
    QTest::newRow("create, silent after answering") << "create" << 4 << "did not answer within 4 seconds";
}

void TestInstituteDb::silentServer()
{
    QFETCH(QString, action);
    QFETCH(int, silentFrom);
    QFETCH(QString, message);
    QVERIFY2(!main_.isEmpty(), "no database was created");
    const QString bounds = work_.filePath(QStringLiteral("bounds.ini"));
    QFile file(bounds);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Database]\nConnectTimeoutSeconds = 2\nStatementTimeoutSeconds = 2\n");
    file.close();
    const QString host = server_.section(u'/', 0, 0);
    // The relay takes host and port apart from "host/port". The command talks to the relay, never
    // to the server directly, so silence can be switched on from a chosen connection.
    StallingProxy proxy(host, server_.section(u'/', 1, 1).toInt());
    QVERIFY(proxy.Listening());
    proxy.SilenceFromConnection(silentFrom);
    // Check and upgrade need a database that exists, create one that does not: with main_ it would
    // have a different reason to fail.
    const QString database = action == u"create" ? newPath(QStringLiteral("silent")) : main_;
    QElapsedTimer timer;
    timer.start();
    const TestSupport::CliRun run =
        cli({action, proxy.ServerName() + u':' + database, QStringLiteral("--credentials"), SysdbaFile,
             QStringLiteral("--workstation-config"), QStringLiteral("silent.ini"), QStringLiteral("--admin-config"),
             QStringLiteral("silent-admin.ini")},
            {{QStringLiteral("QUORVEL_SITE_CONFIG"), bounds}});
    // The time is logged for the reader and not checked; the verdict rests on exit code and
    // message.
    qInfo("%s ended after %lld ms", qPrintable(action), timer.elapsed());
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(message.toUtf8()), run.err.constData());
    QVERIFY(!QFile::exists(work_.filePath(QStringLiteral("silent.ini"))));
    // Without this, a command that failed before its link went silent could pass: for the last row
    // the relay must have seen at least four connections.
    QVERIFY2(proxy.Connections() >= silentFrom, "the server was not reached as planned");
}

void TestInstituteDb::changedWorkstationPasswordIsReported()
{
    QVERIFY2(!workstationConfig_.isEmpty(), "no database was created");
    const Quorvel::SiteConfig workstation = Quorvel::SiteConfig::FromFile(workstationConfig_);
    const QString password = workstation.Value("Database", "Password");
    {
        // Any workstation holds the read account and its password; Firebird 3
        // lets an account change its own password.
        Admin reader(server_, main_, reader_, password);
        QVERIFY2(reader.OpenError().isEmpty(), qPrintable(reader.OpenError()));
        // The server carries out user management at the commit, so a plain Exec() could miss a
        // refusal.
        QCOMPARE(reader.ExecAndCommit(QStringLiteral("ALTER USER %1 SET PASSWORD 'Changed2024'").arg(reader_)), QString());
    }
    // The account now has another password than the file says, which the check can only notice by
    // logging on with the file's password.
    const TestSupport::CliRun check = cli({QStringLiteral("check"), target(main_), QStringLiteral("--credentials"), SysdbaFile,
                                           QStringLiteral("--site-config"), workstationConfig_});
    // The administrator's own run checks the site configuration it is given.
    QCOMPARE(check.exitCode, 1);
    QVERIFY2(check.out.contains(QStringLiteral("the workstations' account %1 does not log on with the password of")
                                    .arg(reader_).toUtf8()),
             check.out.constData());
    QVERIFY(!check.out.contains(password.toUtf8()));
    // The rotation docs/database.md describes: a new password by the
    // administrator, then the configuration handed out again.
    QCOMPARE(admin(main_)->Exec(QStringLiteral("ALTER USER %1 PASSWORD '%2'").arg(reader_, password)), QString());
    const TestSupport::CliRun clean = cli({QStringLiteral("check"), target(main_), QStringLiteral("--credentials"), SysdbaFile,
                                           QStringLiteral("--site-config"), workstationConfig_});
    QVERIFY2(clean.exitCode == 0, (clean.out + clean.err).constData());
}

// The one-time server step of the deployment guide, taken in a database that
// is its own security database (an alias with "SecurityDatabase" in
// databases.conf): the shared server's own security database cannot be
// changed while it runs, and the other tests need it as it is. While the
// alias is listed, logons of other tests to the same server have failed, so
// the step runs alone (the CTest entry tst_institutedb_server_step).
void TestInstituteDb::ownPasswordChangeRefusedAfterServerStep()
{
    if (qEnvironmentVariableIsEmpty("QUORVEL_ALONE_ON_SERVER"))
        QSKIP("changes the server's databases.conf: runs alone as tst_institutedb_server_step");
    const QString configPath = QStringLiteral("/etc/firebird/3.0/databases.conf");
    QFile config(configPath);
    if (!QFileInfo(configPath).isWritable())
        QSKIP("databases.conf of the server is not writable (not root)");
    QVERIFY(config.open(QIODevice::ReadOnly));
    const QByteArray original = config.readAll();
    config.close();
    const QString run = QUuid::createUuid().toString(QUuid::Id128).left(8);
    const QString alias = QStringLiteral("quorvel_selfsec_") + run;
    const QString path = newPath(QStringLiteral("selfsec"));
    created_ << path;
    // The destructor puts databases.conf back on every way out, including the early return of a
    // failed QVERIFY. It is therefore declared before the file is changed.
    struct Restore {
        QString path;
        QByteArray content;
        ~Restore()
        {
            // The server compares the file's time in whole seconds: restored
            // within the same second, the changed list would stay in force.
            QThread::msleep(1100);
            replaceWhole(path, content);
        }
    } restore{configPath, original};
    // The entry is appended, so the server's existing aliases stay in force. It names the alias
    // itself as its security database, which makes the accounts created below valid in this
    // database only.
    QVERIFY(replaceWhole(configPath, original
                                         + QStringLiteral("\n# tst_institutedb (removed again by the test)\n%1 = %2\n{\n"
                                                          "\tSecurityDatabase = %1\n}\n")
                                               .arg(alias, path)
                                               .toUtf8()));

    // Built with the embedded engine, as root: the database's first accounts
    // live in the database itself, so no server can check a password yet.
    const QString sysdbaPassword = QStringLiteral("Own") + run;
    const QString readerPassword = QStringLiteral("Read") + run;
    const QString step = QDir(qEnvironmentVariable("QUORVEL_SOURCE_DIR")).filePath(QStringLiteral("data/db/refuse-password-change.sql"));
    const QString lock = work_.filePath(QStringLiteral("embedded-lock"));
    QDir().mkpath(lock);
    // Set in this process because isql inherits it: the embedded engine then keeps its lock files
    // in a folder of its own and not in the one the running server uses. It is taken back before
    // the result is checked, so a failure does not leave it set.
    qputenv("FIREBIRD_LOCK", lock.toUtf8());
    // The alias stands without a host, so isql opens it with the embedded engine and not through
    // the server. The accounts are committed before the step under test is applied.
    const QString problem = runIsql(QStringLiteral("CREATE DATABASE '%1' USER 'SYSDBA' DEFAULT CHARACTER SET UTF8;\n"
                                                   "CREATE USER SYSDBA PASSWORD '%2';\nCREATE USER %3 PASSWORD '%4';\nCOMMIT;\n"
                                                   "INPUT '%5';\nCOMMIT;\n")
                                        .arg(alias, sysdbaPassword, reader_, readerPassword, step));
    qunsetenv("FIREBIRD_LOCK");
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // The file was created by the user of this test; the wide mode lets the server open and write
    // it under whatever account it runs.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                    | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther);

    {
        Admin reader(server_, alias, reader_, readerPassword);
        QVERIFY2(reader.OpenError().isEmpty(), qPrintable(reader.OpenError()));
        // The same statement succeeds in changedWorkstationPasswordIsReported(); the step applied
        // above makes the difference.
        const QString refused = reader.ExecAndCommit(QStringLiteral("ALTER USER %1 SET PASSWORD 'Changed2024'").arg(reader_));
        QVERIFY2(refused.contains(QStringLiteral("no permission for UPDATE access to COLUMN PLG$SRP_VIEW")), qPrintable(refused));
    }
    // The error text alone does not prove that nothing changed, so both logons are tried: the new
    // password must fail and the old one must still work.
    QVERIFY(!Admin(server_, alias, reader_, QStringLiteral("Changed2024")).OpenError().isEmpty());
    QVERIFY(Admin(server_, alias, reader_, readerPassword).OpenError().isEmpty());
    // The administrator still rotates it.
    {
        Admin owner(server_, alias, QStringLiteral("SYSDBA"), sysdbaPassword);
        QVERIFY2(owner.OpenError().isEmpty(), qPrintable(owner.OpenError()));
        // The step must take the right only from the account itself; otherwise the administrator
        // could no longer hand out a new password.
        QCOMPARE(owner.ExecAndCommit(QStringLiteral("ALTER USER %1 PASSWORD 'Rotated2024'").arg(reader_)), QString());
    }
    QVERIFY(Admin(server_, alias, reader_, QStringLiteral("Rotated2024")).OpenError().isEmpty());
}

void TestInstituteDb::backupRestoresEveryRowAndRight()
{
    QVERIFY2(!main_.isEmpty(), "no database was created");
    const QString backup = work_.filePath(QStringLiteral("institute.fbk"));
    const QString restored = newPath(QStringLiteral("restored"));
    created_ << restored;
    // Returns an empty string on success, else gbak's output and error text in one. The
    // credentials go through the environment and so do not appear among the arguments.
    auto gbak = [&](const QStringList &arguments) {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ISC_USER"), sysdba_.User);
        env.insert(QStringLiteral("ISC_PASSWORD"), sysdba_.Password);
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral("gbak"), arguments);
        process.waitForFinished(120000);
        return process.exitCode() == 0 ? QString() : QString::fromUtf8(process.readAll()) + QStringLiteral(" (failed)");
    };
    // Backed up through the server, while main_ may stay in use. The restore then creates a new
    // database from the file, which is why it needs a path that does not exist yet.
    QCOMPARE(gbak({QStringLiteral("-b"), target(main_), backup}), QString());
    QCOMPARE(gbak({QStringLiteral("-c"), backup, target(restored)}), QString());

    const QStringList original = admin(main_)->Everything();
    // Filled: the demo members and a form counted by a workstation.
    QVERIFY(std::any_of(original.cbegin(), original.cend(), [](const QString &s) { return s.contains("FORM_KEY=backup-form"); }));
    QVERIFY(std::any_of(original.cbegin(), original.cend(), [](const QString &s) { return s.contains("SURNAME=O'Brien"); }));
    // Compares rows, rights, routine sources, triggers, indexes and generator names at once; the
    // check that follows adds the command's own opinion of the restored database.
    QCOMPARE(admin(restored)->Everything(), original);
    const TestSupport::CliRun check = cli({QStringLiteral("check"), target(restored), QStringLiteral("--credentials"), SysdbaFile});
    QVERIFY2(check.exitCode == 0, (check.out + check.err).constData());
}

// Without a GUI application object, so the tests also run on a machine without a display.
QTEST_GUILESS_MAIN(TestInstituteDb)
#include "tst_institutedb.moc"
