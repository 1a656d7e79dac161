// The form mailer against real SMTP servers on loopback (scripts/smtp-server.py):
// what arrives in the department's mailbox and what the log says when the
// server, the account, the recipient or the file is wrong.
#include "mailfixture.h"
#include "tformmailer.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QTcpServer>
#include <QTest>

using namespace Quorvel::Mail;

namespace {

// What one send leaves behind: the result of Send and the log lines in the order the mailer
// reported them. The tests need both, because some check only the last line and others the order
// of the lines.
struct Outcome
{
    bool sent = false;
    QStringList log;
};

// Builds a new mailer for each call from the site configuration as it is at that moment, so
// UseServer must run before it. The callback writes into outcome by reference; outcome is declared
// first and so outlives the mailer that holds the callback.
Outcome send(const TDepartment &department, const QString &path, const QString &login, const QString &password)
{
    Outcome outcome;
    TFormMailer mailer(TMailSettings::FromSiteConfig(), [&](const QString &line) { outcome.log << line; });
    mailer.SetMailAccount(login, password);
    outcome.sent = mailer.Send(department, path);
    return outcome;
}

} // namespace

class TestFormMailer : public QObject
{
    Q_OBJECT

private:
    // Shared by the tests of the class. Each test that sends calls UseServer first, so none
    // depends on the settings an earlier one left behind.
    MailFixture fixture_;

private slots:
    // Qt Test runs this before the other tests and skips them when it fails, so a fixture that
    // cannot start shows up as one clear failure with its reason.
    void initTestCase()
    {
        if (!fixture_.Ready())
            QFAIL(qPrintable(fixture_.Problem()));
    }

