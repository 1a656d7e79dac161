#pragma once

#include <QString>
#include <functional>

namespace Quorvel {

enum class MessageKind { Information, Warning, Error, Question };
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MessageAnswer { Ok, Cancel, Yes, No };

struct MessageRequest {
    QString caption;
    QString text;
    MessageKind kind = MessageKind::Information;
    MessageButtons buttons = MessageButtons::Ok;
};

// The one way the program shows a message box. Windows install a handler
// that opens a real dialog; tests install one that records the request and
// answers it. Without a handler the message goes to standard error and the
// first button is taken.
class Messages
{
public:
    using Handler = std::function<MessageAnswer(const MessageRequest &)>;

    static MessageAnswer Show(const QString &caption, const QString &text,
                              MessageKind kind = MessageKind::Information,
                              MessageButtons buttons = MessageButtons::Ok);
    static MessageAnswer Show(const MessageRequest &request);

    // Returns the handler that was installed before.
    static Handler SetHandler(Handler handler);
};

} // namespace Quorvel
