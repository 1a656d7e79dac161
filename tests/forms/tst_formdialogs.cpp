/*
 * Drives the logon dialog, the contact data dialog and the element picker through their widgets,
 * found by object name, and checks what the user would see. Messages go to a handler that records
 * them and answers Ok, so no message box holds up a test; the record is emptied before each test.
 * The logon tests give the dialog its check as a function, which is a real session on a fake
 * database in one case and a lambda that accepts in another. The picker tests cover the selection
 * kept in click order and the place, caption and hint of the element buttons.
 */
#include "fakedatabase.h"
#include "messages.h"
#include "orderlystop.h"
#include "tfrmelementselection.h"
#include "tfrmmissinginfo.h"
#include "tlogonsession.h"
#include "tquorvellogondlg.h"
#include "tusercontext.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Quorvel::Forms;
using namespace Quorvel::Logon;

using Quorvel::MessageRequest;

class TestFormDialogs : public QObject
{
    Q_OBJECT

    QList<MessageRequest> messages_;

    // An element button's caption is red while its element is selected.
    static bool red(const QPushButton *b) { return b->palette().color(QPalette::ButtonText) == QColor(Qt::red); }

    // Ends the whole program when the name is unknown. QVERIFY is no choice here, since it leaves
    // the function with a plain return and this one has to return a pointer.
    static QPushButton *button(QWidget *w, const QString &name)
    {
        auto *b = w->findChild<QPushButton *>(name);
        if (!b)
            qFatal("no button %s", qPrintable(name));
        return b;
    }

private slots:
    void initTestCase()
    {
        Quorvel::Messages::SetHandler([this](const MessageRequest &r) {
            messages_ << r;
            return Quorvel::MessageAnswer::Ok;
        });
    }
    void init() { messages_.clear(); }

