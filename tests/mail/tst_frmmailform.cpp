// The mail window driven offscreen against the loopback SMTP servers: its
// texts, the busy flag the main window reads, a send that does not freeze
// the program, and the hide timer.
#include "mailfixture.h"
#include "tfrmmailform.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

using namespace Quorvel::Mail;

class TestFrmMailForm : public QObject
{
    Q_OBJECT

private:
    MailFixture fixture_;

    // Reads the window's log through the widget's object name, so renaming Memo1 in the form
    // breaks the tests that use this helper.
    static QString memo(TfrmMailForm &window)
    {
        return window.findChild<QPlainTextEdit *>(QStringLiteral("Memo1"))->toPlainText();
    }

private slots:
    void initTestCase()
    {
        if (!fixture_.Ready())
            QFAIL(qPrintable(fixture_.Problem()));
    }

    // Checks the state right after construction: texts set, timer stopped, window hidden and not
    // busy.
    void windowAsTheMainWindowSeesIt()
    {
        TfrmMailForm window;
        QCOMPARE(window.objectName(), QStringLiteral("frmMailForm"));
        QCOMPARE(window.windowTitle(), QStringLiteral("Send to MS-Department"));
        auto *title = window.findChild<QLabel *>(QStringLiteral("Label1"));
        QVERIFY(title);
        QCOMPARE(title->text(), QStringLiteral("Mailing Form to MS-Department Archive..."));
        QVERIFY(title->font().bold());
        auto *log = window.findChild<QPlainTextEdit *>(QStringLiteral("Memo1"));
        QVERIFY(log && log->isReadOnly());
        QCOMPARE(window.Timer1->interval(), 2000);
        QVERIFY(!window.Timer1->isActive());
        QVERIFY(!window.isVisible());
        QVERIFY(!window.windowFlags().testFlag(Qt::WindowCloseButtonHint));

        // The main window finds the flag without knowing this class.
        QObject *found = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == u"frmMailForm")
                found = w;
        QVERIFY(found);
        // The flag is read as a dynamic property by name. If the class no longer declared Busy,
        // property would return an invalid QVariant, which does not equal false, and the test
        // would fail.
        QCOMPARE(found->property("Busy"), QVariant(false));
    }

    void sendsAndHidesTwoSecondsLater()
    {
        fixture_.UseServer(fixture_.Port(QStringLiteral("starttls")));
        const QString path = fixture_.MakeForm();
        TfrmMailForm window;
        window.SetMailAccount(fixture_.User(), fixture_.Password());
        // The spy records only signals emitted after it is created, so it has to exist before the
        // send starts.
        QSignalSpy busy(&window, &TfrmMailForm::BusyChanged);

        // SendMSForm returns only when the send is over, so both changes of the flag can be
        // counted straight away.
        QVERIFY(window.SendMSForm(path));
        // Exactly one change to true and one back to false; a repeated signal for an unchanged
        // flag would raise the count.
        QCOMPARE(busy.size(), 2);
        QCOMPARE(busy.at(0).at(0).toBool(), true);
        QCOMPARE(busy.at(1).at(0).toBool(), false);
        QVERIFY(!window.Busy());
        const QString log = memo(window);
        QVERIFY(log.contains(QStringLiteral("Connected to Mailserver...")));
        QVERIFY(log.endsWith(QStringLiteral("Message Sent to %1 with Attachment: %2")
                                 .arg(QLatin1String(MailFixture::ServiceMailbox), path)));
        QVERIFY(!log.contains(fixture_.Password()));
        QVERIFY(!fixture_.Received(QStringLiteral("starttls"), QFileInfo(path).fileName()).isEmpty());

        QVERIFY(window.isVisible());
        QVERIFY(window.Timer1->isActive());
        // The timer runs for 2000 ms. After 1500 ms the window must still be there, and the next
        // check allows 2500 ms more, so it has to vanish by about 4000 ms after the send.
        QTest::qWait(1500);
        QVERIFY2(window.isVisible(), "the log must stay readable for two seconds");
        QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), 2500);
        // The timer must stop once it has hidden the window, or it would fire again and could hide
        // a later send's log too early.
        QVERIFY(!window.Timer1->isActive());
    }

    // While the server keeps silent the program goes on handling events, the
    // busy flag holds, and the send ends by the timeout with its log line.
    void staysResponsiveAndBusyWhileTheServerHangs()
    {
        // Listens but never answers, so the send can end only by its timeout.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        fixture_.UseServer(silent.serverPort());
        const QString path = fixture_.MakeForm();
        TfrmMailForm window;
        window.SetMailAccount(fixture_.User(), fixture_.Password());

        int ticks = 0;
        // Combined with every tick, so a single moment without the flag leaves it false to the
        // end.
        bool busyWhileTicking = true;
        QTimer ticker;
        ticker.setInterval(100);
        connect(&ticker, &QTimer::timeout, this, [&] {
            ++ticks;
            busyWhileTicking = busyWhileTicking && window.property("Busy").toBool();
        });
        ticker.start();
        // Blocks this function while events are still handled. If the send blocked the event loop
        // as well, the ticker would never fire and ticks would stay 0.
        const bool sent = window.SendCHNForm(path);
        ticker.stop();

        QVERIFY(!sent);
        // With a timeout of 2 seconds and a tick each 100 ms, about 20 ticks are expected; 5
        // leaves room for a slow machine.
        QVERIFY2(ticks >= 5, qPrintable(QString::number(ticks)));
        QVERIFY(busyWhileTicking);
        QVERIFY(!window.Busy());
        QVERIFY(memo(window).endsWith(QStringLiteral("Message NOT Sent to %1 with Attachment: %2")
                                          .arg(QLatin1String(MailFixture::ServiceMailbox), path)));
        // A failed send also starts the hide timer, so the window does not stay open.
        QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), 3000);
    }

    void missingFileIsLogged()
    {
        fixture_.UseServer(fixture_.Port(QStringLiteral("starttls")));
        const QString path = QStringLiteral("/nonexistent/ABC_0820_1AB-17.pdf");
        TfrmMailForm window;
        // No account is set here. The log holds the one line about the file, so the send stops
        // before anything is said about a connection.
        QVERIFY(!window.SendMSForm(path));
        QCOMPARE(memo(window), QStringLiteral("File not found for sending: ") + path);
        QVERIFY(!window.Busy());
    }

    // A form issued while another one is on its way is sent after it.
    void secondFormDuringASendIsNotLost()
    {
        fixture_.UseServer(fixture_.Port(QStringLiteral("starttls")));
        const QString first = fixture_.MakeForm();
        const QString second = fixture_.MakeForm(QStringLiteral("ABC_0820_CHN-2"));
        TfrmMailForm window;
        window.SetMailAccount(fixture_.User(), fixture_.Password());
        bool secondSent = false;
        bool busyAfterSecond = false;
        // Fires while the first send handles events, so the second call runs nested inside the
        // first. If the first send did not handle events, secondSent would still be false when
        // checked.
        QTimer::singleShot(1, this, [&] {
            secondSent = window.SendCHNForm(second);
            // Read as soon as the nested call returns. The outer send has not returned yet, so the
            // flag must still be up; clearing it after the second form would announce the end too
            // early.
            busyAfterSecond = window.Busy();
        });
        QVERIFY(window.SendMSForm(first));
        QVERIFY(secondSent);
        QVERIFY2(busyAfterSecond, "the first send is still being finished");
        QVERIFY(!window.Busy());
        QVERIFY(!fixture_.Received(QStringLiteral("starttls"), QFileInfo(first).fileName()).isEmpty());
        QVERIFY(!fixture_.Received(QStringLiteral("starttls"), QFileInfo(second).fileName()).isEmpty());
    }

    // The text is enciphered here with the fixture's key and deciphered by the window with the key
    // from its configuration, so the two must agree. An empty text stays empty.
    void decipherUsesTheConfiguredKey()
    {
        fixture_.UseServer(fixture_.Port(QStringLiteral("starttls")));
        TfrmMailForm window;
        const TCaesarCipher cipher{QLatin1String(MailFixture::CipherKey)};
        QCOMPARE(window.Decipher(cipher.Encipher(QStringLiteral("formsender"))), QStringLiteral("formsender"));
        QCOMPARE(window.Decipher(QString()), QString());
    }
};

// The tests create widgets, which need a full QApplication.
QTEST_MAIN(TestFrmMailForm)
#include "tst_frmmailform.moc"
