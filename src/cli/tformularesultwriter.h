#pragma once

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <cstdio>
#include <string>

namespace MS {
class TFormula;
}

namespace Quorvel::Cli {

// Writes the result of one formula after another, as text for people or as
// one compact JSON object a line, into a buffer that goes out in large
// blocks. Numbers are formatted without the detour over QString wherever the
// result is the same as the display rules' and the JSON writer's.
class TFormulaResultWriter
{
public:
    enum class Form { Plain, Json };

    TFormulaResultWriter(std::FILE *out, Form form);
    ~TFormulaResultWriter();
    TFormulaResultWriter(const TFormulaResultWriter &) = delete;
    TFormulaResultWriter &operator=(const TFormulaResultWriter &) = delete;

    void Write(const QString &input, MS::TFormula &formula, bool ok);
    // Bytes formatted elsewhere, such as an isotope pattern.
    void WriteRaw(const QByteArray &bytes);
    void Flush();

private:
    void writePlain(const QString &input, MS::TFormula &formula, bool ok);
    void writeJson(const QString &input, MS::TFormula &formula, bool ok);
    void appendUtf8(const QString &text);
    void appendJsonString(const QString &text);
    void appendJsonNumber(double value);
    void appendMass(double mass);
    void appendPercentage(double fraction);

    std::FILE *out_;
    Form form_;
    QLocale locale_;
    bool plainNumbers_; // the locale writes numbers as the C locale does
    std::string buffer_;
};

} // namespace Quorvel::Cli
