#pragma once

#include <QString>

namespace Quorvel::Db {

// The Firebird administrator who creates, upgrades or checks the institute
// database: never from the command line (other users see it there), but from
// the environment (ISC_USER, ISC_PASSWORD, as Firebird's own tools read them)
// or from a file of such lines (Debian's /etc/firebird/3.0/SYSDBA.password
// has this form). The user defaults to SYSDBA.
struct TAdminCredentials {
    QString User;
    QString Password;

    static constexpr qint64 MaxFileBytes = 64 * 1024;

    // Throws DatabaseError when the file cannot be read or gives no password.
    static TAdminCredentials FromFile(const QString &path);
    static TAdminCredentials FromEnvironment();
};

} // namespace Quorvel::Db
