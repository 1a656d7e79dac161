// The parts of the mailer that need no server: the account cipher, the
// account taken from the organisation parameters, the settings and the
// header texts of the message.
#include "siteconfig.h"
#include "tcaesarcipher.h"
#include "tmailaccount.h"
#include "tmailmessage.h"
#include "tmailsettings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Quorvel::Mail;

class TestMailCore : public QObject
{
    Q_OBJECT

private:
    // Holds the site.ini that writeSiteConfig rewrites, and is removed with its contents when the
    // test object is destroyed.
    QTemporaryDir dir_;

    // Replaces the whole [Mail] section, so a setting left out falls back to its default instead
    // of keeping an earlier test's value. The file is closed and the variable set before Reload,
    // which would otherwise read the old state.
    void writeSiteConfig(const QString &mailSection)
    {
        const QString path = dir_.filePath(QStringLiteral("site.ini"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("[Mail]\n" + mailSection.toUtf8());
        file.close();
        qputenv("QUORVEL_SITE_CONFIG", path.toLocal8Bit());
        Quorvel::SiteConfig::Reload();
    }

private slots:
    void cipherRoundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("login") << QStringLiteral("ms-formsender@institute.example");
        // The 95 characters from space to tilde are used twice. As 95 is not a multiple of 16,
        // each meets another key character the second time: the space at position 0 uses key place
        // 0, the one at position 95 uses place 15.
        QTest::newRow("every printable ASCII character") << [] {
            QString all;
            for (char16_t c = u' '; c <= u'~'; ++c)
                all += QChar(c);
            return all + all;
        }();
        QTest::newRow("umlauts, euro, tab, line break") << QStringLiteral("Pässwörd €1\t2\n3");
        // This character takes two QChars, and both must come back unchanged and in order.
        QTest::newRow("outside the basic plane") << QStringLiteral("pw-\U0001F9EA-end");
        // 50 characters, so the 16 key places are used three times over and then twice more.
        QTest::newRow("longer than the key") << QStringLiteral("a very long password that wraps the key twice over");
    }

    void cipherRoundTrip()
    {
        QFETCH(QString, text);
        // Keys of differing shape: rising shifts, the largest shift at each place, and a mixture.
        for (const QString &key : {QStringLiteral("0123456789abcdef"), QStringLiteral("zzzzzzzzzzzzzzzz"),
                                   QStringLiteral("k3y9for0tests7ab")}) {
            const TCaesarCipher cipher(key);
            const QString enciphered = cipher.Encipher(text);
            // The cipher replaces character by character, so the length never changes.
            QCOMPARE(enciphered.size(), text.size());
            QCOMPARE(cipher.Decipher(enciphered), text);
            // An empty text is its own enciphered form, so a difference is demanded only of longer
            // texts.
            if (text.size() > 4)
                QVERIFY2(enciphered != text, qPrintable(key));
        }
    }

    // Stored parameters must stay readable by later versions of the program.
    void cipherKnownValues_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("enciphered");
        // "0" shifts by 1, "1" by 2, ..., "z" by 36; wrap from "~" to " ".
        QTest::newRow("shift by key places") << QStringLiteral("0123456789abcdef") << QStringLiteral("aaaa")
                                             << QStringLiteral("bcde");
        // The shift is 36: one step goes from tilde to space, and the remaining 35 lead from code
        // 32 to 67, which is C.
        QTest::newRow("wraps past tilde") << QStringLiteral("z000000000000000") << QStringLiteral("~")
                                          << QStringLiteral("C");
        // 17 letters for a key of 16: positions 0 and 16 both use "1" and shift by 2 to C, while
        // the 15 between them shift by 1 to B.
        QTest::newRow("key repeats after 16") << QStringLiteral("1000000000000000")
                                              << QStringLiteral("AAAAAAAAAAAAAAAAA")
                                              << QStringLiteral("CBBBBBBBBBBBBBBBC");
        // The umlaut stays but uses up key place 0. The space then shifts by 2 to a double quote
        // and the a by 3 to d; if the umlaut were not counted, the space would become an
        // exclamation mark.
        QTest::newRow("non-ASCII kept, position counted") << QStringLiteral("0123456789abcdef")
                                                          << QStringLiteral("ä a") << QStringLiteral("ä\"d");
    }

