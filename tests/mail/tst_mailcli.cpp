// quorvel-cli encipher and send-form, run as the administrator would.
#include "cliprocess.h"
#include "mailfixture.h"
#include "tcaesarcipher.h"

#include <QFileInfo>
#include <QProcess>
#include <QTest>

using namespace Quorvel::Mail;

namespace {

// Result of one program run, with both outputs decoded from UTF-8 so that they can be compared
// with QString literals.
struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the program as a separate process. It finds its settings through the site configuration, so
// UseServer has to be called before.
Run cli(const QStringList &arguments, const QByteArray &input = QByteArray())
{
    const TestSupport::CliRun run = TestSupport::RunCli(arguments, input);
    return {run.exitCode, QString::fromUtf8(run.out), QString::fromUtf8(run.err)};
}

} // namespace

class TestMailCli : public QObject
{
    Q_OBJECT

private:
    MailFixture fixture_;

private slots:
    void initTestCase()
    {
        if (!fixture_.Ready())
            QFAIL(qPrintable(fixture_.Problem()));
    }

    // Enciphers with the program and deciphers with the fixture's key in this process, which shows
    // that stored values fit the configured key.
    void encipherGivesWhatTheMailerDeciphers()
    {
        fixture_.UseServer(fixture_.Port(QStringLiteral("starttls")));
        // The two input lines end differently, with LF and with CR LF. Neither ending may become
        // part of the text, while the spaces inside the password must survive.
        const Run run = cli({QStringLiteral("encipher")}, "formsender\nPässwort mit Leerzeichen\r\n");
        QCOMPARE(run.exitCode, 0);
        // The output ends with a line break, which would give an empty last element; skipping
        // empty parts leaves one element per input line.
        const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        const TCaesarCipher cipher{QLatin1String(MailFixture::CipherKey)};
        // Without this check the cause would be harder to see if the program merely echoed its
        // input.
        QVERIFY(lines.at(0) != QStringLiteral("formsender"));
        QCOMPARE(cipher.Decipher(lines.at(0)), QStringLiteral("formsender"));
        QCOMPARE(cipher.Decipher(lines.at(1)), QStringLiteral("Pässwort mit Leerzeichen"));
    }

    // The key "short" has 5 characters instead of 16. The program ends with 2, names the setting
    // on standard error and writes nothing to standard output, so no text can be mistaken for an
    // enciphered value.
    void encipherRefusesABadKey()
    {
        fixture_.UseServer(fixture_.Port(QStringLiteral("starttls")), {QStringLiteral("CipherKey = short")});
        // Here the text is given as an argument, while the test above feeds it through standard
        // input.
        const Run run = cli({QStringLiteral("encipher"), QStringLiteral("x")});
        QCOMPARE(run.exitCode, 2);
        QVERIFY(run.err.contains(QStringLiteral("CipherKey")));
        QVERIFY(run.out.isEmpty());
    }

    void sendFormDelivers()
    {
        fixture_.UseServer(fixture_.Port(QStringLiteral("starttls")));
        const QString path = fixture_.MakeForm(QStringLiteral("ABC_0820_XY-123"));
        // The kind is given in lower case and selects the CHN department, as the subject checked
        // below shows.
        const Run run = cli({QStringLiteral("send-form"), QStringLiteral("--kind"), QStringLiteral("chn"), path,
                             QStringLiteral("--login"), fixture_.User(), QStringLiteral("--password-file"),
                             fixture_.PasswordFile()});
        QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
        QVERIFY(run.out.contains(QStringLiteral("Connected to Mailserver...\n")));
        // The command prints each log line with a line break of its own, so the closing message is
        // followed by one.
        QVERIFY(run.out.endsWith(QStringLiteral("Message Sent to %1 with Attachment: %2\n")
                                     .arg(QLatin1String(MailFixture::ServiceMailbox), path)));
        QVERIFY(!run.out.contains(fixture_.Password()));
        const QJsonObject mail = fixture_.Received(QStringLiteral("starttls"), QFileInfo(path).fileName());
        QCOMPARE(mail[u"subject"].toString(), QStringLiteral("[QuorvelMS] CHNFormSend: ") + QFileInfo(path).fileName());
    }

