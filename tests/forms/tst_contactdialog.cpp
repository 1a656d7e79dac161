// The contact data dialog: it shows the values it is given whole, and its
// limits (phone: five digits, e-mail: 30 characters) hold for what is typed.
#include "messages.h"
#include "tfrmmissinginfo.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Quorvel::Logon;

using Quorvel::MessageRequest;

// Messages of the dialog land in messages_ as plain text through a handler that answers Ok at
// once. The handler is set once for the class, so init() must empty the list before each row.
class TestContactDialog : public QObject
{
    Q_OBJECT

    QStringList messages_;

    // findChild gives null for an unknown name and the tests use the result unchecked, so the
    // names must match the dialog's object names.
    static QLineEdit *edit(QWidget *dialog, const QString &name) { return dialog->findChild<QLineEdit *>(name); }

private slots:
    void initTestCase()
    {
        Quorvel::Messages::SetHandler([this](const MessageRequest &r) {
            messages_ << r.text;
            return Quorvel::MessageAnswer::Ok;
        });
    }

    void init() { messages_.clear(); }

    void contactDialogLimitsOnlyTyping_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("selectAll");
        QTest::addColumn<int>("backspaces");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        const QString longMail = QStringLiteral("mara.keller-hoffmann@catalysis.uni.example");
        QTest::newRow("stored number with blank shown whole") << "edPhone" << "0711 4711" << false << 0 << "" << "0711 4711";
        QTest::newRow("digit beyond five refused") << "edPhone" << "0711 4711" << false << 0 << "2" << "0711 4711";
        // Nine characters less two leave "0711 47": seven are still above the limit, yet deleting
        // is allowed.
        QTest::newRow("deleting a long number") << "edPhone" << "0711 4711" << false << 2 << "" << "0711 47";
        // One backspace turns six digits into five, which is already full, so the 9 is refused.
        QTest::newRow("deleted to five, still no typing") << "edPhone" << "123456" << false << 1 << "9" << "12345";
        // The a and the hyphen are refused, 4, 1, 0, 2 and 3 fill the five places, and the last 4
        // and 5 find no room.
        QTest::newRow("retyped: digits only, five") << "edPhone" << "0711 4711" << true << 0 << "41a0-2345" << "41023";
        // Two digits are there, the blank is refused, and 1, 2 and 3 fill up to five; 4 and 5 are
        // dropped.
        QTest::newRow("short number extended") << "edPhone" << "42" << false << 0 << "1 2345" << "42123";
        QTest::newRow("long address shown whole") << "edMail" << longMail << false << 0 << "" << longMail;
        QTest::newRow("long address takes no more") << "edMail" << longMail << false << 0 << "x" << longMail;
        QTest::newRow("address typed to thirty") << "edMail2" << "" << false << 0 << QString(40, u'y') << QString(30, u'y');
    }

    void contactDialogLimitsOnlyTyping()
    {
        QFETCH(QString, field);
        QFETCH(QString, stored);
        QFETCH(bool, selectAll);
        QFETCH(int, backspaces);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        TfrmMissingInfo dialog;
        dialog.show();
        // Both values get the same text, so the field the row names holds it, whichever it is.
        dialog.SetValues(stored, stored);
        QLineEdit *line = edit(&dialog, field);
        QCOMPARE(line->text(), stored);
        line->setFocus();
        // With everything selected, the first accepted key replaces the long stored text, so
        // typing starts again from an empty field.
        if (selectAll)
            line->selectAll();
        for (int i = 0; i < backspaces; ++i)
            QTest::keyClick(line, Qt::Key_Backspace);
        QTest::keyClicks(line, typed);
        QCOMPARE(line->text(), expected);
        // A pasted text obeys the same rule as typing.
        line->end(false);
        // Nothing may fit here because each row leaves its field at or above its limit. A new row
        // that ends shorter would need its own expectation for the paste.
        line->insert(QStringLiteral("12 34"));
        QCOMPARE(line->text(), expected);
    }

    // Confirming or cancelling values the database had, however long, takes
    // them whole and unchanged.
    void unchangedValuesAreKeptWhole_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("phone");
        // Both numbers break the typing rule, one by length and a blank, the other by a sixth
        // character and a hyphen. Closing the dialog must not apply that rule to them.
        QTest::newRow("cancel, external number") << "btnCancel" << "0711 4711";
        QTest::newRow("OK, external number") << "btnOK" << "0711 4711";
        QTest::newRow("cancel, six characters") << "btnCancel" << "4711-2";
        QTest::newRow("OK, six characters") << "btnOK" << "4711-2";
    }

    void unchangedValuesAreKeptWhole()
    {
        QFETCH(QString, button);
        QFETCH(QString, phone);
        const QString mail = QStringLiteral("mara.keller-hoffmann@catalysis.uni.example");
        TfrmMissingInfo dialog;
        // The originals are what the dialog compares with on closing. They equal the values shown,
        // so ContactChanged has to stay false.
        dialog.OriginalEMail = mail;
        dialog.OriginalPhone = phone;
        dialog.SetValues(mail, phone);
        dialog.SetCancelVisible(true);
        dialog.show();
        dialog.findChild<QPushButton *>(button)->click();
        QCOMPARE(messages_, QStringList());
        // Cancel ends with Accepted as well: with valid values it acts like OK.
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!dialog.ContactChanged);
        QCOMPARE(dialog.Phone(), phone);
        QCOMPARE(dialog.EMail(), mail);
    }

    // An edited value is compared and taken as typed.
    void editedNumberIsAChange()
    {
        TfrmMissingInfo dialog;
        dialog.OriginalEMail = QStringLiteral("m.keller@uni.example");
        dialog.OriginalPhone = QStringLiteral("0711 4711");
        dialog.SetValues(dialog.OriginalEMail, dialog.OriginalPhone);
        dialog.SetCancelVisible(true);
        dialog.show();
        QLineEdit *phone = edit(&dialog, QStringLiteral("edPhone"));
        phone->setFocus();
        phone->selectAll();
        // The typed number replaces the selected one, so 4216 is compared with the original 0711
        // 4711 and counts as a change.
        QTest::keyClicks(phone, QStringLiteral("4216"));
        dialog.findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(dialog.ContactChanged);
        QCOMPARE(dialog.Phone(), QStringLiteral("4216"));
    }
};

QTEST_MAIN(TestContactDialog)
#include "tst_contactdialog.moc"
