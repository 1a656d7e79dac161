#pragma once

#include "messages.h"

#include <QList>
#include <QStringList>

namespace TestSupport {

// Records the message boxes the code under test asks for and answers each
// with `answer`, for as long as it lives.
class MessageRecorder
{
public:
    explicit MessageRecorder(Quorvel::MessageAnswer answer = Quorvel::MessageAnswer::Ok)
    {
        previous_ = Quorvel::Messages::SetHandler([this, answer](const Quorvel::MessageRequest &request) {
            requests << request;
            return answer;
        });
    }
    ~MessageRecorder() { Quorvel::Messages::SetHandler(previous_); }
    MessageRecorder(const MessageRecorder &) = delete;
    MessageRecorder &operator=(const MessageRecorder &) = delete;

    QList<Quorvel::MessageRequest> requests;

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
