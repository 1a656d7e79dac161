#pragma once

#include <QString>
#include <exception>

namespace Quorvel {

// Thrown by OrderlyStop::Request after its message was acknowledged. main()
// and the application's event filter catch it and leave through the normal
// exit path with exit code 0, so every window and module is destroyed on the
// way out. Tests catch it to see the request instead of a dead process.
class OrderlyStopRequest : public std::exception
{
public:
    OrderlyStopRequest(QString caption, QString text);
    const char *what() const noexcept override;
    const QString &Caption() const { return caption_; }
    const QString &Text() const { return text_; }

private:
    QString caption_;
    QString text_;
    QByteArray what_;
};

class OrderlyStop
{
public:
    // Shows the message (none when the text is empty), then stops the program.
    [[noreturn]] static void Request(const QString &text, const QString &caption);

    static constexpr int ExitCode = 0;
};

} // namespace Quorvel
