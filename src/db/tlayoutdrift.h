#pragma once

#include "tinstitutelayout.h"

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QStringList>

namespace Quorvel::Db {

// How an institute database differs from the layout of this release: what
// is missing, what is out of date, and which rights the program's accounts,
// PUBLIC or the database's own procedures and triggers have that they
// should not (or lack). Rights of other accounts (an institute's own tools)
// are the institute's business and not looked at.
struct TLayoutDrift {
    QStringList MissingTables;
    QList<QPair<QString, QString>> MissingColumns; // table, column
    QStringList MissingPrimaryKeys;                // tables
    QStringList MissingIndexes;
    QStringList InactiveIndexes;
    QStringList MissingGenerators;
    QStringList MissingExceptions;
    QStringList MissingProcedures;
    QStringList OutdatedProcedures;
    QStringList MissingTriggers;
    QStringList OutdatedTriggers; // another body or inactive
    QStringList MissingCounterRows;
    QStringList MissingAccounts;
    QList<TRight> MissingRights;
    QList<TRight> ExtraRights;

    bool IsClean() const;
    bool RoutinesDiffer() const;
    // One line for each difference, for a report.
    QStringList Findings() const;

    // Reads the database through `db` (an administrator's connection).
    // `accounts`: look the program's accounts up on the server as well (not
    // for the embedded engine, whose accounts are not checked). Throws
    // DatabaseError when the system tables cannot be read.
    static TLayoutDrift Read(const TInstituteLayout &layout, QSqlDatabase db, bool accounts);
};

} // namespace Quorvel::Db
