#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace Quorvel::Mail {

struct TMailAddress
{
    QString Name;
    QString Address;
};

// One outgoing form mail in MIME: an empty utf-8 HTML text part and, when a
// file is given, that file as attachment under its name without folder.
class TMailMessage
{
public:
    TMailAddress From;
    TMailAddress Sender;
    TMailAddress ReplyTo;
    QList<TMailAddress> Recipients;
    QList<TMailAddress> CCList;
    QString Organisation;
    QString Subject;
    QString AttachmentPath; // empty: no attachment

    // The whole message with CRLF line ends, ready for the DATA command.
    // Returns false with `error` set when the attachment cannot be read.
    bool Build(QByteArray &out, QString &error) const;

    // Header texts: printable ASCII stays, other text becomes RFC 2047 words;
    // line breaks never reach the header.
    static QByteArray EncodedText(const QString &text);
    static QByteArray EncodedAddress(const TMailAddress &address);
};

} // namespace Quorvel::Mail