    void delivered_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("MS form") << QStringLiteral("MS");
        QTest::newRow("CHN form") << QStringLiteral("CHN");
    }

    void delivered()
    {
        QFETCH(QString, kind);
        const TDepartment department = kind == u"MS" ? TDepartment::MS() : TDepartment::CHN();
        fixture_.UseServer(fixture_.Port(QStringLiteral("starttls")));
        const QString path = fixture_.MakeForm();
        const QString fileName = QFileInfo(path).fileName();

        const Outcome outcome = send(department, path, fixture_.User(), fixture_.Password());
        // The whole log serves as the failure message, since the bare flag would not tell at which
        // step the send stopped.
        QVERIFY2(outcome.sent, qPrintable(outcome.log.join(u'\n')));
        QCOMPARE(outcome.log.last(), QStringLiteral("Message Sent to %1 with Attachment: %2")
                                         .arg(QLatin1String(MailFixture::ServiceMailbox), path));
        QVERIFY(outcome.log.contains(QStringLiteral("Connected to Mailserver...")));
        // indexOf gives -1 for a line that is absent. The check above ensures that the connect
        // line is at 0 or later, so a missing disconnect line fails here too: -1 is not greater
        // than 0.
        QVERIFY(outcome.log.indexOf(QStringLiteral("Disconnected from Mailserver..."))
                > outcome.log.indexOf(QStringLiteral("Connected to Mailserver...")));
        QVERIFY(!outcome.log.join(u'\n').contains(fixture_.Password()));

        // The message is looked up by the name of its attachment, and an empty object means that
        // none was found.
        const QJsonObject mail = fixture_.Received(QStringLiteral("starttls"), fileName);
        QVERIFY2(!mail.isEmpty(), "the message did not arrive");
        // The subject is checked twice: against the department's own prefix, which shows that the
        // mailer uses it, and then against literal text, which fails if the prefix itself is
        // changed.
        QCOMPARE(mail[u"subject"].toString(), department.SubjectPrefix + fileName);
        QCOMPARE(mail[u"subject"].toString(),
                 (kind == u"MS" ? QStringLiteral("[QuorvelMS] FormSend: ") : QStringLiteral("[QuorvelMS] CHNFormSend: "))
                     + fileName);
        const QJsonObject to = mail[u"to_addresses"].toArray().at(0).toObject();
        QCOMPARE(to[u"name"].toString(), kind + QStringLiteral(" QuorvelMS"));
        QCOMPARE(to[u"address"].toString(), QLatin1String(MailFixture::ServiceMailbox));
        const QJsonObject from = mail[u"from_addresses"].toArray().at(0).toObject();
        QCOMPARE(from[u"name"].toString(), QStringLiteral("[ZAL MassSpec Dept.]"));
        QCOMPARE(from[u"address"].toString(), QLatin1String(MailFixture::SenderAddress));
        // Sender and Reply-To carry the same address as From but another display name, so a mailer
        // that copied From into them would fail here.
        for (const char *header : {"sender_addresses", "reply_to_addresses"}) {
            const QJsonObject address = mail[QLatin1String(header)].toArray().at(0).toObject();
            QCOMPARE(address[u"name"].toString(), QStringLiteral("Massenspektrometrie"));
            QCOMPARE(address[u"address"].toString(), QLatin1String(MailFixture::SenderAddress));
        }
        QCOMPARE(mail[u"organization"].toString(), QString::fromUtf8(MailFixture::Organisation));

        const QJsonArray parts = mail[u"parts"].toArray();
        // Exactly two parts in a fixed order: an HTML body of size 0, then the PDF.
        QCOMPARE(parts.size(), 2);
        const QJsonObject html = parts.at(0).toObject();
        QCOMPARE(html[u"content_type"].toString(), QStringLiteral("text/html"));
        QCOMPARE(html[u"charset"].toString(), QStringLiteral("utf-8"));
        QCOMPARE(html[u"size"].toInt(), 0);
        const QJsonObject pdf = parts.at(1).toObject();
        QCOMPARE(pdf[u"disposition"].toString(), QStringLiteral("attachment"));
        QCOMPARE(pdf[u"filename"].toString(), fileName);
        QCOMPARE(pdf[u"content_type"].toString(), QStringLiteral("application/pdf"));
        // The hash is taken from the file on disk, so a single byte changed by encoding or
        // transfer makes the comparison fail.
        QCOMPARE(pdf[u"sha256"].toString().toLatin1(), MailFixture::Sha256(path));

        // The envelope holds what the server noted about the session, apart from the headers: the
        // account that logged in, the sender address and the TLS version.
        const QJsonObject envelope = mail[u"envelope"].toObject();
        QCOMPARE(envelope[u"login"].toString(), fixture_.User());
        QCOMPARE(envelope[u"mail_from"].toString(), QLatin1String(MailFixture::SenderAddress));
        QVERIFY2(QStringList({QStringLiteral("TLSv1.2"), QStringLiteral("TLSv1.3")})
                     .contains(envelope[u"tls"].toString()),
                 qPrintable(envelope[u"tls"].toString()));
    }

    // An empty path is a request to send without a form and succeeds, whereas a path to a file
    // that does not exist is an error (see the row "missing file").
    void withoutAttachment()
    {
        fixture_.UseServer(fixture_.Port(QStringLiteral("starttls")));
        const Outcome outcome = send(TDepartment::MS(), QString(), fixture_.User(), fixture_.Password());
        QVERIFY2(outcome.sent, qPrintable(outcome.log.join(u'\n')));
        QCOMPARE(outcome.log.last(),
                 QStringLiteral("Message Sent to %1 without Attachment").arg(QLatin1String(MailFixture::ServiceMailbox)));
    }

    // Every way a send can fail ends with its log lines, false, and the
    // password nowhere in the log.
    void failures_data()
    {
        QTest::addColumn<QString>("listener");     // fixture listener, "down" or "silent"
        QTest::addColumn<QStringList>("settings"); // [Mail] lines over the working ones
        // When false, a fixed wrong password is sent with the correct login.
        QTest::addColumn<bool>("rightPassword");
        // When false, the form is deleted and the mailer gets a path that does not exist.
        QTest::addColumn<bool>("fileExists");
        QTest::addColumn<QStringList>("expected"); // lines or line beginnings, in order
        // True where the login comes before the failure, as with a wrong password or a refused
        // recipient. In the other rows the send must end before the server sees any login.
        QTest::addColumn<bool>("accountMayReachServer");

        // Stops before the path, because the form is made only when the test runs. The test
        // searches for the text inside the log, so the beginning of the line is enough.
        const QString notSent = QStringLiteral("Message NOT Sent to %1 with Attachment: ")
                                    .arg(QLatin1String(MailFixture::ServiceMailbox));
        QTest::newRow("wrong password") << QStringLiteral("starttls") << QStringList() << false << true
                                        << QStringList{QStringLiteral("Connected to Mailserver..."), notSent} << true;
        QTest::newRow("server down") << QStringLiteral("down") << QStringList() << true << true
                                     << QStringList{QStringLiteral("Failed to connect"), notSent} << false;
        QTest::newRow("server never answers") << QStringLiteral("silent") << QStringList() << true << true
                                              << QStringList{notSent} << false;
        // The connection succeeds here, but without STARTTLS the login would travel unencrypted,
        // so the send must end before it.
        QTest::newRow("no STARTTLS offered")
            << QStringLiteral("plain") << QStringList() << true << true
            << QStringList{QStringLiteral("Connected to Mailserver..."), QStringLiteral("TSL not available!"),
                           QStringLiteral("The mail server offers no STARTTLS"), notSent} << false;
        // The final line names the overridden mailbox, so this row spells it out instead of using
        // notSent. The server refuses the recipient only after the login, hence true.
        QTest::newRow("refused recipient")
            << QStringLiteral("starttls") << QStringList{QStringLiteral("ServiceMailbox = refused@institute.example")}
            << true << true
            << QStringList{QStringLiteral("550 5.1.1 <refused@institute.example>: Recipient address rejected"),
                           QStringLiteral("Message NOT Sent to refused@institute.example with Attachment: ")} << true;
        QTest::newRow("missing file") << QStringLiteral("starttls") << QStringList() << true << false
                                      << QStringList{QStringLiteral("File not found for sending: ")} << false;
        // An empty CAFile overrides the one the fixture sets, so the server's certificate can no
        // longer be traced to a known CA.
        QTest::newRow("certificate of an unknown CA")
            << QStringLiteral("starttls") << QStringList{QStringLiteral("CAFile =")} << true << true
            << QStringList{QStringLiteral("SSL certificate problem"), notSent} << false;
        // Still the loopback server, but addressed by a name that its certificate does not list.
        QTest::newRow("name not in the certificate")
            << QStringLiteral("starttls") << QStringList{QStringLiteral("Host = 127.0.0.1")} << true << true
            << QStringList{QStringLiteral("SSL: no alternative certificate subject name matches"), notSent} << false;
        QTest::newRow("server with TLS 1.1 at most")
            << QStringLiteral("oldtls") << QStringList() << true << true << QStringList{notSent} << false;
        QTest::newRow("no mail server configured")
            << QStringLiteral("starttls") << QStringList{QStringLiteral("Host =")} << true << true
            << QStringList{QStringLiteral("No mail server is configured"), notSent} << false;
    }

    void failures()
    {
        QFETCH(QString, listener);
        QFETCH(QStringList, settings);
        QFETCH(bool, rightPassword);
        QFETCH(bool, fileExists);
        QFETCH(QStringList, expected);
        QFETCH(bool, accountMayReachServer);

        // Declared at function level so that it keeps listening during the send, unlike the probe
        // below.
        QTcpServer silent; // accepts connections and never says a word
        int port = 0;
        if (listener == u"down") {
            // Finds a free port and gives it up again at the end of this block, so nothing listens
            // there when the mailer tries to connect.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            port = probe.serverPort();
        } else if (listener == u"silent") {
            QVERIFY(silent.listen(QHostAddress::LocalHost));
            port = silent.serverPort();
        } else {
            port = fixture_.Port(listener);
        }
        // The row's settings are laid over the working ones, so each row breaks just what it
        // names.
        fixture_.UseServer(port, settings);
        QString path = fixture_.MakeForm();
        if (!fileExists) {
            // Besides deleting the form, the path gets a new ending, so it names a file that was
            // never there.
            QFile::remove(path);
            path += QStringLiteral(".gone");
        }
        // The login log grows from row to row. Its length now marks where this row begins: with
        // 120 characters before and 180 after, only the last 60 are examined.
        const QString authBefore = fixture_.AuthLogText();

        QElapsedTimer clock;
        clock.start();
        const Outcome outcome =
            send(TDepartment::MS(), path, fixture_.User(), rightPassword ? fixture_.Password() : QStringLiteral("Wr0ngPass"));
        const QString log = outcome.log.join(u'\n');
        QVERIFY2(!outcome.sent, qPrintable(log));
        // Search position that enforces the order. After "Connected to Mailserver..." is found at
        // 0, the next search starts at 26, behind its 26 characters. Other lines may lie between
        // the expected ones.
        qsizetype at = 0;
        for (const QString &line : expected) {
            const qsizetype found = log.indexOf(line, at);
            QVERIFY2(found >= 0, qPrintable(QStringLiteral("missing \"%1\" in:\n%2").arg(line, log)));
            at = found + line.size();
        }
        QVERIFY(!log.contains(QStringLiteral("Message Sent")));
        QVERIFY(!log.contains(fixture_.Password()));
        if (!fileExists) {
            // The whole log is compared, not just a part: a missing file gives this single line,
            // with no connection and no "NOT Sent" line.
            QCOMPARE(outcome.log, QStringList{QStringLiteral("File not found for sending: ") + path});
        }
        // Only a server that first agreed on TLS and proved its name may see the account.
        const QString authAfter = fixture_.AuthLogText().mid(authBefore.size());
        // Checked in one direction only: where a login is allowed, the test does not demand that
        // one took place.
        if (!accountMayReachServer)
            QVERIFY2(authAfter.isEmpty(), qPrintable(authAfter));
        // Each step is bounded by TimeoutSeconds = 2; a generous margin, not a speed target.
        QVERIFY2(clock.elapsed() < 15000, qPrintable(QString::number(clock.elapsed())));
    }

    // No service mailbox configured: nothing sent, nothing logged.
    void noRecipient()
    {
        fixture_.UseServer(fixture_.Port(QStringLiteral("starttls")), {QStringLiteral("ServiceMailbox =")});
        // Server, account and form are all valid here, so the empty mailbox alone is what stops
        // the send.
        const Outcome outcome = send(TDepartment::MS(), fixture_.MakeForm(), fixture_.User(), fixture_.Password());
        QVERIFY(!outcome.sent);
        QVERIFY(outcome.log.isEmpty());
    }

    // With an empty account nothing is authenticated, and this server requires it.
    void emptyAccountIsRefusedByAServerThatNeedsOne()
    {
        fixture_.UseServer(fixture_.Port(QStringLiteral("starttls")));
        const Outcome outcome = send(TDepartment::MS(), fixture_.MakeForm(), QString(), QString());
        QVERIFY(!outcome.sent);
        // Unlike a missing mailbox, which stays silent, a refusal by the server must leave its
        // closing line in the log.
        QVERIFY(outcome.log.last().startsWith(QStringLiteral("Message NOT Sent to ")));
    }
};

// Runs with a plain core application, so these tests need no display.
QTEST_GUILESS_MAIN(TestFormMailer)
#include "tst_formmailer.moc"
