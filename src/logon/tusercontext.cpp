/*
 * Gathers the folders and template paths of a run, and hands out the template for a form kind and
 * the user data to print. ForThisRun leaves the user fields at their defaults.
 */
#include "tusercontext.h"

#include "privatefolder.h"
#include "programfolder.h"

#include <QDir>
#include <QStandardPaths>

namespace Quorvel::Logon {

using Quorvel::Issuing::TFormKind;

TUserContext TUserContext::ForThisRun()
{
    TUserContext context;
    context.TempFolder = Quorvel::PrivateFolder::UserTempFolder();
    // Joined without a separator, so TempFolder has to end with a slash.
    context.WorkFolder = context.TempFolder + QStringLiteral("QuorvelMS/");
    Quorvel::PrivateFolder::Ensure(context.WorkFolder);
    context.DesktopFolder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // mkpath also succeeds for a folder that already exists, so the fallback under TempFolder is
    // taken only when the desktop has no location or cannot be created.
    if (context.DesktopFolder.isEmpty() || !QDir().mkpath(context.DesktopFolder)) {
        context.DesktopFolder = context.TempFolder + QStringLiteral("QuorvelDesktop");
        QDir().mkpath(context.DesktopFolder);
    }
    context.TemplateFileMS = Quorvel::ProgramFolder::DataFile(QStringLiteral("QuorvelMS_MS.fr3"));
    context.TemplateFileCHN = Quorvel::ProgramFolder::DataFile(QStringLiteral("QuorvelMS_CHN.fr3"));
    context.TemplateFileXPS = Quorvel::ProgramFolder::DataFile(QStringLiteral("QuorvelMS_XPS.fr3"));
    return context;
}

QString TUserContext::TemplateFile(TFormKind kind) const
{
    switch (kind) {
    case TFormKind::MS: return TemplateFileMS;
    case TFormKind::CHN: return TemplateFileCHN;
    case TFormKind::XPS: return TemplateFileXPS;
    }
    return QString();
}

// Copies the values at the time of the call, so contact data edited later need a new call to reach
// a form.
Quorvel::Issuing::TFormUser TUserContext::FormUser() const
{
    Quorvel::Issuing::TFormUser user;
    user.Surname = CurrentUser.Surname;
    user.FirstName = CurrentUser.FirstName;
    user.NameID = CurrentUser.NameID;
    user.Group = CurrentUser.Group;
    user.GroupLong = CurrentUser.GroupLong;
    user.Phone = CurrentUser.Phone;
    user.EMail = CurrentUser.EMail;
    return user;
}

} // namespace Quorvel::Logon
