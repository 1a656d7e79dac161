/*
 * Gives the chemistry tests their table files: the shipped ones, or small ones written for a
 * single test.
 */
#pragma once

#include "messagerecorder.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <vector>

namespace ChemTest {

// The element and isotope tables the program ships.
inline QString shippedTablesFolder()
{
    // The environment variable wins over the source folder compiled in, so the tests can run from
    // a moved source tree.
    return QDir(qEnvironmentVariable("QUORVEL_SOURCE_DIR", QStringLiteral(QUORVEL_TEST_SOURCE_DIR))).filePath(QStringLiteral("data"));
}

// Writes a small pair of table files; rows are given without the header.
inline void writeTables(const QString &folder, const QStringList &elementRows, const QStringList &isotopeRows)
{
    // Replaces an existing file and ends the run if it cannot be written.
    const auto write = [](const QString &path, const QString &header, const QStringList &rows) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write %s", qPrintable(path));
        file.write((header + u'\n' + rows.join(u'\n') + u'\n').toUtf8());
    };
    // An empty list writes no file at all, not one with only a header; missingTableFiles() relies
    // on this.
    if (!elementRows.isEmpty())
        write(QDir(folder).filePath(QStringLiteral("ELEMENTE.csv")), QStringLiteral("ELEMOZ;ELEMSYM;ELEMNAME;NOISO;ELEMTYPE"), elementRows);
    if (!isotopeRows.isEmpty())
        write(QDir(folder).filePath(QStringLiteral("ISOTOPE.csv")),
              QStringLiteral("INDEX;ISOOZ;ISO;ISOSYM;ISOMASS;ISOABUNDAN;ISOVAL;ISODBE"), isotopeRows);
}

using TestSupport::MessageRecorder;

} // namespace ChemTest
