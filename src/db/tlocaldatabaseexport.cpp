/*
 * Copies a fixed list of tables from the institute connection into a new SQLite file. Run builds
 * the file under a temporary name and calls copyTable for each table inside one transaction;
 * copyTable derives the columns from the source's result and inserts row by row. Errors travel as
 * DatabaseError up to Run, which removes the partial file and passes them on. The file under the
 * target's name is touched only by the final rename.
 */
#include "tlocaldatabaseexport.h"

#include "databaseerror.h"
#include "tconnection.h"
#include "tquery.h"

#include <QFile>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace Quorvel::Db {

namespace {

// Doubles quotation marks inside the name, as SQL requires: a"b becomes "a""b".
QString quoted(const QString &name)
{
    return u'"' + QString(name).replace(u'"', QLatin1String("\"\"")) + u'"';
}

// SQLite takes a declared type as a preference for storage, not as a constraint. Strings and types
// not listed end up as VARCHAR.
QString sqliteType(const QMetaType &type)
{
    switch (type.id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return QStringLiteral("INTEGER");
    case QMetaType::Double:
    case QMetaType::Float:
        return QStringLiteral("DOUBLE PRECISION");
    case QMetaType::QByteArray:
        return QStringLiteral("BLOB");
    case QMetaType::QDate:
        return QStringLiteral("DATE");
    case QMetaType::QDateTime:
        return QStringLiteral("TIMESTAMP");
    default:
        return QStringLiteral("VARCHAR");
    }
}

[[noreturn]] void fail(const QString &what, const QSqlError &error)
{
    throw DatabaseError(what + QLatin1String(": ") + error.text());
}

// Reads through TQuery, so every wait on the institute server is bounded.
int copyTable(const TConnection &source, QSqlDatabase target, const QString &table)
{
    TQuery read(source, {QStringLiteral("select * from %1").arg(quoted(table))});
    read.Open();
    // The field order of this record fixes the column list, the placeholders and the bind
    // positions below, so all three must go through it alike. Only names and types are carried
    // over, not keys, defaults or NOT NULL.
    const QSqlRecord record = read.Record();
    QStringList columns, placeholders;
    for (int i = 0; i < record.count(); ++i) {
        columns << quoted(record.fieldName(i)) + u' ' + sqliteType(record.field(i).metaType());
        placeholders << QStringLiteral("?");
    }
    QSqlQuery write(target);
    if (!write.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(quoted(table), columns.join(QLatin1String(", ")))))
        fail(QStringLiteral("Creating \"%1\"").arg(table), write.lastError());
    QStringList names;
    for (int i = 0; i < record.count(); ++i)
        names << quoted(record.fieldName(i));
    if (!write.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                           .arg(quoted(table), names.join(QLatin1String(", ")), placeholders.join(QLatin1String(", ")))))
        fail(QStringLiteral("Preparing \"%1\"").arg(table), write.lastError());
    const bool organisation = table == QLatin1String("ORGANISATION");
    const int nameColumn = record.indexOf(QStringLiteral("PARAMETER_NAME"));
    int rows = 0;
    // Open already stands on the first row, so the loop tests Eof first and calls Next only after
    // a row is done; calling Next at the start would skip a row.
    for (bool more = !read.Eof(); more; more = read.Next()) {
        const QSqlQuery &row = read.Query();
        // Trimming matters because the check looks at the end of the name, where padding blanks
        // would hide the suffix.
        if (organisation && nameColumn >= 0
            && TLocalDatabaseExport::IsWithheldParameter(row.value(nameColumn).toString().trimmed()))
            continue;
        for (int i = 0; i < record.count(); ++i)
            write.bindValue(i, row.value(i));
        if (!write.exec())
            fail(QStringLiteral("Writing \"%1\"").arg(table), write.lastError());
        // Withheld rows never get here, so the count is the number of rows written.
        ++rows;
    }
    return rows;
}

} // namespace

// The order here is the order of copying and of the counts that Run returns.
const QStringList &TLocalDatabaseExport::Tables()
{
    static const QStringList tables{
        QStringLiteral("TOXICITY"),      QStringLiteral("PROPERTIES"),         QStringLiteral("PROPERTIES_CHN"),
        QStringLiteral("PROPERTIES_XPS"), QStringLiteral("XPS_EXPORTS"),       QStringLiteral("PURIFICATION"),
        QStringLiteral("XPS_ADDEXPERIMENTS"), QStringLiteral("MS_SOLVENTS"),   QStringLiteral("MS_REQUEST2"),
        QStringLiteral("MS_METHOD"),     QStringLiteral("MS_SEPARATION"),      QStringLiteral("ORGANISATION")};
    return tables;
}

// Only the ending counts, in upper or lower case: "Mail_Login" and "MAIL_PASS" are withheld,
// "Login_Page" is not.
bool TLocalDatabaseExport::IsWithheldParameter(const QString &parameterName)
{
    return parameterName.endsWith(QLatin1String("_Login"), Qt::CaseInsensitive)
        || parameterName.endsWith(QLatin1String("_Pass"), Qt::CaseInsensitive);
}

QList<TLocalDatabaseExport::TableCount> TLocalDatabaseExport::Run(const TConnection &source, const QString &target)
{
    if (!source.IsOpen())
        throw DatabaseError(QStringLiteral("The institute database is not open."));
    // Lies in the target's directory, so the rename stays within one file system. A leftover from
    // an interrupted run has to go first, since its tables would make CREATE TABLE fail.
    const QString partial = target + QStringLiteral(".part");
    QFile::remove(partial);
    // Qt replaces a connection when its name is added again, so each run takes a name of its own.
    const QString name = QStringLiteral("local-export-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QList<TableCount> counts;
    {
        // The handle lives in this block because Qt wants no copy of it left when removeDatabase
        // is called.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(partial);
        try {
            if (!db.open())
                fail(QStringLiteral("Creating \"%1\"").arg(partial), db.lastError());
            // One transaction for all tables spares SQLite a write to disk for each inserted row.
            db.transaction();
            for (const QString &table : Tables())
                counts.append({table, copyTable(source, db, table)});
            if (!db.commit())
                fail(QStringLiteral("Writing \"%1\"").arg(partial), db.lastError());
            db.close();
        } catch (...) {
            db.close();
            // Here the handle is still in scope, so it is emptied by hand before the connection is
            // removed.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            QFile::remove(partial);
            throw;
        }
    }
    QSqlDatabase::removeDatabase(name);
    // rename() replaces the old file in one step: there is never a moment
    // without a complete database under the target's name.
    if (::rename(QFile::encodeName(partial).constData(), QFile::encodeName(target).constData()) != 0) {
        // Read before the file is removed, as that call may change errno.
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(partial);
        throw DatabaseError(QStringLiteral("Cannot write \"%1\": %2").arg(target, reason));
    }
    return counts;
}

} // namespace Quorvel::Db
