#pragma once

#include "tformdata.h"
#include "tuser.h"

#include <QString>

// What the tabs need to know of the run and the logged-on user. The main
// window owns it and fills it during start-up and logon; the tabs read it.
struct TUserContext {
    Quorvel::TUser CurrentUser;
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
