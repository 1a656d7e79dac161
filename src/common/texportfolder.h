#pragma once

#include "tinifile.h"

#include <QString>

namespace Quorvel {

// Where the export dialogs start: the folder of the last export, kept in the
// user's settings file, else the user's documents folder.
class TExportFolder
{
public:
    explicit TExportFolder(const QString &settingsFile = TIniFile::UserSettingsFile());

    // `fileName` in the folder the dialog starts in.
    QString Proposed(const QString &fileName);
    // The folder of a file just exported. A settings file that cannot be
    // written costs the user only this convenience: it is not reported.
    void Remember(const QString &exportedFile);

    static QString DefaultFolder();

private:
    TIniFile file_;
};

} // namespace Quorvel
