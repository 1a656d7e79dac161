#pragma once

#include "messages.h"

#include <QList>
#include <QStringList>
#include <functional>

namespace TestSupport {

// Records the message boxes the code under test asks for, for as long as it
// lives, and answers each: a box with only an OK button with OK, any other
// with `answer`. `onMessage` is a test's chance to act while a box is up.
class MessageRecorder
{
public:
    explicit MessageRecorder(Quorvel::MessageAnswer answer = Quorvel::MessageAnswer::Ok) : answer(answer)
    {
        previous_ = Quorvel::Messages::SetHandler([this](const Quorvel::MessageRequest &request) {
            requests << request;
            if (onMessage)
                onMessage(request);
            return request.buttons == Quorvel::MessageButtons::Ok ? Quorvel::MessageAnswer::Ok : this->answer;
        });
    }
    ~MessageRecorder() { Quorvel::Messages::SetHandler(previous_); }
    MessageRecorder(const MessageRecorder &) = delete;
    MessageRecorder &operator=(const MessageRecorder &) = delete;

    QList<Quorvel::MessageRequest> requests;
    Quorvel::MessageAnswer answer;
    std::function<void(const Quorvel::MessageRequest &)> onMessage;

    // "caption:text" per message, in order.
    QStringList Lines() const
    {
        QStringList lines;
        for (const auto &r : requests)
            lines << r.caption + u':' + r.text;
        return lines;
    }

private:
    Quorvel::Messages::Handler previous_;
};

} // namespace TestSupport
