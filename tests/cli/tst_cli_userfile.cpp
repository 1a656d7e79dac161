// quorvel-cli userfile: the files the institute issues are what the program
// accepts, and --verify tells a valid file from a changed one.
#include "tquorveldm.h"

#include "cliprocess.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Result = TestSupport::CliRun;

Result run(const QStringList &arguments)
{
    return TestSupport::RunCli(arguments);
}

// Positions matter, because the incomplete cases below edit this list by index: 6 is the name ID,
// 7 and 8 the e-mail option with its value, 10 the phone number and 14 the long group name.
QStringList identity()
{
    return {QStringLiteral("userfile"),     QStringLiteral("--name"),       QStringLiteral("M\u00fcller-Code"),
            QStringLiteral("--first-name"), QStringLiteral("J\u00f6rg"),    QStringLiteral("--name-id"),
            QStringLiteral("JMU"),          QStringLiteral("--email"),      QStringLiteral("j.mueller@uni.example"),
            QStringLiteral("--phone"),      QStringLiteral("+49 711 1234"), QStringLiteral("--group"),
            QStringLiteral("EXT"),          QStringLiteral("--group-long"), QStringLiteral("Code Lab, University")};
}

} // namespace

class TestCliUserfile : public QObject
{
    Q_OBJECT

private slots:
    void issuedFileIsAcceptedByTheProgram()
    {
        QTemporaryDir desktop;
        const QString folder = desktop.filePath(QStringLiteral("QuorvelVersions"));
        QVERIFY(QDir().mkpath(folder));
        const QString file = QDir(folder).filePath(QStringLiteral("UserData.ini"));
        const Result written = run(identity() << QStringLiteral("--out") << file);
        QVERIFY2(written.exitCode == 0, written.err.constData());

        Quorvel::Db::TUser user;
        // The loader receives the folder with a closing slash, not the file, so the file has to
        // bear the name UserData.ini to be found.
        QVERIFY(Quorvel::Db::TQuorvelDM::ReadExternalUser(folder + u'/', user));
        // The umlauts here and in the first name show that text beyond ASCII survives the command
        // line, the file and the loader.
        QCOMPARE(user.Surname, QStringLiteral("M\u00fcller-Code"));
        QCOMPARE(user.FirstName, QStringLiteral("J\u00f6rg"));
        QCOMPARE(user.NameID, QStringLiteral("JMU"));
        QCOMPARE(user.EMail, QStringLiteral("j.mueller@uni.example"));
        QCOMPARE(user.Phone, QStringLiteral("+49 711 1234"));
        QCOMPARE(user.Group, QStringLiteral("EXT"));
        QCOMPARE(user.GroupLong, QStringLiteral("Code Lab, University"));

        // Without --out the same bytes go to standard output.
        const Result printed = run(identity());
        QCOMPARE(printed.exitCode, 0);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Equal bytes also mean that issuing the same identity twice gives the same file, so
        // nothing that varies between runs may go into it.
        QCOMPARE(printed.out, f.readAll());
    }

    void verifyTellsValidFromChanged()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("UserData.ini"));
        QCOMPARE(run(identity() << QStringLiteral("--out") << file).exitCode, 0);
        QCOMPARE(run({QStringLiteral("userfile"), QStringLiteral("--verify"), file}).exitCode, 0);

        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QByteArray bytes = f.readAll();
        // The same QFile object is opened again for writing below, which fails while it is still
        // open.
        f.close();
        // JMV is as well formed as JMU, with three letters, so --verify can only reject the file
        // by noticing that its content was changed. If the file did not hold this text, nothing
        // would be replaced and the check for exit code 1 would fail.
        bytes.replace("NameID=JMU", "NameID=JMV");
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        QCOMPARE(run({QStringLiteral("userfile"), QStringLiteral("--verify"), file}).exitCode, 1);
        // A file that does not exist gives the same exit code as a changed one.
        QCOMPARE(run({QStringLiteral("userfile"), QStringLiteral("--verify"), dir.filePath(QStringLiteral("none.ini"))}).exitCode, 1);
    }

    void incompleteIdentityWritesNothing_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QStringList noEmail = identity();
        // Takes out the option together with its value; removing just one of them would shift the
        // pairs that follow.
        noEmail.remove(7, 2);
        QTest::newRow("option missing") << noEmail;
        QStringList longID = identity();
        longID[6] = QStringLiteral("JMUE");
        QTest::newRow("NameID of four characters") << longID;
        QStringList newline = identity();
        newline[14] = QStringLiteral("two\nlines");
        QTest::newRow("line break in a value") << newline;
        QStringList blank = identity();
        // Spaces alone count as no value, so the phone number is refused although its option is
        // given.
        blank[10] = QStringLiteral("  ");
        QTest::newRow("blank phone") << blank;
    }
    void incompleteIdentityWritesNothing()
    {
        QFETCH(QStringList, arguments);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("UserData.ini"));
        const Result r = run(arguments << QStringLiteral("--out") << file);
        // Exit code 2 stands for refused arguments, as against 1 for a file that fails --verify.
        QCOMPARE(r.exitCode, 2);
        QVERIFY(!r.err.isEmpty());
        // The refusal has to come before the output is opened, or an empty UserData.ini would
        // remain.
        QVERIFY(!QFile::exists(file));
    }
};

QTEST_GUILESS_MAIN(TestCliUserfile)
#include "tst_cli_userfile.moc"
