/*
 * Proposes a path for the next export and keeps the last export's folder in the settings file
 * through TIniFile. Remember() stores what Proposed() later reads.
 */
#include "texportfolder.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>

namespace Quorvel {

namespace {

Q_LOGGING_CATEGORY(lcExport, "quorvel.export")

const QString Section = QStringLiteral("Export");
const QString LastFolderKey = QStringLiteral("LastFolder");

} // namespace

TExportFolder::TExportFolder(const QString &settingsFile) : file_(settingsFile) {}

QString TExportFolder::DefaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString TExportFolder::Proposed(const QString &fileName)
{
    const QString last = file_.ReadString(Section, LastFolderKey);
    // A folder that has gone since (an unmounted stick, a removed share) is not offered.
    const QString folder = !last.isEmpty() && QFileInfo(last).isDir() ? last : DefaultFolder();
    return QDir(folder).filePath(fileName);
}

void TExportFolder::Remember(const QString &exportedFile)
{
    try {
        // Only the folder is stored: "/data/out/run1.csv" leaves "/data/out".
        file_.WriteString(Section, LastFolderKey, QFileInfo(exportedFile).absolutePath());
    } catch (const IniWriteError &e) {
        // The export itself is already done, so a failed write must not reach the caller as an
        // exception.
        qCWarning(lcExport) << "The export folder is not remembered:" << e.what();
    }
}

} // namespace Quorvel
