#pragma once

#include "uncertainoutcome.h"

#include <QSqlError>
#include <QString>
#include <stdexcept>

namespace Quorvel::Db {

// A database failure that the module does not handle itself (a missing table
// or column, a refused statement, a server gone away during a query). It
// travels to the caller; the application shows its text.
class DatabaseError : public std::runtime_error, public UncertainOutcome
{
public:
    explicit DatabaseError(const QString &text, const QString &nativeCode = QString());
    static DatabaseError FromSqlError(const QString &context, const QSqlError &error);
    // A server that did not answer within its bound; the connection is gone.
    static DatabaseError ServerSilent(const QString &text);

    bool IsServerSilent() const { return serverSilent_; }

    const QString &Text() const { return text_; }
    // The driver's error code (for Firebird the SQLCODE), empty when none.
    const QString &NativeCode() const { return nativeCode_; }

private:
    QString text_;
    QString nativeCode_;
    bool serverSilent_ = false;
};

} // namespace Quorvel::Db
