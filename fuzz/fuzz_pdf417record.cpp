// libFuzzer target: the text of a PDF417 code read from a form, and the codes
// of a page put together into a record.
#include "fuzzinput.h"
#include "tpdf417record.h"
#include "trecordassembler.h"
#include "windows1252.h"

using namespace Quorvel::Intake;

namespace {

// The record text as the form writes it from the fields read.
QString rebuilt(const TPDF417Record &record)
{
    QString text = QStringLiteral("#01*") + record.FirstName + QStringLiteral("#02*") + record.Surname +
                   QStringLiteral("#03*") + record.Group + QStringLiteral("#04*") + record.SampleName +
                   QStringLiteral("#05*") + record.Abbreviation + QStringLiteral("#06*") + record.StemField;
    if (record.HasFormula)
        text += QStringLiteral("#10*") + record.Formula;
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = Fuzz::Bytes(data, size);
    const QString payload = QString::fromLatin1(bytes);
    QString error;
    if (const std::optional<TPDF417Record> record = TPDF417Record::FromPayload(payload, &error)) {
        // Reading is the inverse of writing: the fields give back the very text.
        const QByteArray encoded = Quorvel::Windows1252::Encode(rebuilt(*record) + QStringLiteral("\r\n")).toBase64();
        Fuzz::Check(QStringLiteral("PDF417") + QString::fromLatin1(encoded) == payload, "a read record writes its payload");
        record->Contradictions();
    } else {
        Fuzz::Check(!error.isEmpty(), "a refused payload says why");
    }
    if (const auto record = TPDF417Record::FromRecordText(QString::fromUtf8(bytes)))
        Fuzz::Check(rebuilt(*record) == QString::fromUtf8(bytes), "a read record text writes itself");

    // The same bytes as the codes of a page: one code a line, its format from
    // the first character.
    TReadCodes codes;
    for (const QByteArray &line : bytes.split('\n')) {
        if (line.isEmpty())
            continue;
        const char *formats[] = {"Code128", "PDF417", "QRCode"};
        TReadCode code;
        code.Format = QString::fromLatin1(formats[uchar(line[0]) % 3]);
        code.Text = QString::fromLatin1(line.mid(1));
        code.Readable = uchar(line[0]) % 7 != 0;
        codes << code;
    }
    TDepartmentPages pages;
    pages.Set(TIntakeKind::MS, QStringLiteral("https://ms.chem.example.org/"));
    const std::optional<TIntakeRecord> record = TRecordAssembler(pages).Assemble(codes, QString());
    Fuzz::Check(record.has_value() == !codes.isEmpty(), "a page with codes gives a record");
    return 0;
}
