#pragma once

#include "tdatabasesettings.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>

// A private copy of the fixture's template database that a test may change
// freely, with the module's settings pointed at it and a connection of the
// test account (which may change rows) for preparing data.
class FirebirdTestDatabase
{
public:
    FirebirdTestDatabase();
    ~FirebirdTestDatabase();

    // Empty when the fixture is there, else what is missing.
    const QString &Problem() const { return problem_; }
    const QString &Path() const { return path_; }
    const QString &Server() const { return server_; }
    // Site settings with the database replaced by the private copy.
    Quorvel::Db::TDatabaseSettings Settings() const;

    // Runs a statement as the test account and commits.
    void Exec(const QString &sql, const QVariantMap &parameters = {});
    QVariant Scalar(const QString &sql, const QVariantMap &parameters = {});
    // Runs a statement as the given account; returns the error text (empty on success).
    QString TryAs(const QString &user, const QString &password, const QString &sql);
    // A further connection of the test account, e.g. to hold a row locked
    // the way another workstation would. Remove it with QSqlDatabase::removeDatabase.
    QSqlDatabase OpenAsTestAccount(const QString &connectionName) const;

private:
    QString problem_;
    QString path_;
    QString server_;
    QString testUser_;
    QString testPassword_;
    QString connectionName_;
};