    // Checks both directions against fixed text. A round trip alone would also pass if both
    // directions changed together, and values already stored would then become unreadable.
    void cipherKnownValues()
    {
        QFETCH(QString, key);
        QFETCH(QString, plain);
        QFETCH(QString, enciphered);
        QCOMPARE(TCaesarCipher(key).Encipher(plain), enciphered);
        QCOMPARE(TCaesarCipher(key).Decipher(enciphered), plain);
    }

    // Lengths just below and above 16 are tried, and otherwise good keys with one forbidden
    // character at the start or the end.
    void cipherKeyMustBeSixteenLowerCaseLettersOrDigits_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("valid");
        QTest::newRow("good") << QStringLiteral("a1b2c3d4e5f6g7h8") << true;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("15 characters") << QStringLiteral("a1b2c3d4e5f6g7h") << false;
        QTest::newRow("17 characters") << QStringLiteral("a1b2c3d4e5f6g7h8i") << false;
        QTest::newRow("upper case") << QStringLiteral("A1b2c3d4e5f6g7h8") << false;
        QTest::newRow("punctuation") << QStringLiteral("a1b2c3d4e5f6g7h-") << false;
    }

    void cipherKeyMustBeSixteenLowerCaseLettersOrDigits()
    {
        QFETCH(QString, key);
        QFETCH(bool, valid);
        // ValidKey and the constructor must judge alike: a key that one accepts and the other
        // refuses fails here. The exception has to name the setting, so that the administrator
        // knows what to correct.
        QCOMPARE(TCaesarCipher::ValidKey(key), valid);
        bool threw = false;
        try {
            TCaesarCipher cipher(key);
        } catch (const MailConfigError &e) {
            threw = true;
            QVERIFY(QString::fromUtf8(e.what()).contains(QStringLiteral("CipherKey")));
        }
        QCOMPARE(threw, !valid);
    }

    void accountFromOrganisationParameters()
    {
        writeSiteConfig(QStringLiteral("CipherKey = 0123456789abcdef\n"));
        const TCaesarCipher cipher(QStringLiteral("0123456789abcdef"));
        const TMailAccount::Parameters parameters = {
            {QStringLiteral("SendMail_MS"), QStringLiteral("true")},
            {QStringLiteral("sendmail_ms_login"), cipher.Encipher(QStringLiteral("wrong case"))},
            {QStringLiteral("SendMail_MS_Login"), cipher.Encipher(QStringLiteral("formsender"))},
            {QStringLiteral("SendMail_MS_Pass"), cipher.Encipher(QStringLiteral("s3cr€t pass"))},
            {QStringLiteral("Email_MS"), QStringLiteral("ms@institute.example")},
        };
        const TMailAccount account = TMailAccount::FromOrganisationParameters(parameters);
        QCOMPARE(account.Login, QStringLiteral("formsender"));
        QCOMPARE(account.Password, QStringLiteral("s3cr€t pass"));
    }

    // Absent and empty parameters both mean that no account is stored. An empty key is invalid and
    // would throw if a cipher were built, so the account must be read without one.
    void emptyParametersGiveEmptyAccountWithoutAKey()
    {
        writeSiteConfig(QStringLiteral("CipherKey = \n"));
        for (const TMailAccount::Parameters &parameters :
             {TMailAccount::Parameters{},
              TMailAccount::Parameters{{QStringLiteral("SendMail_MS_Login"), QString()},
                                       {QStringLiteral("SendMail_MS_Pass"), QString()}}}) {
            const TMailAccount account = TMailAccount::FromOrganisationParameters(parameters);
            QVERIFY(account.Login.isEmpty());
            QVERIFY(account.Password.isEmpty());
        }
        // A stored account with no usable key is a configuration fault, not an empty account.
        QVERIFY_THROWS_EXCEPTION(MailConfigError, TMailAccount::FromOrganisationParameters(
                                                      {{QStringLiteral("SendMail_MS_Pass"), QStringLiteral("x")}}));
    }

    void settingsDefaultsAndValues()
    {
        // An empty section, so the values that follow are the defaults.
        writeSiteConfig(QString());
        TMailSettings settings = TMailSettings::FromSiteConfig();
        QCOMPARE(settings.Port, 587);
        QCOMPARE(settings.TimeoutSeconds, TMailSettings::DefaultTimeoutSeconds);
        QVERIFY(settings.Host.isEmpty());
        QVERIFY(settings.CAFile.isEmpty());

        writeSiteConfig(QStringLiteral("Host = mail.institute.example\nPort = 2525\nSenderAddress = a@b.example\n"
                                       "ServiceMailbox = box@b.example\nOrganisation = Institut für Chemie\n"
                                       "CAFile = /etc/quorvel/ca.pem\nTimeoutSeconds = 7\nCipherKey = abc\n"));
        settings = TMailSettings::FromSiteConfig();
        QCOMPARE(settings.Host, QStringLiteral("mail.institute.example"));
        QCOMPARE(settings.Port, 2525);
        QCOMPARE(settings.SenderAddress, QStringLiteral("a@b.example"));
        QCOMPARE(settings.ServiceMailbox, QStringLiteral("box@b.example"));
        QCOMPARE(settings.Organisation, QStringLiteral("Institut für Chemie"));
        QCOMPARE(settings.CAFile, QStringLiteral("/etc/quorvel/ca.pem"));
        QCOMPARE(settings.TimeoutSeconds, 7);
        // The key is too short to be valid but is handed over as written. Reading the settings
        // does not check it; building a cipher does.
        QCOMPARE(settings.CipherKey, QStringLiteral("abc"));

        // Zero and negative numbers are of no use as a port or a timeout, so both fall back to the
        // defaults instead of being passed on.
        writeSiteConfig(QStringLiteral("Port = 0\nTimeoutSeconds = -3\n"));
        settings = TMailSettings::FromSiteConfig();
        QCOMPARE(settings.Port, 587);
        QCOMPARE(settings.TimeoutSeconds, TMailSettings::DefaultTimeoutSeconds);
    }

    void headerTexts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("encoded");
        // Brackets and the dot have a meaning of their own in an address header, so the name must
        // be put in quotes.
        QTest::newRow("display name with specials is quoted")
            << QStringLiteral("[ZAL MassSpec Dept.]") << QByteArray("\"[ZAL MassSpec Dept.]\" <a@b.example>");
        QTest::newRow("plain display name") << QStringLiteral("MS QuorvelMS") << QByteArray("MS QuorvelMS <a@b.example>");
        QTest::newRow("quote inside is escaped") << QStringLiteral("a \"b\"") << QByteArray("\"a \\\"b\\\"\" <a@b.example>");
        // The 7 UTF-8 bytes of the name, two of them for the umlaut, give 12 base64 characters
        // ending in two equals signs. An encoded word is not put in quotes.
        QTest::newRow("non-ASCII becomes an encoded word")
            << QStringLiteral("Jürgen") << QByteArray("=?utf-8?B?SsO8cmdlbg==?= <a@b.example>");
    }

    void headerTexts()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, encoded);
        QCOMPARE(TMailMessage::EncodedAddress({name, QStringLiteral("a@b.example")}), encoded);
    }

    // A line break in a setting or a file name must not open a header of its own.
    void noHeaderInjection()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("form.pdf"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Build fails without a readable attachment, so a small file has to exist for the headers
        // to be produced at all.
        file.write("%PDF");
        file.close();
        TMailMessage message;
        message.From = {QStringLiteral("x"), QStringLiteral("a@b.example")};
        message.Sender = message.ReplyTo = message.From;
        // Three places are tried with different line breaks: CR LF in the recipient's address and
        // in the organisation, a lone LF in the subject.
        message.Recipients = {{QStringLiteral("MS QuorvelMS"), QStringLiteral("c@d.example\r\nBcc: e@f.example")}};
        message.Organisation = QStringLiteral("Institute\r\nBcc: victim@f.example");
        message.Subject = QStringLiteral("[QuorvelMS] FormSend: a\nX-Injected: yes");
        message.AttachmentPath = path;
        QByteArray data;
        QString error;
        QVERIFY(message.Build(data, error));
        // A header of its own would begin at the start of a line, so only line starts are checked.
        // The same words may still appear within a header's value.
        for (const QByteArray &line : data.split('\n')) {
            QVERIFY2(!line.startsWith("Bcc:"), line.constData());
            QVERIFY2(!line.startsWith("X-Injected:"), line.constData());
        }
    }

    // The file is never created. Build must return false and name it in the error text instead of
    // producing a message without its form.
    void unreadableAttachmentIsAnError()
    {
        TMailMessage message;
        message.AttachmentPath = dir_.filePath(QStringLiteral("missing.pdf"));
        QByteArray data;
        QString error;
        QVERIFY(!message.Build(data, error));
        QVERIFY(error.contains(QStringLiteral("missing.pdf")));
    }
};

// Nothing here opens a window or a connection, so a core application is enough.
QTEST_GUILESS_MAIN(TestMailCore)
#include "tst_mailcore.moc"
