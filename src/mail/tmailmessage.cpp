/*
 * Turns the fields of a form mail into the bytes sent to the server. Build reads the attachment
 * first, then writes the headers and, with an attachment, the multipart body around it. The
 * helpers above it make each value fit its place: header texts are put on one line and encoded
 * when they are not plain ASCII, and file data becomes base64 lines.
 */
#include "tmailmessage.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QUuid>

namespace Quorvel::Mail {

namespace {

const QByteArray CRLF = QByteArrayLiteral("\r\n");

// Line breaks in a header value would start a header of their own.
QString oneLine(const QString &text)
{
    // One space replaces one character, so a CR LF pair becomes two spaces and the length stays
    // the same.
    QString result = text;
    for (QChar &c : result)
        if (c == u'\r' || c == u'\n' || c == u'\t')
            c = u' ';
    return result;
}

bool printableAscii(const QString &text)
{
    // The range runs from space to tilde; control characters fail as well, and an empty text
    // passes.
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    return true;
}

// RFC 2047 words of at most 75 characters, split on character boundaries.
QByteArray encodedWords(const QString &text)
{
    QByteArray result;
    QByteArray chunk;
    auto flush = [&] {
        if (chunk.isEmpty())
            return;
        // Folding puts each further word on a line of its own; readers drop the white space
        // between adjacent encoded words, so the text joins up again.
        if (!result.isEmpty())
            result += CRLF + ' ';
        result += "=?utf-8?B?" + chunk.toBase64() + "?=";
        chunk.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair is taken as one unit, since converting its halves separately would
        // destroy the character.
        qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QByteArray bytes = text.mid(i, length).toUtf8();
        // 45 bytes give 60 base64 characters, and with the 12 characters around them a word has
        // 72. Twenty characters of 3 bytes each thus become two words, of 45 and 15 bytes.
        if (chunk.size() + bytes.size() > 45)
            flush();
        chunk += bytes;
        i += length - 1;
    }
    flush();
    return result;
}

QByteArray quotedIfNeeded(const QString &name)
{
    // These characters have a meaning of their own in an address header. Unquoted, the comma in
    // "Lab, MS" would end the first address. Callers pass printable ASCII only, so the Latin-1
    // conversion loses nothing.
    static const QString specials = QStringLiteral("()<>[]:;@\\,.\"");
    bool needsQuotes = false;
    for (const QChar c : name)
        needsQuotes = needsQuotes || specials.contains(c);
    if (!needsQuotes)
        return name.toLatin1();
    QByteArray quoted = "\"";
    for (const QChar c : name) {
        if (c == u'"' || c == u'\\')
            quoted += '\\';
        quoted += static_cast<char>(c.unicode());
    }
    return quoted + '"';
}

QByteArray addressList(const QList<TMailAddress> &addresses)
{
    QByteArray result;
    for (const TMailAddress &address : addresses) {
        // A fold after each comma keeps a long recipient list from growing into one overlong line.
        if (!result.isEmpty())
            result += "," + CRLF + ' ';
        result += TMailMessage::EncodedAddress(address);
    }
    return result;
}

QByteArray base64Lines(const QByteArray &data)
{
    const QByteArray encoded = data.toBase64();
    QByteArray result;
    // Room for the text plus two bytes per line: 60 bytes of data encode to 80 characters, in
    // lines of 76 and 4, and 80 + 2 + 2 is exactly the 84 bytes written.
    result.reserve(encoded.size() + encoded.size() / 76 * 2 + 2);
    for (qsizetype i = 0; i < encoded.size(); i += 76)
        result += encoded.mid(i, 76) + CRLF;
    return result;
}

// A file name parameter; names outside ASCII follow RFC 2231 (and RFC 2047
// for the older "name" parameter that many readers still look at).
QByteArray fileNameParameter(const char *parameter, const QString &fileName)
{
    const QString name = oneLine(fileName);
    if (printableAscii(name)) {
        QString escaped = name;
        escaped.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
        return QByteArray(parameter) + "=\"" + escaped.toLatin1() + '"';
    }
    // Inside the quotes the encoded words are joined by a space instead of a folded line.
    if (qstrcmp(parameter, "name") == 0)
        return QByteArray(parameter) + "=\"" + encodedWords(name).replace(CRLF + ' ', " ") + '"';
    return QByteArray(parameter) + "*=utf-8''" + name.toUtf8().toPercentEncoding();
}

QByteArray contentTypeOf(const QString &fileName)
{
    if (fileName.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        return QByteArrayLiteral("application/pdf");
    return QByteArrayLiteral("application/octet-stream");
}

QByteArray domainOf(const QString &address)
{
    // Searching from the end copes with a quoted local part that contains an @ itself. Without a
    // usable domain the Message-ID still needs a right-hand side, hence localhost.
    const qsizetype at = address.lastIndexOf(u'@');
    const QString domain = at >= 0 ? oneLine(address.mid(at + 1)).trimmed() : QString();
    return domain.isEmpty() || !printableAscii(domain) ? QByteArrayLiteral("localhost") : domain.toLatin1();
}

} // namespace

QByteArray TMailMessage::EncodedText(const QString &text)
{
    const QString line = oneLine(text);
    return printableAscii(line) ? line.toLatin1() : encodedWords(line);
}

QByteArray TMailMessage::EncodedAddress(const TMailAddress &address)
{
    const QByteArray mailbox = '<' + oneLine(address.Address).trimmed().toUtf8() + '>';
    const QString name = oneLine(address.Name);
    if (name.isEmpty())
        return mailbox;
    return (printableAscii(name) ? quotedIfNeeded(name) : encodedWords(name)) + ' ' + mailbox;
}

bool TMailMessage::Build(QByteArray &out, QString &error) const
{
    QByteArray attachment;
    QString attachmentName;
    // The file is read before anything is composed, so on failure `out` keeps its old content.
    if (!AttachmentPath.isEmpty()) {
        QFile file(AttachmentPath);
        if (!file.open(QIODevice::ReadOnly)) {
            error = QStringLiteral("Cannot read %1: %2").arg(AttachmentPath, file.errorString());
            return false;
        }
        attachment = file.readAll();
        attachmentName = QFileInfo(AttachmentPath).fileName();
    }

    QByteArray m;
    m += "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1() + CRLF;
    m += "From: " + EncodedAddress(From) + CRLF;
    m += "Sender: " + EncodedAddress(Sender) + CRLF;
    m += "Reply-To: " + EncodedAddress(ReplyTo) + CRLF;
    m += "To: " + addressList(Recipients) + CRLF;
    if (!CCList.isEmpty())
        m += "Cc: " + addressList(CCList) + CRLF;
    m += "Subject: " + EncodedText(Subject) + CRLF;
    if (!Organisation.isEmpty())
        m += "Organization: " + EncodedText(Organisation) + CRLF;
    m += "Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + '@'
         + domainOf(From.Address) + '>' + CRLF;
    m += "MIME-Version: 1.0" + CRLF;

    const QByteArray htmlType = "Content-Type: text/html; charset=\"utf-8\"" + CRLF
                                + "Content-Transfer-Encoding: quoted-printable" + CRLF;
    if (AttachmentPath.isEmpty()) {
        // The second CRLF is the blank line that ends the headers; the body after it is empty.
        m += htmlType + CRLF;
        out = m;
        return true;
    }

    // "=_" can occur neither in base64 nor in quoted-printable text, so no encoded line can be
    // mistaken for a boundary. The random part makes it differ between messages.
    const QByteArray boundary = "=_QuorvelMS_" + QByteArray::number(QRandomGenerator::global()->generate64(), 36)
                                + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
    m += "Content-Type: multipart/text; charset=\"utf-8\"; boundary=\"" + boundary + '"' + CRLF;
    m += CRLF;
    m += "This is a multi-part message in MIME format." + CRLF;
    m += CRLF + "--" + boundary + CRLF;
    m += htmlType + CRLF;
    m += CRLF + "--" + boundary + CRLF;
    m += "Content-Type: " + contentTypeOf(attachmentName) + "; " + fileNameParameter("name", attachmentName) + CRLF;
    m += "Content-Transfer-Encoding: base64" + CRLF;
    m += "Content-Disposition: attachment; " + fileNameParameter("filename", attachmentName) + CRLF;
    m += CRLF;
    m += base64Lines(attachment);
    // The trailing "--" marks the last boundary; without it readers take the message as cut off.
    m += CRLF + "--" + boundary + "--" + CRLF;
    out = m;
    return true;
}

} // namespace Quorvel::Mail