    // Two kinds of failure are told apart by the exit code: 1 when the send itself fails, 2 when
    // the arguments do not allow one to be tried.
    void sendFormFailures_data()
    {
        // The placeholders stand for paths that are not known until the test runs. They are
        // compared as whole arguments, so a path containing FILE is left alone.
        QTest::addColumn<QStringList>("arguments"); // FILE and PASSWORDFILE are replaced
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("output");        // in standard output or standard error
        QTest::newRow("wrong password")
            << QStringList{QStringLiteral("--kind"), QStringLiteral("ms"), QStringLiteral("FILE"),
                           QStringLiteral("--login"), QStringLiteral("formsender"), QStringLiteral("--password-file"),
                           QStringLiteral("WRONGPASSWORDFILE")}
            << 1 << QStringLiteral("Message NOT Sent to ");
        QTest::newRow("missing file")
            << QStringList{QStringLiteral("--kind"), QStringLiteral("ms"), QStringLiteral("/nonexistent/f.pdf"),
                           QStringLiteral("--login"), QStringLiteral("formsender"), QStringLiteral("--password-file"),
                           QStringLiteral("PASSWORDFILE")}
            << 1 << QStringLiteral("File not found for sending: /nonexistent/f.pdf");
        // Without the two options the account would have to come from the database, and the
        // message points to the options instead.
        QTest::newRow("no account and no database")
            << QStringList{QStringLiteral("--kind"), QStringLiteral("ms"), QStringLiteral("FILE")} << 2
            << QStringLiteral("--login NAME --password-file FILE");
        QTest::newRow("unknown kind")
            << QStringList{QStringLiteral("--kind"), QStringLiteral("xps"), QStringLiteral("FILE")} << 2
            << QStringLiteral("--kind must be ms or chn");
        // A login alone is refused, because login and password file are accepted only as a pair.
        QTest::newRow("login without password file")
            << QStringList{QStringLiteral("--kind"), QStringLiteral("ms"), QStringLiteral("FILE"),
                           QStringLiteral("--login"), QStringLiteral("formsender")}
            << 2 << QStringLiteral("go together");
    }

    void sendFormFailures()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, output);
        fixture_.UseServer(fixture_.Port(QStringLiteral("starttls")));
        const QString wrongPasswordFile = fixture_.Folder.filePath(QStringLiteral("wrong.txt"));
        QFile wrong(wrongPasswordFile);
        QVERIFY(wrong.open(QIODevice::WriteOnly));
        wrong.write("not-the-password\n");
        // Closing writes the buffered text to disk before the other process reads the file.
        wrong.close();
        const QString path = fixture_.MakeForm();
        // Works by reference on this test's own copy of the row, so the placeholders are replaced
        // in place.
        for (QString &argument : arguments) {
            if (argument == u"FILE")
                argument = path;
            else if (argument == u"PASSWORDFILE")
                argument = fixture_.PasswordFile();
            else if (argument == u"WRONGPASSWORDFILE")
                argument = wrongPasswordFile;
        }
        const Run run = cli(QStringList{QStringLiteral("send-form")} + arguments);
        QCOMPARE(run.exitCode, exitCode);
        // The expected text may be on either stream: log lines of a send or a complaint about the
        // arguments. Both are joined before searching.
        QVERIFY2((run.out + run.err).contains(output), qPrintable(run.out + run.err));
        // Neither the wrong password nor the right one may show up on either stream, whatever the
        // failure.
        QVERIFY(!(run.out + run.err).contains(QStringLiteral("not-the-password")));
        QVERIFY(!(run.out + run.err).contains(fixture_.Password()));
    }
};

QTEST_GUILESS_MAIN(TestMailCli)
#include "tst_mailcli.moc"
