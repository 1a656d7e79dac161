/*
 * Turns a password into a one-line salted hash and checks passwords against such a line. Hash()
 * derives a key and writes it with its salt and iteration count; Verify() reads these back with
 * parse(), derives again with the same values and compares the keys. Problem() uses the same
 * parse(), so a line it finds usable is one that Verify() can work with.
 */
#include "tadminpassword.h"

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QStringList>
#include <optional>

namespace Quorvel::Admin {

namespace {

const QString Scheme = QStringLiteral("pbkdf2-sha256");
constexpr int SaltBytes = 16;
// Equals the SHA-256 digest length, so derive() needs a single block.
constexpr int KeyBytes = 32;

struct Parsed {
    int iterations = 0;
    QByteArray salt;
    QByteArray key;
};

// Either all fields are valid or nothing is returned; problem may be null and is written only on
// failure.
std::optional<Parsed> parse(const QString &storedHash, QString *problem)
{
    auto fail = [problem](const QString &what) -> std::optional<Parsed> {
        if (problem)
            *problem = what;
        return std::nullopt;
    };
    // Base64 has no '$', so a well-formed line splits into exactly four parts.
    const QStringList parts = storedHash.trimmed().split(u'$');
    if (parts.size() != 4 || parts.at(0) != Scheme)
        return fail(QStringLiteral("it does not read %1$ITERATIONS$SALT$HASH").arg(Scheme));
    Parsed parsed;
    bool ok = false;
    parsed.iterations = parts.at(1).toInt(&ok);
    // The upper limit bounds the time one login attempt can take.
    if (!ok || parsed.iterations < TAdminPassword::MinIterations || parsed.iterations > TAdminPassword::MaxIterations)
        return fail(QStringLiteral("the iteration count must be a number from %1 to %2")
                        .arg(TAdminPassword::MinIterations)
                        .arg(TAdminPassword::MaxIterations));
    // The strict option refuses stray characters, which the default decoding would skip.
    const auto salt = QByteArray::fromBase64Encoding(parts.at(2).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto key = QByteArray::fromBase64Encoding(parts.at(3).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!salt || salt.decoded.size() < 8 || !key || key.decoded.size() != KeyBytes)
        return fail(QStringLiteral("the salt or the hash is not valid Base64 of the right length"));
    parsed.salt = salt.decoded;
    parsed.key = key.decoded;
    return parsed;
}

// PBKDF2 with HMAC-SHA-256 (RFC 8018), written here so that the command line
// and the administration need no network library for one function.
QByteArray derive(const QString &password, const QByteArray &salt, int iterations)
{
    QMessageAuthenticationCode hmac(QCryptographicHash::Sha256, password.toUtf8());
    QByteArray key;
    // Block numbers start at 1 and enter the HMAC as four bytes, highest first: block 1 is 00 00
    // 00 01.
    for (quint32 block = 1; key.size() < KeyBytes; ++block) {
        hmac.reset();
        hmac.addData(salt);
        const char index[4] = {char(block >> 24), char(block >> 16), char(block >> 8), char(block)};
        hmac.addData(index, sizeof index);
        QByteArray u = hmac.result();
        QByteArray sum = u;
        // The HMAC above was the first iteration, so 1000 iterations run this loop 999 times.
        // reset() drops the message but keeps the key.
        for (int i = 1; i < iterations; ++i) {
            hmac.reset();
            hmac.addData(u);
            u = hmac.result();
            for (qsizetype j = 0; j < sum.size(); ++j)
                sum[j] = char(sum.at(j) ^ u.at(j));
        }
        key += sum;
    }
    return key.left(KeyBytes);
}

// Compares without stopping at the first difference, so the time taken tells
// nothing about how much of the hash matched.
bool equalInConstantTime(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return difference == 0;
}

} // namespace

QString TAdminPassword::Hash(const QString &password, int iterations)
{
    QByteArray salt(SaltBytes, Qt::Uninitialized);
    // Fills whole 32-bit words, here 16 / 4 = 4. SaltBytes must stay a multiple of 4, or the last
    // bytes would remain uninitialised.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), SaltBytes / int(sizeof(quint32)));
    return Hash(password, salt, iterations);
}

// Takes salt and count as given: parse() accepts the result only with a salt of at least 8 bytes
// and a count from MinIterations to MaxIterations.
QString TAdminPassword::Hash(const QString &password, const QByteArray &salt, int iterations)
{
    return QStringLiteral("%1$%2$%3$%4")
        .arg(Scheme)
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(derive(password, salt, iterations).toBase64()));
}

bool TAdminPassword::Verify(const QString &password, const QString &storedHash)
{
    const std::optional<Parsed> parsed = parse(storedHash, nullptr);
    return parsed && equalInConstantTime(derive(password, parsed->salt, parsed->iterations), parsed->key);
}

QString TAdminPassword::Problem(const QString &storedHash)
{
    QString problem;
    parse(storedHash, &problem);
    return problem;
}

} // namespace Quorvel::Admin
