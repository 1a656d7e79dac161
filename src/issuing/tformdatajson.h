#pragma once

#include "tformdata.h"

#include <QJsonObject>
#include <optional>

namespace Quorvel::Issuing {

// Reads a form-data record from JSON (docs/form-data.md). Unknown keys and
// wrong types are errors naming the key, so a typo never goes unnoticed.
class TFormDataJson
{
public:
    // `baseFolder` resolves a relative "schemeImage" path.
    static std::optional<TFormData> Read(const QJsonObject &json, const QString &baseFolder, QString *error);
    static std::optional<TFormData> ReadFile(const QString &path, QString *error);
};

} // namespace Quorvel::Issuing
