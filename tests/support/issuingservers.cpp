/*
 * Sets up a database copy and a mail server configuration so that a department's forms can be
 * issued and mailed in a test. The constructor's order matters: the database settings are read
 * before UseServer() switches the site configuration, and the mail parameters are written last. It
 * returns early on a problem, possibly before mail_ exists, so Problem() has to be empty before
 * Mail() is used.
 */
#include "issuingservers.h"

#include "tcaesarcipher.h"

IssuingServers::IssuingServers(const QString &department) : database_(std::make_unique<FirebirdTestDatabase>())
{
    if (!database_->Problem().isEmpty()) {
        problem_ = database_->Problem();
        return;
    }
    settings_ = database_->Settings();
    mail_ = std::make_unique<MailFixture>();
    if (!mail_->Ready()) {
        problem_ = mail_->Problem();
        return;
    }
    mail_->UseServer(mail_->Port(QStringLiteral("starttls")));
    // The institute keeps one mail account, under the MS parameters.
    const Quorvel::Mail::TCaesarCipher cipher{QLatin1String(MailFixture::CipherKey)};
    // For "CHN" this switches on SendMail_CHN, while login and password still go to the MS rows.
    // They are enciphered with the same key that UseServer() writes to the site file.
    SetParameter(QStringLiteral("SendMail_") + department, QStringLiteral("true"));
    SetParameter(QStringLiteral("SendMail_MS_Login"), cipher.Encipher(mail_->User()));
    SetParameter(QStringLiteral("SendMail_MS_Pass"), cipher.Encipher(mail_->Password()));
    // Not the first form of the day: each form is counted.
    database_->Exec(
        QStringLiteral("UPDATE \"SYSVAR\" SET \"DATEVALUE\" = CURRENT_DATE WHERE \"VARIABLE\" = 'LastValidCheck'"));
}

// A missing row ends the test process in Scalar(); a NULL value counts as 0.
int IssuingServers::Counter(const QString &variable)
{
    return database_
        ->Scalar(QStringLiteral("SELECT \"VALUE\" FROM \"SYSVAR\" WHERE \"VARIABLE\" = :v"),
                 {{QStringLiteral("v"), variable}})
        .toInt();
}

QString IssuingServers::Parameter(const QString &name)
{
    return database_
        ->Scalar(QStringLiteral("SELECT \"PARAMETER\" FROM \"ORGANISATION\" WHERE \"PARAMETER_NAME\" = :n"),
                 {{QStringLiteral("n"), name}})
        .toString();
}

// Updates an existing row; a name the table lacks is not inserted and raises no error.
void IssuingServers::SetParameter(const QString &name, const QString &value)
{
    database_->Exec(QStringLiteral("UPDATE \"ORGANISATION\" SET \"PARAMETER\" = :p WHERE \"PARAMETER_NAME\" = :n"),
                    {{QStringLiteral("p"), value}, {QStringLiteral("n"), name}});
}
