#pragma once

#include <QStringList>

namespace Quorvel::Report {

// The work of "quorvel-cli form" and "quorvel-cli check-template", kept
// beside the engine so the command and its helper program share it.
// Both return the process exit code.
int RunFormCommand(const QStringList &arguments);
int RunCheckTemplateCommand(const QStringList &arguments);

extern const char *const FormCommandUsage;
extern const char *const CheckTemplateCommandUsage;

} // namespace Quorvel::Report
