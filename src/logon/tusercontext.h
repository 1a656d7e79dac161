#pragma once

#include "tformdata.h"
#include "tuser.h"

#include <QString>

namespace Quorvel::Logon {

// What the tabs need to know of the run and the logged-on user. The
// start-up fills the run's part, the logon session the user's; the main
// window hands it to the tabs, which read it.
struct TUserContext {
    // The folders and templates of this run; the work folder is created,
    // private to the user.
    static TUserContext ForThisRun();

    Db::TUser CurrentUser;
    bool InternalMode = false;
    bool PracticalCourseMode = false;
    bool ContactDataChanged = false;
    QString ProgramVersionText;

    QString TempFolder;
    QString WorkFolder;
    QString DesktopFolder;
    QString TemplateFileMS;
    QString TemplateFileCHN;
    QString TemplateFileXPS;

    // The formula text the MS and CHN tabs share.
    QString FormulaText;

    QString TemplateFile(Quorvel::Issuing::TFormKind kind) const;
    // The user as the forms print him.
    Quorvel::Issuing::TFormUser FormUser() const;
};

} // namespace Quorvel::Logon
