/*
 * Picks the template path for a kind of form and copies the logged-on user's details into the
 * record the forms print.
 */
#include "tusercontext.h"

using Quorvel::Issuing::TFormKind;

QString TUserContext::TemplateFile(TFormKind kind) const
{
    // There is no default label, so a compiler can warn about an unhandled new kind.
    switch (kind) {
    case TFormKind::MS: return TemplateFileMS;
    case TFormKind::CHN: return TemplateFileCHN;
    case TFormKind::XPS: return TemplateFileXPS;
    }
    return QString();
}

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
