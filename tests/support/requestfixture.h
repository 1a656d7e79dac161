#pragma once

#include "sourcetree.h"
#include "tformdatajson.h"

namespace TestSupport {

// One of the requests in tests/report/fixtures, read as quorvel-cli form reads it.
inline Quorvel::Issuing::TFormData RequestFixture(const QString &name)
{
    QString error;
    const auto data =
        Quorvel::Issuing::TFormDataJson::ReadFile(SourceFile(QStringLiteral("tests/report/fixtures/") + name), &error);
    if (!data)
        qFatal("fixture %s: %s", qPrintable(name), qPrintable(error));
    return *data;
}

} // namespace TestSupport
