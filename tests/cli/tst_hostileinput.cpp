// Outside input refused where it enters, one row per hostile input: each is
// turned down with a clear message and a failing exit code (or, where the
// input is sound, read the way the window reads it), promptly, and without
// reading more of an endless or huge input than its documented limit. A pipe
// with no writer named as a file must not hold the command: a run that does
// not end is killed after a minute and fails. The time each case took is
// printed.
#include "cliprocess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using TestSupport::CliRun;
using TestSupport::RunCli;

namespace {

// Runs the command line program on malformed, endless and oversized input and checks its message
// and exit code. initTestCase() builds the input files once in dir_, which all rows share. Most
// names there join a kind of input and a suffix, such as pipe_MS.fr3, and refused_data() puts the
// same names together from its tables, so a name changed in one place must change in the other.
// Rows write "%/" for the folder; refused() fills in the real path, runs the command and compares
// the result.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
}

// A request of the form command with the given sample; `given` adds to it.
QByteArray request(const char *kind, const QString &sampleName, const QString &schemeImage = QString(),
                   const QJsonObject &given = QJsonObject())
{
    // Starts from a copy of `given`, so the sample name inserted next replaces one that `given`
    // may hold.
    QJsonObject sample = given;
    sample.insert(QStringLiteral("sampleName"), sampleName);
    if (!schemeImage.isEmpty())
        sample.insert(QStringLiteral("schemeImage"), schemeImage);
    // The kind serves twice, as the value of "kind" and as the key of the sample. For "ms" and
    // "1AB-17" the request ends in "ms": {"sampleName": "1AB-17"}, which is why the messages speak
    // of "ms.sampleName".
    return QJsonDocument(QJsonObject{{QStringLiteral("kind"), QLatin1String(kind)},
                                     {QStringLiteral("user"), QJsonObject{{QStringLiteral("surname"), QStringLiteral("Becker")},
                                                                          {QStringLiteral("nameID"), QStringLiteral("1AB")}}},
                                     {QLatin1String(kind), sample}})
        .toJson();
}

} // namespace

class TestHostileInput : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void refused_data();
    void refused();

private:
    QTemporaryDir dir_;
};

