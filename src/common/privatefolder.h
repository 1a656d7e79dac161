#pragma once

#include <QString>

namespace Quorvel {

// Scratch folders that only the user can enter. Another local user must not
// be able to choose where the program writes or what it deletes: a folder is
// used only when it is a real folder (not a symbolic link), owned by the user
// and closed to everybody else, and clearing one never follows a link.
class PrivateFolder
{
public:
    // The user's private scratch folder, with a trailing "/": "quorvel" in
    // XDG_RUNTIME_DIR when that is a private folder of the user, else in the
    // user's cache folder, else a new folder in the system's temp folder.
    // Created with mode 0700 when missing.
    static QString UserTempFolder();

    // Creates the folder (mode 0700) and its missing parents, or checks an
    // existing one: it must be a folder and no link, owned by the user. Access
    // for group and others is taken away. False, with the reason, otherwise.
    static bool Ensure(const QString &path, QString *error = nullptr);

    // Deletes the files of the folder, then the folder itself. A symbolic link
    // in it is removed as a link; its target is never touched. A folder that
    // is itself a link, or not the user's, is left alone. Returns false when
    // something stayed behind.
    static bool Clear(const QString &path);
};

} // namespace Quorvel
