// The logon rules as the session applies them, without windows and without
// a server: which user a check yields, which message it asks for, when the
// logon dialog gives up, how missing contact data are completed, and the
// practical-course switch with its way back.
#include "fakedatabase.h"
#include "messagerecorder.h"
#include "tlocalsettings.h"
#include "tlogonsession.h"
#include "tusercontext.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Quorvel::Logon;

using TestSupport::MessageRecorder;

// Each test drives a session that writes the user into context_ and looks members up in db_.
// Results are read from the context, the calls noted by the fake database, the recorded message
// requests and the signals that fill or clear the labels.
class TestLogonSession : public QObject
{
    Q_OBJECT

    FakeDatabase db_;
    // Declared before the session, which is built on it, so that the context is destroyed after
    // the session.
    TUserContext context_;
    std::unique_ptr<TLogonSession> session_;

private slots:
    void init()
    {
        // Qt Test runs init before each test and each data row, so attempt counters, member data
        // and the call list start afresh. Database and context are assigned in place and keep
        // their addresses.
        db_ = FakeDatabase();
        context_ = TUserContext();
        session_ = std::make_unique<TLogonSession>(context_);
        session_->SetDatabase(&db_);
    }

    void checkUser_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("nameID");
        QTest::addColumn<QString>("exitDate");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown"); // "shown", "cleared" or "" (labels left alone)
        QTest::newRow("member") << "Demo" << "1AB" << "" << true << "ABC" << "" << "shown";
        // Surrounding blanks and letter case are ignored for the surname, and case for the name
        // ID.
        QTest::newRow("case and blanks") << "  demo " << "1ab" << "" << true << "ABC" << "" << "shown";
        QTest::newRow("praktikum typed as surname") << "praktikum" << "1AB" << "" << true << "PRA" << "" << "shown";
        QTest::newRow("wrong surname") << "Other" << "1AB" << "" << false << "" << "Logon incorrect! Please try again!"
                                       << "cleared";
        // A failed practical-course logon leaves PRA as the group, whereas a wrong surname leaves
        // it empty. The group alone is therefore no sign of a valid logon.
        QTest::newRow("unknown supervisor") << "PRAKTIKUM" << "9ZZ" << "" << false << "PRA"
                                            << "Logon incorrect! Please try again!" << "cleared";
        // The member is found but refused, so the group is filled and the labels are neither shown
        // nor cleared.
        QTest::newRow("expired") << "Demo" << "1AB" << "2026-01-31" << false << "ABC"
                                 << "Logon expired! Please contact the OC department!" << "";
    }

    void checkUser()
    {
        QFETCH(QString, name);
        QFETCH(QString, nameID);
        QFETCH(QString, exitDate);
        QFETCH(bool, valid);
        QFETCH(QString, group);
        QFETCH(QString, message);
        QFETCH(QString, shown);
        db_.member.ExitDate = exitDate;
        // Recorder and spies have to exist before the check, since they only see what happens
        // after their creation.
        MessageRecorder messages;
        QSignalSpy shownSpy(session_.get(), &TLogonSession::UserShown);
        QSignalSpy clearedSpy(session_.get(), &TLogonSession::UserCleared);
        QCOMPARE(session_->CheckUser(name, nameID), valid);
        QCOMPARE(context_.CurrentUser.Group, group);
        // A recorded line is the title, a colon and the message, joined without a space.
        QCOMPARE(messages.Lines(), message.isEmpty() ? QStringList() : QStringList{QStringLiteral("Logon Error:") + message});
        QCOMPARE(shownSpy.count(), int(shown == u"shown"));
        QCOMPARE(clearedSpy.count(), int(shown == u"cleared"));
        QVERIFY(!context_.ContactDataChanged);
        QCOMPARE(session_->CheckUserCalls(), 1);
        // The e-mail is remembered as soon as a member is found, thus also for an expired logon,
        // but not for a wrong surname or an unknown supervisor.
        QCOMPARE(session_->OriginalEMail(), valid || !exitDate.isEmpty() ? db_.member.EMail : QString());
    }

    // The dialog gives up at its third failed check; from the third failed
    // check of the run on, no message is asked for, whoever checks.
    void attemptsOfTheDialogAndChecksOfTheRun()
    {
        MessageRecorder messages;
        using A = TLogonSession::TAttempt;
        QCOMPARE(session_->LogonAttempt(QStringLiteral("Other"), QStringLiteral("1AB")), A::TryAgain);
        QCOMPARE(session_->LogonAttempt(QStringLiteral("Other"), QStringLiteral("1AB")), A::TryAgain);
        QCOMPARE(session_->LogonAttempt(QStringLiteral("Other"), QStringLiteral("1AB")), A::GiveUp);
        // Three failures but two messages: the third returns GiveUp in silence.
        QCOMPARE(messages.requests.size(), 2);

        // Shown again, the dialog has its three attempts again; the run's
        // count goes on, so no further message comes.
        session_->BeginLogonDialog();
        QCOMPARE(session_->LogonAttempt(QStringLiteral("Other"), QStringLiteral("1AB")), A::TryAgain);
        QCOMPARE(session_->LogonAttempt(QStringLiteral("Demo"), QStringLiteral("1AB")), A::Accepted);
        // The accepted attempt counts as well, so the reopened dialog stands at 2 while the run
        // stands at 3 + 2 = 5 checks.
        QCOMPARE(session_->LogonAttempts(), 2);
        QCOMPARE(session_->CheckUserCalls(), 5);
        QCOMPARE(messages.requests.size(), 2);
    }

    void missingContactDataAreAskedUntilBothAreGiven()
    {
        db_.member.EMail.clear();
        QList<TLogonSession::TContactData> asked;
        QList<bool> supervisorAsked;
        // The first answer lacks the e-mail, so the question has to come again; the second gives
        // both values and ends it. A third question would find the list empty.
        QList<TLogonSession::TContactData> answers{{QString(), QStringLiteral("1234")},
                                                   {QStringLiteral("dana@example.org"), QStringLiteral("5678")}};
        // The lambda refers to local lists, so the session may ask only while this test is
        // running.
        session_->SetContactQuestion([&](const TLogonSession::TContactData &current, bool askSupervisor) {
            asked << current;
            supervisorAsked << askSupervisor;
            return answers.takeFirst();
        });
        QVERIFY(session_->CheckUser(QStringLiteral("Demo"), QStringLiteral("1AB")));
        QCOMPARE(asked.size(), 2);
        QCOMPARE(supervisorAsked, (QList<bool>{false, false}));
        QCOMPARE(asked.first().Phone, QStringLiteral("4711"));
        // Only the missing value is taken; the database's phone stays.
        QCOMPARE(context_.CurrentUser.EMail, QStringLiteral("dana@example.org"));
        QCOMPARE(context_.CurrentUser.Phone, QStringLiteral("4711"));
        QVERIFY(context_.ContactDataChanged);
        // The original stays what the database held, here nothing, and does not take over the
        // address just entered.
        QCOMPARE(session_->OriginalEMail(), QString());

        // Confirming values that differ from the database's keeps the mark;
        // anything else clears it and leaves the values.
        session_->ApplyEditedContactData(true, {QStringLiteral("d@example.org"), QStringLiteral("99")});
        QCOMPARE(context_.CurrentUser.Phone, QStringLiteral("99"));
        QVERIFY(context_.ContactDataChanged);
        // Without confirmation the new values are dropped and the mark is cleared. The phone stays
        // at the "99" confirmed before and does not fall back to "4711".
        session_->ApplyEditedContactData(false, {QStringLiteral("x@example.org"), QStringLiteral("1")});
        QCOMPARE(context_.CurrentUser.Phone, QStringLiteral("99"));
        QVERIFY(!context_.ContactDataChanged);
    }

    void practicalCourseSwitchAndBack()
    {
        // The switch works with the user already logged on, so a successful check has to come
        // first.
        QVERIFY(session_->CheckUser(QStringLiteral("Demo"), QStringLiteral("1AB")));
        session_->SwitchPracticalCourse(true);
        QVERIFY(context_.PracticalCourseMode);
        QCOMPARE(context_.CurrentUser.Group, QStringLiteral("PRA"));
        QCOMPARE(context_.CurrentUser.GroupLong, QStringLiteral("Praktikum"));
        QVERIFY(session_->AskSupervisor());
        session_->SwitchPracticalCourse(false);
        QVERIFY(!context_.PracticalCourseMode);
        QCOMPARE(context_.CurrentUser.Group, QStringLiteral("ABC"));
        // Switching back looks the member up again instead of restoring a saved copy, which is why
        // FindMember appears twice.
        QCOMPARE(db_.calls, (QStringList{QStringLiteral("FindMember(1AB,Demo)"), QStringLiteral("FindSupervisor(1AB)"),
                                         QStringLiteral("FindMember(1AB,Demo)")}));
    }

    void rememberedLogon()
    {
        QTemporaryDir dir;
        // The settings live in a temporary directory, so the test leaves the user's own file
        // alone. Declared after the directory, they are destroyed before it is removed.
        Quorvel::TLocalSettings settings(dir.filePath(QStringLiteral("Quorvel.ini")));
        // With the last argument true, PRAKTIKUM is stored in place of the surname, and the later
        // check then takes the practical-course path and yields PRA.
        TLogonSession::RememberLogon(settings, QStringLiteral("Demo"), QStringLiteral("1AB"), true);
        QVERIFY(settings.RememberUser());
        QCOMPARE(settings.RememberedUserName(), QStringLiteral("PRAKTIKUM"));
        QVERIFY(session_->CheckRememberedUser(settings));
        QCOMPARE(context_.CurrentUser.Group, QStringLiteral("PRA"));
        // Overwrites the stored name with the surname, so the same check now yields the member's
        // own group.
        TLogonSession::RememberLogon(settings, QStringLiteral("Demo"), QStringLiteral("1AB"), false);
        QCOMPARE(settings.RememberedUserName(), QStringLiteral("Demo"));
        QVERIFY(session_->CheckRememberedUser(settings));
        QCOMPARE(context_.CurrentUser.Group, QStringLiteral("ABC"));
        // A remembered practical course does not switch the mode on.
        QVERIFY(!context_.PracticalCourseMode);
    }
};

QTEST_GUILESS_MAIN(TestLogonSession)
#include "tst_logonsession.moc"
