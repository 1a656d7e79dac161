#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace Quorvel::Intake {

// The submission record that an MS form carries in its PDF417 code, read back
// from the code's text. The text is "PDF417" followed by the Base64 encoding
// of the tagged record in Windows-1252 with CR LF appended; the record is
// "#01*" first name, "#02*" surname, "#03*" group, "#04*" sample name, "#05*"
// short citation, "#06*" form file stem and "_", and, for a known formula,
// "#10*" formula. A text that is not exactly that is refused, never repaired.
class TPDF417Record
{
public:
    // Far above what the form's symbol holds; longer texts are refused unread.
    static constexpr qsizetype MaxPayloadLength = 4096;

    QString FirstName;    // #01, transliterated as on the form
    QString Surname;      // #02, transliterated
    QString Group;        // #03
    QString SampleName;   // #04
    QString Abbreviation; // #05
    QString StemField;    // #06 as carried: the form file stem followed by "_"
    QString Formula;      // #10, empty when the record has none
    bool HasFormula = false;

    // The record of a payload, or nothing and the reason in `error`.
    static std::optional<TPDF417Record> FromPayload(const QString &payload, QString *error = nullptr);
    // The record of the tagged text (without CR LF).
    static std::optional<TPDF417Record> FromRecordText(const QString &text, QString *error = nullptr);

    // #06 without its trailing "_"; empty when #06 does not end with "_".
    QString FileStem() const;
    // Where #05 and #06 do not repeat #01 to #04 as the form writes them.
    QStringList Contradictions() const;
};

} // namespace Quorvel::Intake
