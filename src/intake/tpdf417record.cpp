/*
 * Parses the text of a form's PDF417 code into its fields and checks them against each other.
 * FromPayload peels off the layers in order: length, prefix, Base64, closing CR LF and
 * Windows-1252; FromRecordText then splits the result at its numbered tags. Both return nothing
 * and give a reason at the first error. Contradictions is a separate step, so a record whose
 * fields disagree is still returned with its values.
 */
#include "tpdf417record.h"

#include "tformstem.h"
#include "windows1252.h"

#include <QByteArray>

namespace Quorvel::Intake {

namespace {

const QLatin1String Prefix("PDF417");

// Callers may pass a null error when they do not need the reason.
bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// Strict RFC 4648: the standard alphabet, "=" padding and nothing else, so
// that a damaged code is refused instead of decoded to something else.
std::optional<QByteArray> strictBase64(const QString &text)
{
    if (text.isEmpty() || text.size() % 4 != 0)
        return std::nullopt;
    const QByteArray ascii = text.toLatin1();
    const auto decoded = QByteArray::fromBase64Encoding(ascii, QByteArray::AbortOnBase64DecodingErrors);
    // Encoding the result again must give the same text, which refuses spellings with stray bits
    // before the padding: "QQ==" and "QR==" both stand for the byte "A", but only the first is
    // what encoding "A" gives.
    if (!decoded || decoded.decoded.toBase64() != ascii)
        return std::nullopt;
    return decoded.decoded;
}

// The number is padded to two digits: 5 gives "#05*" and 10 gives "#10*".
QString tag(int number)
{
    return QStringLiteral("#%1*").arg(number, 2, 10, QLatin1Char('0'));
}

} // namespace

std::optional<TPDF417Record> TPDF417Record::FromPayload(const QString &payload, QString *error)
{
    if (payload.size() > MaxPayloadLength) {
        fail(error, QStringLiteral("the PDF417 text is longer than %1 characters").arg(MaxPayloadLength));
        return std::nullopt;
    }
    if (!payload.startsWith(Prefix)) {
        fail(error, QStringLiteral("the PDF417 text does not start with \"PDF417\""));
        return std::nullopt;
    }
    const std::optional<QByteArray> bytes = strictBase64(payload.mid(Prefix.size()));
    if (!bytes) {
        fail(error, QStringLiteral("the PDF417 text after \"PDF417\" is no Base64"));
        return std::nullopt;
    }
    if (!bytes->endsWith("\r\n")) {
        fail(error, QStringLiteral("the PDF417 record does not end with CR LF"));
        return std::nullopt;
    }
    // The CR LF is cut off first; otherwise it would end up in the last field.
    return FromRecordText(Windows1252::Decode(bytes->chopped(2)), error);
}

std::optional<TPDF417Record> TPDF417Record::FromRecordText(const QString &text, QString *error)
{
    // The fields follow each other in a fixed order; each value runs up to
    // the next field's tag.
    static const int order[] = {1, 2, 3, 4, 5, 6};
    if (!text.startsWith(tag(1))) {
        fail(error, QStringLiteral("the PDF417 record does not start with #01*"));
        return std::nullopt;
    }
    QStringList values;
    qsizetype start = tag(1).size();
    // Each round ends one value at the next tag, so five rounds give the values of #01 to #05.
    // With "#01*Ann#02*", start is 4 and next is 7, which gives "Ann"; the next search starts at
    // 11. A value may be empty.
    for (int i = 1; i < 6; ++i) {
        const qsizetype next = text.indexOf(tag(order[i]), start);
        if (next < 0) {
            fail(error, QStringLiteral("the PDF417 record lacks the field %1").arg(tag(order[i])));
            return std::nullopt;
        }
        values << text.mid(start, next - start);
        start = next + tag(order[i]).size();
    }
    TPDF417Record record;
    // Field #10 is optional. HasFormula tells a record without it from one whose formula is empty;
    // #06 runs up to the tag or, without one, to the end.
    const qsizetype formula = text.indexOf(tag(10), start);
    if (formula >= 0) {
        values << text.mid(start, formula - start);
        record.HasFormula = true;
        record.Formula = text.mid(formula + tag(10).size());
    } else {
        values << text.mid(start);
    }
    record.FirstName = values[0];
    record.Surname = values[1];
    record.Group = values[2];
    record.SampleName = values[3];
    record.Abbreviation = values[4];
    record.StemField = values[5];
    return record;
}

QString TPDF417Record::FileStem() const
{
    // The field carries the stem plus a closing "_", so "abc_" gives "abc"; without the underscore
    // the stem is empty.
    return StemField.endsWith(u'_') ? StemField.chopped(1) : QString();
}

QStringList TPDF417Record::Contradictions() const
{
    QStringList problems;
    // Rebuilds the citation from the other fields: Anna, Lee, G1 and S1 give "An. Lee, G1, S1".
    // The comparison is exact, including case and spaces.
    const QString citation =
        FirstName.left(2) + QStringLiteral(". ") + Surname + QStringLiteral(", ") + Group + QStringLiteral(", ") + SampleName;
    if (Abbreviation != citation)
        problems << QStringLiteral("PDF417 field #05 \"%1\" does not repeat #01 to #04 (\"%2\")").arg(Abbreviation, citation);
    const std::optional<TFormStem> stem = TFormStem::Parse(FileStem());
    if (!stem || stem->Group != Group || stem->SampleName != SampleName)
        problems << QStringLiteral("PDF417 field #06 \"%1\" is not the form file stem of group \"%2\" and sample \"%3\" "
                                   "followed by \"_\"")
                        .arg(StemField, Group, SampleName);
    return problems;
}

} // namespace Quorvel::Intake
