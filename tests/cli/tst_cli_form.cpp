// quorvel-cli form issues only what the window would issue: a request that
// lacks something is refused with exit code 2 and one line per missing item,
// in the captions the window marks red, and no PDF is written.
#include "cliprocess.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using TestSupport::RunCli;

namespace {

// A fixture that cannot be opened yields an empty object and no failure here; the row using it
// then fails later, when the reported lines are compared.
QJsonObject fixture(const char *name)
{
    QFile file(QDir(qEnvironmentVariable("QUORVEL_SOURCE_DIR")).filePath(QStringLiteral("tests/report/fixtures/%1").arg(QLatin1String(name))));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// The fixture request of the kind with the sample's `changes` (a null value
// removes the key). The copy has no scheme picture beside it.
QByteArray changed(const char *fixtureName, const char *kind, const QJsonObject &changes)
{
    QJsonObject request = fixture(fixtureName);
    // This is a copy, as JSON objects have value semantics: edits to it reach the request only
    // through the insert at the end.
    QJsonObject sample = request.value(QLatin1String(kind)).toObject();
    sample.remove(QStringLiteral("schemeImage"));
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        // Only null removes a key. An empty string is inserted like other values, so {"comment",
        // ""} leaves the key present with nothing in it.
        if (it.value().isNull())
            sample.remove(it.key());
        else
            sample.insert(it.key(), it.value());
    }
    request.insert(QLatin1String(kind), sample);
    return QJsonDocument(request).toJson();
}

} // namespace

class TestCliForm : public QObject
{
    Q_OBJECT

private slots:
    // Each row pairs a complete request with the lines it must be refused with, written without
    // the "form: " prefix that refused() adds. The order of the lines counts.
    void refused_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QStringList>("lines");
        const QJsonValue none = QJsonValue::Null;
        // One more than the four classes allowed, so the row using it is refused for the number of
        // selections and not for a missing one.
        const QJsonArray five{"a", "b", "c", "d", "e"};

        QTest::newRow("MS without toxicity, request and solvent")
            << changed("request_ms.json", "ms", {{"toxicity", none}, {"request", none}, {"solvents", none}})
            << QStringList{"missing: Toxicity (4)", "missing: Sample is soluble in: (4)", "missing: Request for: (1)"};
        // The concentration is present but "0", which has to be reported in the same way as an
        // absent one.
        QTest::newRow("MS dissolved at no concentration, separated without parameters")
            << changed("request_ms.json", "ms", {{"concentration", "0"}, {"chroParams", none}})
            << QStringList{"missing: Concentration", "missing: Separation Parameters"};
        QTest::newRow("MS accurate mass for a known compound without its reason")
            << changed("request_ms.json", "ms",
                       {{"request", QStringLiteral("Accurate Mass (± 0.005 Da) \n * See Comment *")}, {"comment", ""}})
            << QStringList{"missing: Comment/Info for the Operator"};
        // Qq is no element, so a formula that is filled in but unreadable is reported under the
        // same "missing" caption as an empty field.
        QTest::newRow("MS formula that does not parse")
            << changed("request_ms.json", "ms", {{"formula", "C6H12Qq"}}) << QStringList{"missing: Empirical Formula"};
        QTest::newRow("MS with five toxicity classes")
            << changed("request_ms.json", "ms", {{"toxicity", five}})
            << QStringList{"Toxicity (4): Not more than 4 selections allowed!"};
        // The name has six characters and so meets the minimum of five; what remains to refuse it
        // is its start, which differs from the Name ID.
        QTest::newRow("MS sample name of another user")
            << changed("request_ms.json", "ms", {{"sampleName", "2CD-17"}})
            << QStringList{"'Sample Name' must start with 'Name ID' and have min. 5 characters!"};
        // Four characters is one below the minimum. The short name produces two lines, the rule
        // itself and "missing: Sample Name", before the line for the formula.
        QTest::newRow("CHN with a sample name of 4 characters and no formula")
            << changed("request_chn.json", "chn", {{"sampleName", "1AB-"}, {"formula", none}})
            << QStringList{"'Sample Name' must start with 'Name ID' and have min. 5 characters!",
                           "missing: Sample Name", "missing: Empirical Formula"};
        QTest::newRow("XPS without elements, conductivity and data format")
            << changed("request_xps.json", "xps", {{"elements", none}, {"conductive", none}, {"dataFormat", none}})
            << QStringList{"missing: Sample is Conductive", "missing: Select Elements", "missing: Send Data as (1)"};
    }
    void refused()
    {
        QFETCH(QByteArray, request);
        QFETCH(QStringList, lines);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile file(dir.filePath(QStringLiteral("request.json")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // write returns the number of bytes taken, so a short write stops the test here and is not
        // mistaken for a refused request.
        QCOMPARE(file.write(request), request.size());
        file.close();
        const QString pdf = dir.filePath(QStringLiteral("form.pdf"));
        const auto run = RunCli({"form", "--data", file.fileName(), "--out", pdf});
        QCOMPARE(run.exitCode, 2);
        QStringList expected;
        for (const QString &line : lines)
            expected << QStringLiteral("form: ") + line;
        // Skipping empty parts drops the empty piece after the last line feed. The whole list is
        // compared, so an additional line or a changed order fails as well as a missing one.
        QCOMPARE(QString::fromUtf8(run.err).split(u'\n', Qt::SkipEmptyParts), expected);
        QVERIFY(!QFile::exists(pdf));
    }
};

QTEST_GUILESS_MAIN(TestCliForm)
#include "tst_cli_form.moc"
