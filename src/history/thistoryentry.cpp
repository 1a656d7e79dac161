/*
 * Turns the mail and count states into fixed words and reads the mail words back.
 */
#include "thistoryentry.h"

namespace Quorvel::History {

QString MailStateText(TMailState state)
{
    switch (state) {
    case TMailState::Sent: return QStringLiteral("sent");
    case TMailState::NotSent: return QStringLiteral("not sent");
    case TMailState::Unknown: return QStringLiteral("unknown");
    case TMailState::NotMailed: break;
    }
    // NotMailed ends here, and so would a value outside the enum; the missing default label lets
    // the compiler warn of a new state.
    return QStringLiteral("not mailed");
}

TMailState MailStateFromText(const QString &text)
{
    if (text == u"sent")
        return TMailState::Sent;
    if (text == u"not sent")
        return TMailState::NotSent;
    if (text == u"unknown")
        return TMailState::Unknown;
    // Every other text, the empty one and "Sent" included, reads as not mailed.
    return TMailState::NotMailed;
}

QString CountStateText(TCountState state)
{
    switch (state) {
    case TCountState::Counted: return QStringLiteral("yes");
    case TCountState::OnlyStamped: return QStringLiteral("only stamped");
    case TCountState::Unknown: return QStringLiteral("unknown");
    case TCountState::NotCounted: break;
    }
    return QStringLiteral("no");
}

} // namespace Quorvel::History
