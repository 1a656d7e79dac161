#pragma once

#include <QString>

namespace Quorvel {

// Where the program finds the files that lie beside it (tables, templates,
// the local database): the folder of the running program, falling back to the
// installation's data folder, share/quorvel, when the file is not there: first
// the one beside the program's bin folder, then the one it was built for.
class ProgramFolder
{
public:
    static QString Path();
    // Full path of a data file; the program-folder path when it exists
    // nowhere, so that a message can name where it was expected.
    static QString DataFile(const QString &name);
};

} // namespace Quorvel
