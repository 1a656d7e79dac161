/*
 * Gathers the administrator's user and password from a file of shell-style assignments or from the
 * environment. The file route throws when it finds no password; the environment route returns what
 * is set, so its caller can receive an empty password.
 */
#include "tadmincredentials.h"

#include "databaseerror.h"
#include "wholefile.h"

#include <QRegularExpression>
#include <QStringList>
#include <QtGlobal>

namespace Quorvel::Db {

namespace {

QString shellValue(QString value)
{
    value = value.trimmed();
    // Only a matching pair is removed, once, and the length test keeps a lone quote as it is.
    // Trimming came first, so spaces inside the quotes survive.
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return value;
}

} // namespace

TAdminCredentials TAdminCredentials::FromFile(const QString &path)
{
    QString error;
    QByteArray content;
    if (!WholeFile::Read(path, MaxFileBytes, &content, &error))
        throw DatabaseError(QStringLiteral("cannot read the credentials file %1: %2").arg(path, error));
    TAdminCredentials credentials;
    static const QRegularExpression line(QStringLiteral(R"(^\s*(?:export\s+)?(ISC_USER|ISC_PASSWORD)\s*=(.*)$)"));
    // Lines of any other form are skipped, and a later assignment overrides an earlier one.
    for (const QString &text : QString::fromUtf8(content).split(u'\n')) {
        const QRegularExpressionMatch m = line.match(text);
        if (!m.hasMatch())
            continue;
        (m.captured(1) == u"ISC_USER" ? credentials.User : credentials.Password) = shellValue(m.captured(2));
    }
    if (credentials.User.isEmpty())
        credentials.User = QStringLiteral("SYSDBA");
    if (credentials.Password.isEmpty())
        throw DatabaseError(QStringLiteral("the credentials file %1 gives no ISC_PASSWORD").arg(path));
    return credentials;
}

TAdminCredentials TAdminCredentials::FromEnvironment()
{
    TAdminCredentials credentials;
    // The default applies only when the variable is unset; one set to nothing gives an empty user.
    credentials.User = qEnvironmentVariable("ISC_USER", QStringLiteral("SYSDBA"));
    credentials.Password = qEnvironmentVariable("ISC_PASSWORD");
    return credentials;
}

} // namespace Quorvel::Db