    void logonGivesUpAfterThreeChecks()
    {
        // The session counts the attempts; no member matches.
        FakeDatabase database;
        // The only surname on offer differs from the "Demo" typed below, so each attempt fails.
        database.member.Surname = QStringLiteral("Other");
        TUserContext context;
        TLogonSession session(context);
        session.SetDatabase(&database);
        TQuorvelLogonDlg dialog;
        QStringList checked;
        // The dialog does not judge the logon itself: it passes the two fields on and acts on the
        // session's answer. The list records what it passed.
        dialog.CheckUserMethod = [&](const QString &name, const QString &id) {
            checked << name + u'/' + id;
            return session.LogonAttempt(name, id);
        };
        dialog.show();
        dialog.findChild<QLineEdit *>(QStringLiteral("edSurname"))->setText(QStringLiteral("Demo"));
        dialog.findChild<QLineEdit *>(QStringLiteral("edNameID"))->setText(QStringLiteral("1AB"));
        // The fields are filled once and OK is clicked three times. The first two failures leave
        // the dialog open with a message each, the third closes it as rejected.
        button(&dialog, QStringLiteral("OKBtn"))->click();
        button(&dialog, QStringLiteral("OKBtn"))->click();
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.findChild<QLineEdit *>(QStringLiteral("edSurname"))->text(), QStringLiteral("Demo"));
        button(&dialog, QStringLiteral("OKBtn"))->click();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(checked.size(), 3);
        // The third failed check of the run ends the logon without a message.
        QCOMPARE(messages_.size(), 2);
        // The session's count agrees with the calls recorded by the lambda, so each click led to
        // exactly one check.
        QCOMPARE(session.CheckUserCalls(), 3);
        QCOMPARE(dialog.findChild<QLineEdit *>(QStringLiteral("edNameID"))->maxLength(), 3);
        QCOMPARE(dialog.findChild<QLineEdit *>(QStringLiteral("edNameID"))->echoMode(), QLineEdit::Password);
    }

    void practicalCourseChecksWithSupervisorNameID()
    {
        TQuorvelLogonDlg dialog;
        QString seen;
        bool mode = false;
        // The dialog reports the practical course mode through this callback, apart from the name
        // and NameID it hands to the check.
        dialog.PracticalCourseModeChanged = [&](bool on) { mode = on; };
        dialog.CheckUserMethod = [&](const QString &name, const QString &id) {
            seen = name + u'/' + id;
            return TLogonSession::TAttempt::Accepted;
        };
        dialog.show();
        dialog.findChild<QCheckBox *>(QStringLiteral("cbPractCourse"))->setChecked(true);
        QVERIFY(!dialog.findChild<QLineEdit *>(QStringLiteral("edSurname"))->isEnabled());
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("lblNameID"))->text(), QStringLiteral("Enter NameID of your supervisor"));
        dialog.findChild<QLineEdit *>(QStringLiteral("edNameID"))->setText(QStringLiteral("2CD"));
        button(&dialog, QStringLiteral("OKBtn"))->click();
        // With the box ticked the surname field is disabled and the fixed name "Praktikum" takes
        // its place, so the check can tell a course from a member.
        QCOMPARE(seen, QStringLiteral("Praktikum/2CD"));
        QVERIFY(mode);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void logonWithoutCheckOperationStops()
    {
        TQuorvelLogonDlg dialog;
        dialog.show();
        try {
            // The direct connection runs click() within this call, so the exception from the
            // dialog reaches the catch below. Delivered through the event loop it would surface
            // outside the try block.
            QMetaObject::invokeMethod(button(&dialog, QStringLiteral("OKBtn")), "click", Qt::DirectConnection);
            QFAIL("no stop");
        } catch (const Quorvel::OrderlyStopRequest &stop) {
            QCOMPARE(stop.Caption(), QStringLiteral("SEVERE ERROR"));
            QCOMPARE(stop.Text(), QStringLiteral("No CheckUserMethod - Program must exit!"));
        }
        // The stop is announced to the user as well as thrown: one message has passed through the
        // handler by the time the exception arrives.
        QCOMPARE(messages_.size(), 1);
    }

    void contactDialogValidates_data()
    {
        QTest::addColumn<QString>("mail");
        QTest::addColumn<QString>("mail2");
        QTest::addColumn<QString>("phone");
        // An empty message column means that the dialog accepts the row's values.
        QTest::addColumn<QString>("message");
        QTest::newRow("differing mails") << "a@b.org" << "a@c.org" << "123" << "Mail Addresses are not identical or empty!";
        // Two empty addresses are equal, yet refused: equality alone is not enough.
        QTest::newRow("empty mail") << "" << "" << "123" << "Mail Addresses are not identical or empty!";
        QTest::newRow("empty phone") << "a@b.org" << "a@b.org" << "" << "Please enter a phone number!";
        QTest::newRow("valid") << "a@b.org" << "a@b.org" << "123" << "";
    }

    void contactDialogValidates()
    {
        QFETCH(QString, mail);
        QFETCH(QString, mail2);
        QFETCH(QString, phone);
        QFETCH(QString, message);
        TfrmMissingInfo dialog;
        dialog.show();
        dialog.findChild<QLineEdit *>(QStringLiteral("edMail"))->setText(mail);
        dialog.findChild<QLineEdit *>(QStringLiteral("edMail2"))->setText(mail2);
        // The x is refused and the nines fill what is left of five places: "123" becomes 12399, an
        // empty phone becomes 99999.
        QTest::keyClicks(dialog.findChild<QLineEdit *>(QStringLiteral("edPhone")), phone + QStringLiteral("x99999"));
        QCOMPARE(dialog.Phone(), phone.isEmpty() ? QStringLiteral("99999") : (phone + QStringLiteral("99")));
        // Puts the row's own number back after the typing check. Without this the "empty phone"
        // row would still hold 99999 and would not bring up its message.
        dialog.findChild<QLineEdit *>(QStringLiteral("edPhone"))->setText(phone);
        button(&dialog, QStringLiteral("btnOK"))->click();
        if (message.isEmpty()) {
            QVERIFY(messages_.isEmpty());
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
        } else {
            QCOMPARE(messages_.size(), 1);
            QCOMPARE(messages_.first().text, message);
            QVERIFY(dialog.isVisible());
        }
    }

    void elementPickerKeepsSixInClickOrder()
    {
        TfrmElementSelection picker;
        // The elements are those of elementPickerRows: 7 + 7 + 17 + 17 + 15 = 63. The other two
        // push buttons are no elements, so a new button of either sort changes this sum.
        QCOMPARE(picker.findChildren<QPushButton *>().size(), 63 + 2);
        QCOMPARE(button(&picker, QStringLiteral("BitBtn_W"))->toolTip(), QStringLiteral("Tungsten"));
        picker.show();
        // The order is neither that of the table nor alphabetical, so the text below shows that
        // the clicks decide it.
        for (const char *symbol : {"Fe", "O", "C"})
            button(&picker, QStringLiteral("BitBtn_") + QLatin1String(symbol))->click();
        auto *text = picker.findChild<QLineEdit *>(QStringLiteral("leSelElements"));
        QCOMPARE(text->text(), QStringLiteral("Fe, O, C"));
        QVERIFY(red(button(&picker, QStringLiteral("BitBtn_O"))));
        // A second click takes the element out again; the others keep their order and close the
        // gap.
        button(&picker, QStringLiteral("BitBtn_O"))->click();
        QVERIFY(!red(button(&picker, QStringLiteral("BitBtn_O"))));
        QCOMPARE(text->text(), QStringLiteral("Fe, C"));
        // Fe and C are still selected, so these four bring the selection to exactly six.
        for (const char *symbol : {"Li", "Na", "K", "Rb"})
            button(&picker, QStringLiteral("BitBtn_") + QLatin1String(symbol))->click();
        QCOMPARE(picker.Selection.size(), 6);
        // a seventh element changes nothing
        button(&picker, QStringLiteral("BitBtn_Bi"))->click();
        QVERIFY(!red(button(&picker, QStringLiteral("BitBtn_Bi"))));
        QCOMPARE(text->text(), QStringLiteral("Fe, C, Li, Na, K, Rb"));
        // reopening shows the confirmed selection again
        picker.accept();
        // Selection is set from outside while the picker is hidden. The next show has to rebuild
        // both the text and the red captions from it, which includes clearing those of the five
        // elements no longer selected.
        picker.Selection = QStringList{QStringLiteral("C")};
        picker.show();
        QCOMPARE(text->text(), QStringLiteral("C"));
        QVERIFY(red(button(&picker, QStringLiteral("BitBtn_C"))));
        QVERIFY(!red(button(&picker, QStringLiteral("BitBtn_Fe"))));
    }

    // The picker is a periodic table: groups 1 and 2, a gap, groups 3 to 12,
    // a gap, groups 13 to 17, one row per period from lithium on.
    void elementPickerRows_data()
    {
        QTest::addColumn<int>("y");
        QTest::addColumn<QStringList>("symbols");
        QTest::addColumn<QList<int>>("groups");
        const QList<int> mainGroups{1, 2, 13, 14, 15, 16, 17};
        QList<int> all;
        for (int g = 1; g <= 17; ++g)
            all << g;
        // Symbols and groups run in parallel: the symbol at an index belongs in the group at the
        // same index. The short periods skip groups 3 to 12, so boron follows beryllium in the
        // list but sits in group 13.
        QTest::newRow("period 2") << 27 << QStringList{"Li", "Be", "B", "C", "N", "O", "F"} << mainGroups;
        QTest::newRow("period 3") << 51 << QStringList{"Na", "Mg", "Al", "Si", "P", "S", "Cl"} << mainGroups;
        QTest::newRow("period 4") << 75
                                  << QStringList{"K",  "Ca", "Sc", "Ti", "V",  "Cr", "Mn", "Fe", "Co",
                                                 "Ni", "Cu", "Zn", "Ga", "Ge", "As", "Se", "Br"}
                                  << all;
        QTest::newRow("period 5") << 99
                                  << QStringList{"Rb", "Sr", "Y",  "Zr", "Nb", "Mo", "Tc", "Ru", "Rh",
                                                 "Pd", "Ag", "Cd", "In", "Sn", "Sb", "Te", "I"}
                                  << all;
        // This period ends at bismuth, so its 15 symbols take groups 1 to 15. Lanthanum stands in
        // group 3 and hafnium follows directly in group 4.
        QTest::newRow("period 6") << 123
                                  << QStringList{"Cs", "Ba", "La", "Hf", "Ta", "W",  "Re", "Os",
                                                 "Ir", "Pt", "Au", "Hg", "Tl", "Pb", "Bi"}
                                  << all.mid(0, 15);
    }

    void elementPickerRows()
    {
        QFETCH(int, y);
        QFETCH(QStringList, symbols);
        QFETCH(QList<int>, groups);
        // Left edges by group number; entry 0 only fills the place, as groups count from 1.
        // Neighbours lie 24 apart, but 32 after groups 2, 3 and 12. Iron, in group 8 of period 4,
        // is therefore expected at x = 192, y = 75.
        const int x[] = {0, 8, 32, 64, 96, 120, 144, 168, 192, 216, 240, 264, 288, 320, 344, 368, 392, 416};
        TfrmElementSelection picker;
        for (int i = 0; i < symbols.size(); ++i) {
            QPushButton *b = button(&picker, QStringLiteral("BitBtn_") + symbols.at(i));
            QCOMPARE(b->text(), symbols.at(i));
            QCOMPARE(b->geometry(), QRect(x[groups.at(i)], y, 25, 25));
            QVERIFY(!b->toolTip().isEmpty());
            // Without a focus policy the buttons do not take the keyboard focus when they are
            // clicked or reached with Tab.
            QCOMPARE(b->focusPolicy(), Qt::NoFocus);
        }
    }

    void elementPickerHintsAreEnglishNames()
    {
        TfrmElementSelection picker;
        // The hints mix spellings, "Aluminium" beside "Sulfur" and "Cesium", and the comparison is
        // exact.
        const QList<QPair<const char *, const char *>> names{
            {"Al", "Aluminium"}, {"S", "Sulfur"}, {"Cs", "Cesium"}, {"W", "Tungsten"}, {"Hg", "Mercury"},
            {"Fe", "Iron"},      {"Pb", "Lead"},  {"Sb", "Antimony"}, {"K", "Potassium"}, {"Na", "Sodium"}};
        for (const auto &[symbol, name] : names)
            QCOMPARE(button(&picker, QStringLiteral("BitBtn_") + QLatin1String(symbol))->toolTip(), QLatin1String(name));
        QCOMPARE(picker.windowTitle(), QStringLiteral("Element Selection - 6 Elements Maximum"));
        QCOMPARE(picker.size(), QSize(468, 203));
        // the selected elements field takes no input
        auto *text = picker.findChild<QLineEdit *>(QStringLiteral("leSelElements"));
        picker.show();
        // The click gives the field its chance to take the focus, and the keys are then sent
        // straight to it. The text can stay empty only if the field itself refuses input.
        QTest::mouseClick(text, Qt::LeftButton);
        QTest::keyClicks(text, QStringLiteral("Fe"));
        QCOMPARE(text->text(), QString());
        QVERIFY(picker.Selection.isEmpty());
    }
};

QTEST_MAIN(TestFormDialogs)
#include "tst_formdialogs.moc"
