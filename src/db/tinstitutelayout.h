#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace Quorvel::Db {

// A right as Firebird keeps it in RDB$USER_PRIVILEGES: who (an account, a
// procedure or a trigger) may do what (S, I, U, D, R, X, G, M) on which
// object, optionally on one column only.
struct TRight {
    enum GranteeType { Trigger = 2, Procedure = 5, User = 8 };
    enum ObjectType { Table = 0, Role = 13, ProcedureObject = 5, Exception = 7, Generator = 14 };

    QString Grantee;
    int GranteeType = User;
    QString Privilege;
    QString Object;
    int Type = Table;
    QString Column;
    bool GrantOption = false;

    QString Key() const;
    // "QUORVEL may SELECT on "INST"", for a report.
    QString Description() const;
    QString GrantStatement() const;
    QString RevokeStatement() const;
};

struct TTableLayout {
    QString Name;
    QString CreateStatement;
    // Column name and its definition as written ("VARCHAR(30) NOT NULL").
    QList<QPair<QString, QString>> Columns;
    QString PrimaryKey; // "CONSTRAINT ... PRIMARY KEY (...)", empty when none
    QStringList Rows;   // the INSERT statements of a catalogue table
};

struct TRoutineLayout {
    QString Name;
    QString Table; // triggers: the table they belong to
    QString Source; // the body as Firebird stores it, whitespace folded
};

// The institute database as this release builds it, read from the SQL files
// of data/db (installed under share/quorvel/db): tables and their columns,
// indexes, generators, exceptions, procedures, triggers, the counter rows and
// every right. The scripts name the program's accounts QUORVEL (read) and
// QUORVELMAILER (editor); the layout puts the accounts given in their place.
class TInstituteLayout
{
public:
    // The files in the order a new database runs them. The demo seed and the
    // upgrade scripts of the repository's own tools are not among them.
    static QStringList CreateFiles();
    static inline const QString CountersFile = QStringLiteral("counters.sql");
    static inline const QString MemberNumbersFile = QStringLiteral("member-numbers.sql");
    static inline const QString CounterRowsFile = QStringLiteral("counter-rows.sql");
    static inline const QString CatalogueFile = QStringLiteral("catalogue.sql");
    static inline const QString DemoFile = QStringLiteral("seed.sql");
    static inline const QString DefaultReader = QStringLiteral("QUORVEL");
    static inline const QString DefaultEditor = QStringLiteral("QUORVELMAILER");

    // Throws DatabaseError when a file is missing.
    TInstituteLayout(const QString &folder, const QString &reader, const QString &editor);

    // The statements of one file, with the accounts put in.
    QStringList Statements(const QString &file) const;

    const QString &Folder() const { return folder_; }
    const QString &Reader() const { return reader_; }
    const QString &Editor() const { return editor_; }
    const QList<TTableLayout> &Tables() const { return tables_; }
    const QMap<QString, QString> &Indexes() const { return indexes_; } // name -> CREATE INDEX statement
    const QStringList &Generators() const { return generators_; }
    const QStringList &Exceptions() const { return exceptions_; }
    const QList<TRoutineLayout> &Procedures() const { return procedures_; }
    const QList<TRoutineLayout> &Triggers() const { return triggers_; }
    const QList<TRight> &Rights() const { return rights_; }
    QStringList CounterRows() const;
    // Every table, procedure, generator and exception of the layout.
    QStringList ObjectNames() const;

    static QString FoldSource(QString source);
    // An account name the scripts can take unquoted.
    static bool IsAccountName(const QString &name);

private:
    void read(const QString &statement, const QString &file);
    void readTable(const QString &statement, const QString &name);
    void readGrant(const QString &statement);

    QString folder_;
    QString reader_;
    QString editor_;
    QMap<QString, QStringList> statements_;
    QList<TTableLayout> tables_;
    QMap<QString, QString> indexes_;
    QStringList generators_;
    QStringList exceptions_;
    QList<TRoutineLayout> procedures_;
    QList<TRoutineLayout> triggers_;
    QList<TRight> rights_;
};

} // namespace Quorvel::Db
