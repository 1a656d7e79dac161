#pragma once

#include <QByteArray>
#include <QString>

namespace Quorvel::Admin {

// The stored form of the administrator password: a salted PBKDF2 hash,
//   pbkdf2-sha256$ITERATIONS$SALT$HASH   (salt and hash in Base64)
// so the site configuration never holds the password itself.
class TAdminPassword
{
public:
    static constexpr int DefaultIterations = 100000;
    static constexpr int MinIterations = 1000;
    static constexpr int MaxIterations = 10000000;

    // A new hash with a random salt.
    static QString Hash(const QString &password, int iterations = DefaultIterations);
    static QString Hash(const QString &password, const QByteArray &salt, int iterations);

    // True when the password matches the stored hash. A malformed hash
    // matches nothing.
    static bool Verify(const QString &password, const QString &storedHash);
    // Empty when the stored hash can be used, else what is wrong with it.
    static QString Problem(const QString &storedHash);
};

} // namespace Quorvel::Admin
