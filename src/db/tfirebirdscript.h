#pragma once

#include <QString>
#include <QStringList>

namespace Quorvel::Db {

// Reads a script written for isql into its statements: "--" and "/* */"
// comments, quoted texts and names, and SET TERM, which changes the mark that
// ends a statement (procedure and trigger bodies end with "^"). isql's own
// commands (COMMIT, ROLLBACK, SET TERM, SET SQL DIALECT, SET NAMES) are left
// out: whoever runs the statements commits each one, as isql's AUTODDL does.
class TFirebirdScript
{
public:
    static QStringList Statements(const QString &script);
    // Throws DatabaseError when the file cannot be read.
    static QStringList FileStatements(const QString &path);
};

} // namespace Quorvel::Db
