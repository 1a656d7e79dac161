/*
 * Shows an error, then unwinds the stack with an exception carrying the same texts.
 */
#include "orderlystop.h"

#include "messages.h"

namespace Quorvel {

// what_ is built from the members, since the parameters were moved from; caption_ and text_ must
// stay declared before it.
OrderlyStopRequest::OrderlyStopRequest(QString caption, QString text)
    : caption_(std::move(caption)), text_(std::move(text)),
      what_(QStringLiteral("%1: %2").arg(caption_, text_).toUtf8())
{
}

const char *OrderlyStopRequest::what() const noexcept
{
    return what_.constData();
}

void OrderlyStop::Request(const QString &text, const QString &caption)
{
    if (!text.isEmpty())
        Messages::Show(caption, text, MessageKind::Error, MessageButtons::Ok);
    throw OrderlyStopRequest(caption, text);
}

} // namespace Quorvel
