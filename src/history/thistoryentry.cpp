#include "thistoryentry.h"

namespace Quorvel::History {

QString MailStateText(TMailState state)
{
    switch (state) {
    case TMailState::Sent: return QStringLiteral("sent");
    case TMailState::NotSent: return QStringLiteral("not sent");
    case TMailState::NotMailed: break;
    }
    return QStringLiteral("not mailed");
}

TMailState MailStateFromText(const QString &text)
{
    if (text == u"sent")
        return TMailState::Sent;
    if (text == u"not sent")
        return TMailState::NotSent;
    return TMailState::NotMailed;
}

} // namespace Quorvel::History
