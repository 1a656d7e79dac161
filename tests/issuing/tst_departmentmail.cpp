// Mailing a form to its department: whether the configuration allows it at
// all, and which account and mailbox an attempt uses.
#include "iformsender.h"
#include "siteconfig.h"
#include "tcaesarcipher.h"
#include "tdepartmentmail.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace Quorvel::Issuing;
using Quorvel::Mail::TCaesarCipher;
using Quorvel::Mail::TDepartment;
using Quorvel::Mail::TMailAccount;

namespace {

// Tests TDepartmentMail without a network: a site file written for each case supplies server and
// cipher key, a parameter map supplies the enciphered account, and a recording sender takes the
// place of the mail server. Unavailable answers from configuration and account alone, while Send
// also needs the kind of form and reports an outcome. This key enciphers the stored accounts and,
// where a case provides it, stands in the site file too, so that deciphering gives the original
// login and password back.
constexpr const char *Key = "k3y9for0tests7ab";

// Writes each mail down as one line of label, path and login/password, so a test can compare
// everything an attempt used in a single text.
class RecordingSender : public Quorvel::Mail::IFormSender
{
public:
    QStringList sent;
    // The answer SendForm gives, which lets a test play a server that refuses the form.
    bool serverTakesIt = true;

    bool SendForm(const TDepartment &department, const QString &path, const TMailAccount &account) override
    {
        sent << department.Label + u' ' + path + u' ' + account.Login + u'/' + account.Password;
        return serverTakesIt;
    }
    bool Busy() const override { return false; }
};

} // namespace

class TestDepartmentMail : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;

    // The order matters: the file is closed, so its content is written out, then the variable
    // points to it, and only then is the configuration reloaded. Every call overwrites the same
    // file, so no lines remain from an earlier row.
    void useSite(const QStringList &mailLines)
    {
        const QString path = dir_.filePath(QStringLiteral("site.ini"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("[Mail]\n" + mailLines.join(u'\n').toUtf8() + '\n');
        file.close();
        qputenv("QUORVEL_SITE_CONFIG", path.toLocal8Bit());
        Quorvel::SiteConfig::Reload();
    }

    // Builds the parameters as they are stored, with login and password enciphered. Empty values
    // stay empty, which stands for no stored account. Only MS entries exist, so the CHN row below
    // has to manage with them.
    static TOrganisationParameters account(const QString &login, const QString &password)
    {
        const TCaesarCipher cipher{QLatin1String(Key)};
        return {{QStringLiteral("SendMail_MS"), QStringLiteral("true")},
                {QStringLiteral("SendMail_MS_Login"), login.isEmpty() ? login : cipher.Encipher(login)},
                {QStringLiteral("SendMail_MS_Pass"), password.isEmpty() ? password : cipher.Encipher(password)}};
    }

private slots:
    // "Mail again" is offered exactly when a mail can start.
    void unavailableSaysWhy_data()
    {
        QTest::addColumn<QStringList>("site");
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("reason"); // part of the answer; empty: available
        const QString key = QStringLiteral("CipherKey = ") + QLatin1String(Key);
        QTest::newRow("server and key") << QStringList{"Host = mail.example", key} << "ms-forms" << "";
        QTest::newRow("no server") << QStringList{key} << "ms-forms" << "No mail server is configured";
        QTest::newRow("blank server") << QStringList{"Host =  ", key} << "ms-forms" << "No mail server is configured";
        QTest::newRow("no key for a stored account")
            << QStringList{"Host = mail.example"} << "ms-forms" << "[Mail] CipherKey";
        QTest::newRow("malformed key") << QStringList{"Host = mail.example", "CipherKey = short"} << "ms-forms"
                                       << "[Mail] CipherKey";
        // Without a login there is nothing to decipher, so the missing key is no obstacle.
        QTest::newRow("no stored account needs no key") << QStringList{"Host = mail.example"} << "" << "";
    }
    void unavailableSaysWhy()
    {
        QFETCH(QStringList, site);
        QFETCH(QString, login);
        QFETCH(QString, reason);
        useSite(site);
        const QString answer = TDepartmentMail::Unavailable(account(login, QString()));
        // An empty reason needs its own branch, because contains() is true for an empty text and
        // would let any answer pass.
        QVERIFY2(reason.isEmpty() ? answer.isEmpty() : answer.contains(reason), qPrintable(answer));
    }

    void sendUsesTheDecipheredAccountAndTheKindsDepartment_data()
    {
        // The kind passes through the table as an int and is cast back for the call.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("expected");
        QTest::newRow("MS") << int(TFormKind::MS) << "MS /tmp/f.pdf ms-forms/s3cret";
        QTest::newRow("CHN, from the MS account") << int(TFormKind::CHN) << "CHN /tmp/f.pdf ms-forms/s3cret";
    }
    void sendUsesTheDecipheredAccountAndTheKindsDepartment()
    {
        QFETCH(int, kind);
        QFETCH(QString, expected);
        useSite({QStringLiteral("Host = mail.example"), QStringLiteral("CipherKey = ") + QLatin1String(Key)});
        RecordingSender sender;
        // A refusal by the server is an outcome, NotSent, and leaves Problem empty.
        for (const bool takes : {true, false}) {
            sender.serverTakesIt = takes;
            const TMailAttempt attempt = TDepartmentMail::Send(sender, TFormKind(kind), QStringLiteral("/tmp/f.pdf"),
                                                               account(QStringLiteral("ms-forms"), QStringLiteral("s3cret")));
            QCOMPARE(attempt.Outcome, takes ? TMailOutcome::Sent : TMailOutcome::NotSent);
            QVERIFY(attempt.Problem.isEmpty());
        }
        // Two entries for two attempts: a refused mail is not tried again within the same call.
        QCOMPARE(sender.sent, QStringList({expected, expected}));
    }

    // Nothing leaves when the account cannot be read or the kind is not mailed.
    void sendDoesNotStart_data()
    {
        QTest::addColumn<QString>("cipherKey");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("problem");
        QTest::newRow("no key") << "" << int(TFormKind::MS) << "[Mail] CipherKey";
        // The key is valid here, so the kind alone must stop the attempt.
        QTest::newRow("XPS forms") << QString::fromLatin1(Key) << int(TFormKind::XPS) << "not mailed";
    }
    void sendDoesNotStart()
    {
        QFETCH(QString, cipherKey);
        QFETCH(int, kind);
        QFETCH(QString, problem);
        useSite({QStringLiteral("Host = mail.example"), QStringLiteral("CipherKey = ") + cipherKey});
        RecordingSender sender;
        const TMailAttempt attempt = TDepartmentMail::Send(sender, TFormKind(kind), QStringLiteral("/tmp/f.pdf"),
                                                           account(QStringLiteral("ms-forms"), QStringLiteral("s3cret")));
        QCOMPARE(attempt.Outcome, TMailOutcome::NotStarted);
        QVERIFY2(attempt.Problem.contains(problem), qPrintable(attempt.Problem));
        // The sender must not even have been called, which the outcome by itself would not show.
        QCOMPARE(sender.sent, QStringList());
    }
};

QTEST_GUILESS_MAIN(TestDepartmentMail)
#include "tst_departmentmail.moc"
