// The administration's window-free rules: NameID folding, candidates and
// checks, the stored administrator password and the login check.
#include "tadminlogin.h"
#include "tadminpassword.h"
#include "tnameid.h"

#include <QTest>

using Quorvel::Admin::TAdminLogin;
using Quorvel::Admin::TAdminPassword;
using Quorvel::Admin::TNameID;

// Pins down by example how NameIDs are built and checked, how an administrator password becomes a
// stored line, and when a login succeeds. A function ending in _data fills a table, and Qt Test
// runs the function of the same name once for each row. The NameID and password rules are static
// calls that depend only on their arguments, apart from the salt, while a TAdminLogin remembers an
// earlier success, so the order of calls matters there. Most hashes use the smallest iteration
// count to keep the run short.
class TestAdminRules : public QObject
{
    Q_OBJECT

    static constexpr int Fast = TAdminPassword::MinIterations;

private slots:
    void umlautsAreFolded()
    {
        QCOMPARE(TNameID::FoldUmlauts(QStringLiteral("ÄäÖöÜüß")), QStringLiteral("AAOOUUS"));
        // only these: other accented letters stay
        QCOMPARE(TNameID::FoldUmlauts(QStringLiteral("1ÉØ")), QStringLiteral("1ÉØ"));
    }

    // Candidates come in pairs for each digit from 9 down to 1: digit, given initial and surname
    // initial, then digit and the first two surname letters. Eva Ölberg gives 9EO and 9OL, then
    // 8EO and 8OL, and ends with 1EO and 1OL.
    void candidates_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("surname");
        QTest::addColumn<QStringList>("firstFour");
        QTest::addColumn<QStringList>("lastTwo");
        QTest::newRow("umlaut surname") << "Eva" << "Ölberg" << QStringList{"9EO", "9OL", "8EO", "8OL"}
                                        << QStringList{"1EO", "1OL"};
        QTest::newRow("blanks and case") << "  max " << " schmidt" << QStringList{"9MS", "9SC", "8MS", "8SC"}
                                         << QStringList{"1MS", "1SC"};
        // Folding has to take ß to a single S. A two-letter SS would turn the second form into 9SS
        // instead of 9SA.
        QTest::newRow("sharp s") << "Jürgen" << "ßanders" << QStringList{"9JS", "9SA", "8JS", "8SA"}
                                 << QStringList{"1JS", "1SA"};
        // An empty given name simply drops out, so the first form shrinks to a digit and one
        // letter, while the second form keeps its three characters.
        QTest::newRow("no given name") << "" << "Nowak" << QStringList{"9N", "9NO", "8N", "8NO"}
                                       << QStringList{"1N", "1NO"};
    }

    void candidates()
    {
        QFETCH(QString, given);
        QFETCH(QString, surname);
        QFETCH(QStringList, firstFour);
        QFETCH(QStringList, lastTwo);
        const QStringList all = TNameID::Candidates(given, surname);
        // Nine digits with two forms each make 18, so the last pair, for digit 1, starts at index
        // 16.
        QCOMPARE(all.size(), 18);
        QCOMPARE(all.mid(0, 4), firstFour);
        QCOMPARE(all.mid(16), lastTwo);
    }

    void formatCheck_data()
    {
        QTest::addColumn<QString>("nameID");
        QTest::addColumn<QString>("problem");
        // The length is right and the first character is a digit in both umlaut rows, so only the
        // umlaut rule can object.
        QTest::newRow("umlaut") << "1ÖZ" << "Name ID must not contain umlauts!";
        QTest::newRow("sharp s") << "1ßA" << "Name ID must not contain umlauts!";
        QTest::newRow("zero first is fine") << "0AB" << "";
        QTest::newRow("trimmed") << " 7XY " << "";
        QTest::newRow("two characters") << "1A" << "Name ID must have exactly 3 characters!";
        QTest::newRow("four characters") << "1ABC" << "Name ID must have exactly 3 characters!";
        QTest::newRow("letter first") << "A12" << "Name ID must start with number!";
        // This is the text proposed when every candidate is taken. It has three characters, so it
        // is the leading digit rule that keeps it from being used as a NameID.
        QTest::newRow("none free") << "---" << "Name ID must start with number!";
        // Empty input breaks the length rule as well, but the answer names the missing digit. The
        // digit is therefore tested before the length.
        QTest::newRow("empty") << "" << "Name ID must start with number!";
    }

    void formatCheck()
    {
        QFETCH(QString, nameID);
        QFETCH(QString, problem);
        // No value means no problem. It is mapped to an empty string, so that valid rows can use
        // "" as their expected text.
        QCOMPARE(TNameID::FormatProblem(nameID).value_or(QString()), problem);
    }

    // Stricter than FormatProblem() about the digit: 0AB passes there but is refused here.
    // Replacing one check with the other would change which NameIDs are accepted.
    void editorRuleWantsOneToNine()
    {
        QVERIFY(!TNameID::EditorAccepts(QStringLiteral("0AB")));
        QVERIFY(!TNameID::EditorAccepts(QStringLiteral("ABC")));
        QVERIFY(!TNameID::EditorAccepts(QString()));
        QVERIFY(TNameID::EditorAccepts(QStringLiteral("1AB")));
        QVERIFY(TNameID::EditorAccepts(QStringLiteral("9ZZ")));
    }

    void hashIsStandardPbkdf2()
    {
        // RFC 7914, section 11: PBKDF2-HMAC-SHA256("Password", "NaCl", 80000);
        // the first 32 bytes of its 64-byte result.
        const QByteArray expected =
            QByteArray::fromHex("4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56");
        // This overload takes the salt from the caller, which makes the result repeatable. SHA-256
        // yields 32 bytes per PBKDF2 block, so a 32-byte result equals the first half of the
        // published 64-byte one.
        const QString hash = TAdminPassword::Hash(QStringLiteral("Password"), QByteArray("NaCl"), 80000);
        QCOMPARE(hash.section(u'$', 3, 3), QString::fromLatin1(expected.toBase64()));
        // A stored line has four fields separated by $: scheme, iterations, salt and hash, the
        // last two in base64. Verify() needs the first three to repeat the calculation, so
        // changing this layout would invalidate lines already stored.
        QCOMPARE(hash.section(u'$', 0, 2), QStringLiteral("pbkdf2-sha256$80000$") + QString::fromLatin1(QByteArray("NaCl").toBase64()));
    }

    void passwordVerifies()
    {
        const QString hash = TAdminPassword::Hash(QStringLiteral("s3cret:pass!"), Fast);
        QVERIFY(TAdminPassword::Problem(hash).isEmpty());
        QVERIFY(TAdminPassword::Verify(QStringLiteral("s3cret:pass!"), hash));
        QVERIFY(!TAdminPassword::Verify(QStringLiteral("S3cret:pass!"), hash));
        QVERIFY(!TAdminPassword::Verify(QStringLiteral("s3cret:pass"), hash));
        QVERIFY(!TAdminPassword::Verify(QString(), hash));
        // a new salt every time: equal passwords do not give equal lines
        QVERIFY(TAdminPassword::Hash(QStringLiteral("s3cret:pass!"), Fast) != hash);
    }

    void malformedHashMatchesNothing_data()
    {
        QTest::addColumn<QString>("stored");
        // The rows are damaged copies of one valid line for the very password that is tried later,
        // so each refusal comes from the damage alone. The replacements look for $1000$ and would
        // change nothing if MinIterations had another value.
        const QString good = TAdminPassword::Hash(QStringLiteral("password"), QByteArray(16, 'x'), Fast);
        QTest::newRow("clear text") << "password";
        QTest::newRow("other scheme") << QString(good).replace(QStringLiteral("sha256"), QStringLiteral("sha1"));
        QTest::newRow("too few iterations") << QString(good).replace(QStringLiteral("$1000$"), QStringLiteral("$10$"));
        QTest::newRow("iterations not a number") << QString(good).replace(QStringLiteral("$1000$"), QStringLiteral("$many$"));
        // Eight base64 characters less leave 27 of the 32 hash bytes. What remains is still valid
        // base64, so the length itself has to be checked.
        QTest::newRow("hash cut short") << good.left(good.size() - 8);
        QTest::newRow("salt not base64") << QString(good).replace(good.section(u'$', 2, 2), QStringLiteral("***"));
        QTest::newRow("empty") << "";
    }

    void malformedHashMatchesNothing()
    {
        QFETCH(QString, stored);
        QVERIFY(!TAdminPassword::Problem(stored).isEmpty());
        QVERIFY(!TAdminPassword::Verify(QStringLiteral("password"), stored));
    }

    void loginIsExactAndRemembered()
    {
        TAdminLogin login(QStringLiteral("root"), TAdminPassword::Hash(QStringLiteral("a.b-c_d!e1"), Fast));
        QVERIFY(login.ConfigurationProblem().isEmpty());
        // The user name is compared with its letter case, and so is the password in the next
        // check. Both failures come before the first success, because afterwards LoggedIn() stays
        // true.
        QVERIFY(!login.CheckUser(QStringLiteral("Root"), QStringLiteral("a.b-c_d!e1")));
        QVERIFY(!login.CheckUser(QStringLiteral("root"), QStringLiteral("A.b-c_d!e1")));
        QVERIFY(!login.LoggedIn());
        QVERIFY(login.CheckUser(QStringLiteral("root"), QStringLiteral("a.b-c_d!e1")));
        QVERIFY(login.LoggedIn());
        // a later failed check does not take the login back
        QVERIFY(!login.CheckUser(QStringLiteral("root"), QStringLiteral("wrong")));
        QVERIFY(login.LoggedIn());
    }

    void unconfiguredLoginRefusesEveryone()
    {
        TAdminLogin noUser(QString(), TAdminPassword::Hash(QStringLiteral("x"), Fast));
        QVERIFY(noUser.ConfigurationProblem().contains(u"[Admin] User and PasswordHash"));
        // User name and password both equal what was configured, yet the check fails: an empty
        // configured user matches nobody, not even an empty entry.
        QVERIFY(!noUser.CheckUser(QString(), QStringLiteral("x")));
        // A password stored in clear text is refused even when the same text is typed, since x is
        // not a valid hash line.
        TAdminLogin clearText(QStringLiteral("root"), QStringLiteral("x"));
        QVERIFY(clearText.ConfigurationProblem().contains(u"cannot be used"));
        QVERIFY(!clearText.CheckUser(QStringLiteral("root"), QStringLiteral("x")));
        QVERIFY(!clearText.LoggedIn());
    }
};

QTEST_GUILESS_MAIN(TestAdminRules)
#include "tst_adminrules.moc"