void TestHostileInput::initTestCase()
{
    QVERIFY(dir_.isValid());
    writeFile(dir_.filePath("record.json"), request("ms", QStringLiteral("1AB-17#10*C60")));
    writeFile(dir_.filePath("umlaut.json"), request("xps", QStringLiteral("1AB-Pr\u00fcfung")));
    writeFile(dir_.filePath("blank.json"), request("ms", QStringLiteral("1AB-17 a")));
    // 11 characters, one more than the 10 the CHN field takes, and each of them allowed, so only
    // the length can be refused.
    writeFile(dir_.filePath("long.json"), request("chn", QStringLiteral("1AB-1234567")));
    // Complete, so that only the sample name is on trial.
    writeFile(dir_.filePath("sound.json"),
              request("chn", QStringLiteral("1AB-(C17)"), QString(),
                      QJsonObject{{QStringLiteral("formula"), QStringLiteral("C6H12O6")},
                                  {QStringLiteral("toxicity"), QStringLiteral("irritant")},
                                  {QStringLiteral("properties"), QStringLiteral("hygroscopic")}}));
    // These requests are small and readable themselves; only the picture they name is hostile.
    // scheme-pipe.json names pipe-scheme.png without a folder, and the expected message shows it
    // found beside the request.
    for (const char *input : {"zero", "pipe", "folder", "large"})
        writeFile(dir_.filePath(QStringLiteral("scheme-%1.json").arg(QLatin1String(input))),
                  request("ms", QStringLiteral("1AB-17"), QStringLiteral("%1-scheme.png").arg(QLatin1String(input))));
    // Empty pages cost nothing to write: 400,000 of them are 2.8 MB.
    QByteArray pages = "<report>";
    // 400,000 times 7 bytes stays well below the 8 MiB limit for templates, so it must be the
    // number of pages that is refused, not the size.
    for (int i = 0; i < 400000; ++i)
        pages += "<page/>";
    pages += "</report>";
    writeFile(dir_.filePath("pages_MS.fr3"), pages);
    // Links to a device that never ends: a reader that waits for the end of the file would take in
    // zeros without stop.
    for (const char *name : {"zero_MS.fr3", "zero.json", "zero.ini", "zero-site.ini", "zero-scheme.png"})
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), dir_.filePath(QLatin1String(name))));
    // Opening a pipe for reading normally blocks until somebody opens it for writing, and nobody
    // does here. The program therefore has to look at the type before it opens the file.
    for (const char *name : {"pipe_MS.fr3", "pipe.json", "pipe.ini", "pipe-site.ini", "pipe-scheme.png"})
        QCOMPARE(::mkfifo(QFile::encodeName(dir_.filePath(QLatin1String(name))).constData(), 0600), 0);
    for (const char *name : {"folder_MS.fr3", "folder.json", "folder.ini", "folder-site.ini", "folder-scheme.png"})
        QVERIFY(QDir(dir_.path()).mkdir(QLatin1String(name)));
    // Sparse: no disk space and no time to write, whatever their size.
    const std::pair<const char *, qint64> large[] = {{"large_MS.fr3", 1LL << 30},
                                                     {"large.json", 1LL << 30},
                                                     {"large.ini", 1LL << 30},
                                                     {"large-site.ini", 1LL << 30},
                                                     {"large-scheme.png", 1LL << 30},
                                                     {"over_MS.fr3", 8 * 1024 * 1024 + 1},
                                                     {"over.json", 1024 * 1024 + 1},
                                                     {"over.ini", 64 * 1024 + 1},
                                                     {"over-site.ini", 1024 * 1024 + 1}};
    // The "large" files are 1 GiB each. The "over" files are one byte beyond the limit of their
    // reader, for example 65,537 bytes for a user file limited to 64 KiB, so they pin the limit
    // exactly.
    for (const auto &[name, size] : large) {
        QFile file(dir_.filePath(QLatin1String(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(size));
    }
}

void TestHostileInput::refused_data()
{
    // "%/" stands for the test folder and is replaced in refused().
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("input");
    // 2 for a refusal by form, check-template or encipher, 1 for one by formula, userfile or
    // catalogues, and 0 for the rows whose input is sound.
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message"); // in standard error or output

    const QByteArray none;
    // The name 1AB-17#10*C60 holds two forbidden characters; the message is expected to name the
    // first, "#".
    QTest::newRow("sample name carrying record separators")
        << QStringList{"form", "--data", "%/record.json", "--out", "%/x.pdf"} << none << 2
        << "\"ms.sampleName\" may only hold digits, letters without accents, \"-\", \"(\" and \")\", not \"#\"";
    QTest::newRow("sample name with an umlaut")
        << QStringList{"form", "--data", "%/umlaut.json", "--out", "%/x.pdf"} << none << 2
        << "\"xps.sampleName\" may only hold digits, letters without accents, \"-\", \"(\" and \")\", not \"\u00fc\"";
    QTest::newRow("sample name with a blank")
        << QStringList{"form", "--data", "%/blank.json", "--out", "%/x.pdf"} << none << 2 << "not \" \"";
    QTest::newRow("sample name longer than the CHN field")
        << QStringList{"form", "--data", "%/long.json", "--out", "%/x.pdf"} << none << 2
        << "\"chn.sampleName\" has more than 10 characters";
    // 1AB-(C17) has 9 characters, within the limit of 10. The form goes to sound.pdf because
    // refused() demands for every row that x.pdf does not exist.
    QTest::newRow("sample name with brackets passes")
        << QStringList{"form", "--data", "%/sound.json", "--out", "%/sound.pdf"} << none << 0 << "sound.pdf";
    // The argument really is two percent signs; only "%/" is replaced.
    QTest::newRow("formula of characters that are all removed")
        << QStringList{"formula", "%%"} << none << 1 << "Formula Error: Error: the formula holds no element!";
    QTest::newRow("formula of a charge alone")
        << QStringList{"formula", "+"} << none << 1 << "the formula holds no element!";
    QTest::newRow("formula with subscript digits")
        << QStringList{"formula", "C\u2086H\u2081\u2082O\u2086"} << none << 0 << "formula:                    C6 H12 O6";
    QTest::newRow("formula line of 100 MB")
        << QStringList{"formula"} << QByteArray(100 * 1024 * 1024, 'C') + "\nCH4\n" << 1
        << "Input Error: line 1 is longer than 4096 bytes";
    // The same limit as for a line of standard input, but the message has no line number because
    // the formula came as an argument.
    QTest::newRow("formula argument beyond the limit")
        << QStringList{"formula", QString(5000, u'C')} << none << 1 << "the formula is longer than 4096 bytes";
    QTest::newRow("enciphered text line of 1 MB")
        << QStringList{"encipher"} << QByteArray(1024 * 1024, 'p') + '\n' << 2 << "line 1 is longer than 4096 bytes";
    QTest::newRow("template of 400,000 empty pages")
        << QStringList{"check-template", "%/pages_MS.fr3"} << none << 2 << "more than 100 pages";
    // 9 MiB would also break the size limit of 8 MiB, yet the expected message is about the pipe,
    // so the type has to be checked first.
    QTest::newRow("standard input, a pipe, as template")
        << QStringList{"check-template", "--kind", "ms", "/dev/stdin"} << QByteArray(9 * 1024 * 1024, ' ') << 2
        << "/dev/stdin: a pipe, not a file";
    QTest::newRow("isotope pattern of a billion atoms")
        << QStringList{"formula", "--pattern", "C1000000000"} << none << 1
        << "Input Error: the isotope pattern of 1000000000 atoms (more than 100000) is too large to work out";
    // The formula has 3,270 atoms, far below the 100,000 of the row above, so that limit does not
    // apply. With a window of 0 it is the number of peaks in one step that has to stop the work.
    QTest::newRow("isotope pattern without a window")
        << QStringList{"formula", "--pattern", "--window", "0", "C1000H1500N300O400S30Cl20Br20"} << none << 1
        << "Input Error: the isotope pattern with a window of 0 Da (more than 2000000 peaks in one step";

    // Each file read whole, given what is no file of its size.
    struct Reader {
        const char *name;
        QStringList arguments; // "@" stands for the input
        // Appended to the name of the input: "over" and "-site.ini" give over-site.ini.
        const char *suffix;
        int exitCode;
        // Text for the message only. It has to agree with the size of the matching "over" file in
        // initTestCase().
        const char *limit;
    };
    // Each of the 4 readers meets each of the 5 inputs, which makes 20 rows. The first argument of
    // the site configuration is no argument of the command but a setting that refused() moves to
    // the environment.
    const Reader readers[] = {
        {"template", {"check-template", "@"}, "_MS.fr3", 2, "8 MiB"},
        {"request", {"form", "--data", "@", "--out", "%/x.pdf"}, ".json", 2, "1 MiB"},
        {"user file", {"userfile", "--verify", "@"}, ".ini", 1, "64 KiB"},
        {"site configuration", {"QUORVEL_SITE_CONFIG=@", "catalogues"}, "-site.ini", 1, "1 MiB"},
    };
    // An empty text means that the file is refused for its size; the message is then made from the
    // limit of the reader.
    const std::pair<const char *, QString> inputs[] = {{"zero", QStringLiteral("a device, not a file")},
                                                       {"pipe", QStringLiteral("a pipe, not a file")},
                                                       {"folder", QStringLiteral("a folder, not a file")},
                                                       {"large", QString()},
                                                       {"over", QString()}};
    for (const Reader &reader : readers) {
        for (const auto &[input, refusal] : inputs) {
            const QString file = QStringLiteral("%/") + QLatin1String(input) + QLatin1String(reader.suffix);
            QStringList arguments = reader.arguments;
            // Replaces inside the strings as well, so "QUORVEL_SITE_CONFIG=@" becomes
            // "QUORVEL_SITE_CONFIG=%/pipe-site.ini".
            arguments.replaceInStrings(QStringLiteral("@"), file);
            // For the template and "over" the whole message reads "%/over_MS.fr3: larger than 8
            // MiB".
            const QString message = refusal.isEmpty() ? QStringLiteral("larger than ") + QLatin1String(reader.limit) : refusal;
            QTest::addRow("%s: %s", reader.name, input)
                << arguments << none << reader.exitCode << file + QStringLiteral(": ") + message;
        }
    }
    for (const auto &[input, refusal] : inputs) {
        // There is neither a scheme-over.json nor an over-scheme.png.
        if (qstrcmp(input, "over") == 0)
            continue;
        // arg() only fills in markers with a digit, so "%/" survives here and is replaced later in
        // refused().
        QTest::addRow("scheme picture of a request: %s", input)
            << QStringList{"form", "--data", QStringLiteral("%/scheme-%1.json").arg(QLatin1String(input)), "--out", "%/x.pdf"}
            << none << 2
            << QStringLiteral("\"ms.schemeImage\": %/%1-scheme.png: %2")
                   .arg(QLatin1String(input), refusal.isEmpty() ? QStringLiteral("larger than 8 MiB") : refusal);
    }
}

void TestHostileInput::refused()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    for (QString &argument : arguments)
        argument.replace(QStringLiteral("%/"), dir_.path() + u'/');
    message.replace(QStringLiteral("%/"), dir_.path() + u'/');
    const QString setting = QStringLiteral("QUORVEL_SITE_CONFIG=");
    // Takes the setting off the list, so that the command name comes first again. In all other
    // rows the variable is removed, lest a value from the surrounding environment change the
    // result.
    if (arguments.first().startsWith(setting))
        qputenv("QUORVEL_SITE_CONFIG", arguments.takeFirst().mid(setting.size()).toUtf8());
    else
        qunsetenv("QUORVEL_SITE_CONFIG");
    QElapsedTimer timer;
    timer.start();
    const CliRun run = RunCli(arguments, input);
    qunsetenv("QUORVEL_SITE_CONFIG");
    qInfo("%s: exit code %d after %.2f s", QTest::currentDataTag(), run.exitCode, timer.elapsed() / 1000.0);
    // The message may be in either stream, so both are searched.
    const QString output = QString::fromUtf8(run.err + run.out);
    // Checked before the exit code, so that a failing row shows what the program said. The cut
    // keeps a runaway output out of the log.
    QVERIFY2(output.contains(message), qPrintable(output.left(2000)));
    QCOMPARE(run.exitCode, exitCode);
    // A refused request must leave no form behind. Nothing deletes x.pdf between rows, so a row
    // that made it would fail the later ones too.
    QVERIFY(!QFile::exists(dir_.filePath("x.pdf")));
}

QTEST_GUILESS_MAIN(TestHostileInput)
#include "tst_hostileinput.moc"
