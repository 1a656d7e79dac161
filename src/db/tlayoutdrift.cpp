/*
 * Compares the layout that a release expects with what the Firebird system tables report and
 * collects the differences by name. Read runs one query per kind of object, keeps the answers in
 * sets and maps, and walks the layout against them, with tables first and rights last. The report
 * methods then work on the filled lists without touching the database: Findings turns them into
 * lines, IsClean asks whether there are any lines, and RoutinesDiffer looks only at exceptions,
 * procedures and triggers. A query that cannot be executed throws out of Read, so no half-filled
 * result is returned.
 */
#include "tlayoutdrift.h"

#include "databaseerror.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace Quorvel::Db {

namespace {

// Firebird pads the names in its system tables with blanks, so without trimming "SYSVAR   " would
// not equal "SYSVAR". Byte arrays are decoded as UTF-8, and NULL becomes an empty string.
QString text(const QVariant &value)
{
    if (value.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(value.toByteArray()).trimmed();
    return value.toString().trimmed();
}

// Copies the whole result into memory, so the query is finished before the caller starts to
// compare and possibly runs the next one.
QList<QVariantList> rows(QSqlDatabase db, const QString &sql)
{
    QSqlQuery query(db);
    // The loop below only moves forward, so the driver need not keep rows it has already passed.
    query.setForwardOnly(true);
    if (!query.exec(sql))
        throw DatabaseError::FromSqlError(QStringLiteral("cannot read the database's layout"), query.lastError());
    QList<QVariantList> result;
    while (query.next()) {
        QVariantList row;
        for (int i = 0; i < query.record().count(); ++i)
            row << query.value(i);
        result << row;
    }
    return result;
}

QSet<QString> names(QSqlDatabase db, const QString &sql)
{
    QSet<QString> result;
    for (const QVariantList &row : rows(db, sql))
        result.insert(text(row.value(0)));
    return result;
}

// Makes text for a report, not SQL: the names A and B become "A", "B", and nothing inside a name
// is escaped.
QString quoted(const QStringList &list)
{
    QStringList q;
    for (const QString &s : list)
        q << u'"' + s + u'"';
    return q.join(QStringLiteral(", "));
}

} // namespace

// Goes through Findings, so a new list counts here as soon as Findings reports it, and goes
// unnoticed until then.
bool TLayoutDrift::IsClean() const
{
    return Findings().isEmpty();
}

bool TLayoutDrift::RoutinesDiffer() const
{
    return !MissingExceptions.isEmpty() || !MissingProcedures.isEmpty() || !OutdatedProcedures.isEmpty()
           || !MissingTriggers.isEmpty() || !OutdatedTriggers.isEmpty();
}

QStringList TLayoutDrift::Findings() const
{
    QStringList findings;
    // An empty list adds no line, which IsClean relies on. A filled one gives a single line for
    // its kind, such as: missing table: "A", "B".
    auto add = [&](const QString &what, const QStringList &list) {
        if (!list.isEmpty())
            findings << QStringLiteral("%1: %2").arg(what, quoted(list));
    };
    add(QStringLiteral("missing table"), MissingTables);
    for (const auto &[table, column] : MissingColumns)
        findings << QStringLiteral("missing column: \"%1\".\"%2\"").arg(table, column);
    add(QStringLiteral("table without primary key"), MissingPrimaryKeys);
    add(QStringLiteral("missing index"), MissingIndexes);
    add(QStringLiteral("inactive index"), InactiveIndexes);
    add(QStringLiteral("missing generator"), MissingGenerators);
    add(QStringLiteral("missing exception"), MissingExceptions);
    add(QStringLiteral("missing procedure"), MissingProcedures);
    add(QStringLiteral("procedure of another release"), OutdatedProcedures);
    add(QStringLiteral("missing trigger"), MissingTriggers);
    add(QStringLiteral("trigger of another release or inactive"), OutdatedTriggers);
    add(QStringLiteral("missing counter row in \"SYSVAR\""), MissingCounterRows);
    add(QStringLiteral("account missing on the server"), MissingAccounts);
    for (const TRight &right : MissingRights)
        findings << QStringLiteral("missing right: %1").arg(right.Description());
    for (const TRight &right : ExtraRights)
        findings << QStringLiteral("right that should not be there: %1").arg(right.Description());
    return findings;
}

TLayoutDrift TLayoutDrift::Read(const TInstituteLayout &layout, QSqlDatabase db, bool accounts)
{
    TLayoutDrift drift;
    // A system flag of 0 or NULL marks the relations users created. Views are stored in the same
    // system table, so a view of the expected name counts as present too.
    const QSet<QString> tables =
        names(db, QStringLiteral("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
    // Keyed as table.column. System tables are included, which does no harm because only names
    // from the layout are looked up.
    QSet<QString> columns;
    for (const QVariantList &row : rows(db, QStringLiteral("SELECT RDB$RELATION_NAME, RDB$FIELD_NAME FROM RDB$RELATION_FIELDS")))
        columns.insert(text(row.value(0)) + u'.' + text(row.value(1)));
    const QSet<QString> primaryKeys = names(
        db, QStringLiteral("SELECT RDB$RELATION_NAME FROM RDB$RELATION_CONSTRAINTS WHERE RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'"));
    for (const TTableLayout &table : layout.Tables()) {
        if (!tables.contains(table.Name)) {
            drift.MissingTables << table.Name;
            // A missing table is reported once; its columns and primary key would only repeat the
            // same finding.
            continue;
        }
        for (const auto &column : table.Columns)
            if (!columns.contains(table.Name + u'.' + column.first))
                drift.MissingColumns << qMakePair(table.Name, column.first);
        // Tests only that some primary key exists, not which columns it covers. Tables whose
        // layout names no key are passed over.
        if (!table.PrimaryKey.isEmpty() && !primaryKeys.contains(table.Name))
            drift.MissingPrimaryKeys << table.Name;
    }

    // An inactive index is in both sets, so the check below can tell one that is switched off from
    // one that does not exist.
    QSet<QString> indexes, inactive;
    for (const QVariantList &row :
         rows(db, QStringLiteral("SELECT RDB$INDEX_NAME, COALESCE(RDB$INDEX_INACTIVE, 0) FROM RDB$INDICES"))) {
        indexes.insert(text(row.value(0)));
        if (row.value(1).toInt() != 0)
            inactive.insert(text(row.value(0)));
    }
    for (const QString &index : layout.Indexes().keys()) {
        if (!indexes.contains(index))
            drift.MissingIndexes << index;
        else if (inactive.contains(index))
            drift.InactiveIndexes << index;
    }

    const QSet<QString> generators = names(db, QStringLiteral("SELECT RDB$GENERATOR_NAME FROM RDB$GENERATORS"));
    for (const QString &g : layout.Generators())
        if (!generators.contains(g))
            drift.MissingGenerators << g;
    const QSet<QString> exceptions = names(db, QStringLiteral("SELECT RDB$EXCEPTION_NAME FROM RDB$EXCEPTIONS"));
    for (const QString &e : layout.Exceptions())
        if (!exceptions.contains(e))
            drift.MissingExceptions << e;

    // Sources from the database are folded before they are compared, while the layout's Source is
    // used as it stands. It must therefore already be folded the same way, or every procedure
    // would count as outdated.
    QMap<QString, QString> procedures;
    for (const QVariantList &row :
         rows(db, QStringLiteral("SELECT RDB$PROCEDURE_NAME, RDB$PROCEDURE_SOURCE FROM RDB$PROCEDURES")))
        procedures.insert(text(row.value(0)), TInstituteLayout::FoldSource(text(row.value(1))));
    for (const TRoutineLayout &p : layout.Procedures()) {
        if (!procedures.contains(p.Name))
            drift.MissingProcedures << p.Name;
        else if (procedures.value(p.Name) != p.Source)
            drift.OutdatedProcedures << p.Name;
    }
    // An inactive trigger is stored with a marker in place of its source. The marker matches no
    // real body, so the trigger lands in OutdatedTriggers even when its text is right.
    QMap<QString, QString> triggers;
    for (const QVariantList &row :
         rows(db, QStringLiteral("SELECT RDB$TRIGGER_NAME, RDB$TRIGGER_SOURCE, COALESCE(RDB$TRIGGER_INACTIVE, 0) "
                                 "FROM RDB$TRIGGERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0")))
        triggers.insert(text(row.value(0)), row.value(2).toInt() != 0 ? QStringLiteral("(inactive)")
                                                                       : TInstituteLayout::FoldSource(text(row.value(1))));
    for (const TRoutineLayout &t : layout.Triggers()) {
        if (!triggers.contains(t.Name))
            drift.MissingTriggers << t.Name;
        else if (triggers.value(t.Name) != t.Source)
            drift.OutdatedTriggers << t.Name;
    }

    // Selecting from a table that does not exist would throw and end the whole comparison, so the
    // rows are checked only when "SYSVAR" is there. Both sides are put in upper case: a layout row
    // "Abc" is satisfied by a stored "ABC".
    if (tables.contains(QStringLiteral("SYSVAR"))) {
        QSet<QString> present;
        for (const QString &name : names(db, QStringLiteral("SELECT UPPER(\"VARIABLE\") FROM \"SYSVAR\"")))
            present.insert(name);
        for (const QString &row : layout.CounterRows())
            if (!present.contains(row.toUpper()))
                drift.MissingCounterRows << row;
    }

    if (accounts) {
        const QSet<QString> users = names(db, QStringLiteral("SELECT SEC$USER_NAME FROM SEC$USERS"));
        for (const QString &account : {layout.Reader(), layout.Editor()})
            if (!users.contains(account))
                drift.MissingAccounts << account;
    }

    // Rights: those of the layout against those the database holds for the
    // program's accounts, PUBLIC (on the layout's objects) and the layout's
    // own procedures and triggers.
    QSet<QString> objects;
    for (const QString &o : layout.ObjectNames())
        objects.insert(o);
    // The type number in front of the name keeps a procedure and a trigger of the same name apart.
    // The rights read below build their lookup text in the same way.
    QSet<QString> routines;
    for (const TRoutineLayout &p : layout.Procedures())
        routines.insert(QString::number(TRight::Procedure) + p.Name);
    for (const TRoutineLayout &t : layout.Triggers())
        routines.insert(QString::number(TRight::Trigger) + t.Name);
    // Expected and actual rights meet by Key(), so rights with equal keys collapse into one entry,
    // for instance when two grantors gave the same right.
    QMap<QString, TRight> expected;
    for (const TRight &r : layout.Rights())
        expected.insert(r.Key(), r);
    QMap<QString, TRight> actual;
    // The query fetches the rights of all grantees; the three conditions in the loop decide which
    // of them take part.
    for (const QVariantList &row : rows(db, QStringLiteral(
             "SELECT RDB$USER, RDB$USER_TYPE, RDB$PRIVILEGE, RDB$RELATION_NAME, RDB$OBJECT_TYPE, RDB$FIELD_NAME, "
             "COALESCE(RDB$GRANT_OPTION, 0) FROM RDB$USER_PRIVILEGES"))) {
        TRight r;
        r.Grantee = text(row.value(0));
        r.GranteeType = row.value(1).toInt();
        r.Privilege = text(row.value(2));
        r.Object = text(row.value(3));
        r.Type = row.value(4).toInt();
        // The field name is NULL for a right on a whole object, which gives an empty Column here.
        r.Column = text(row.value(5));
        r.GrantOption = row.value(6).toInt() != 0;
        // The two program accounts are taken on whatever object they hold a right, so a grant
        // outside the layout shows up as extra.
        const bool account = r.GranteeType == TRight::User && (r.Grantee == layout.Reader() || r.Grantee == layout.Editor());
        const bool publicRight = r.GranteeType == TRight::User && r.Grantee == u"PUBLIC" && objects.contains(r.Object);
        const bool routine = routines.contains(QString::number(r.GranteeType) + r.Grantee);
        if (account || publicRight || routine)
            actual.insert(r.Key(), r);
    }
    // The comparison runs in both directions. A right that was granted with a different key
    // appears twice: the expected form as missing and the granted form as extra.
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        if (!actual.contains(it.key()))
            drift.MissingRights << it.value();
    for (auto it = actual.cbegin(); it != actual.cend(); ++it)
        if (!expected.contains(it.key()))
            drift.ExtraRights << it.value();
    return drift;
}

} // namespace Quorvel::Db
