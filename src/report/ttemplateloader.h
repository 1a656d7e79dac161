#pragma once

#include "treporttemplate.h"

#include <QString>
#include <optional>

namespace Quorvel::Report {

// Reads the XML template format described in docs/templates.md. Nothing in a
// file is executed: no scripts, no entities, no external files; anything the
// format does not know is an error that names the line.
class TTemplateLoader
{
public:
    static std::optional<TReportTemplate> LoadFile(const QString &path, QString *error = nullptr);
    static std::optional<TReportTemplate> LoadData(const QByteArray &xml, QString *error = nullptr,
                                                   const QString &fileName = QString());
};

} // namespace Quorvel::Report
