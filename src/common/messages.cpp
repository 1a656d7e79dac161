/*
 * Passes each message request to the one installed handler and returns its answer. The overload
 * with separate arguments only packs them into a request, so both take the same route.
 */
#include "messages.h"

#include <cstdio>

namespace Quorvel {

namespace {

Messages::Handler &installedHandler()
{
    static Messages::Handler handler;
    return handler;
}

MessageAnswer firstButton(MessageButtons buttons)
{
    switch (buttons) {
    case MessageButtons::Ok:
    case MessageButtons::OkCancel:
        return MessageAnswer::Ok;
    case MessageButtons::YesNo:
    case MessageButtons::YesNoCancel:
        return MessageAnswer::Yes;
    }
    // Reached only by a value outside the enumeration, as the switch covers each enumerator.
    return MessageAnswer::Ok;
}

} // namespace

MessageAnswer Messages::Show(const QString &caption, const QString &text, MessageKind kind,
                             MessageButtons buttons)
{
    return Show(MessageRequest{caption, text, kind, buttons});
}

MessageAnswer Messages::Show(const MessageRequest &request)
{
    if (installedHandler())
        return installedHandler()(request);
    std::fprintf(stderr, "%s: %s\n", qUtf8Printable(request.caption), qUtf8Printable(request.text));
    return firstButton(request.buttons);
}

Messages::Handler Messages::SetHandler(Handler handler)
{
    // The old handler is handed back so that a caller can install its own for a while and restore
    // it.
    Handler previous = std::move(installedHandler());
    installedHandler() = std::move(handler);
    return previous;
}

} // namespace Quorvel
