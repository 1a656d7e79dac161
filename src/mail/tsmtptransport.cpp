/*
 * Sends one finished message with libcurl, whose functions are reached through a library object
 * obtained at run time. Transmit checks the settings, configures a curl handle and performs the
 * transfer. Meanwhile curl calls readMessage for the message bytes and debugLine for its trace,
 * and both work on the Session on Transmit's stack. That Session must therefore outlive the
 * handle, which is why the handle is released explicitly before the last log line.
 */
#include "tsmtptransport.h"
#include "tcurllibrary.h"

#include <QFileInfo>
#include <QSysInfo>
#include <QUrl>
#include <algorithm>
#include <cstring>
#include <memory>

namespace Quorvel::Mail {

namespace {

// State of one Transmit call, shared with the curl callbacks through their user pointer. `log` is
// borrowed from the transport, `sent` counts the bytes already handed to curl, and `logged` keeps
// the masked lines so that an error is not reported twice.
struct Session
{
    const TSmtpTransport::LogLine *log = nullptr;
    QString password;
    QByteArray message;
    qsizetype sent = 0;
    QByteArray lastCommand;
    bool connected = false;
    QStringList logged;

    void Log(QString line)
    {
        // The test is needed because replacing an empty text would insert the mask between all
        // characters.
        if (!password.isEmpty())
            line.replace(password, QStringLiteral("********"));
        logged << line;
        (*log)(line);
    }
};

size_t readMessage(char *buffer, size_t size, size_t count, void *userData)
{
    auto *session = static_cast<Session *>(userData);
    const qsizetype wanted = static_cast<qsizetype>(size * count);
    // Never more than curl's buffer holds or the message has left. With 100000 bytes and a buffer
    // of 65536 the calls return 65536, then 34464, then 0, which tells curl that the upload is
    // complete.
    const qsizetype chunk = std::min(wanted, session->message.size() - session->sent);
    std::memcpy(buffer, session->message.constData() + session->sent, static_cast<size_t>(chunk));
    session->sent += chunk;
    return static_cast<size_t>(chunk);
}

int debugLine(CURL *, curl_infotype type, char *data, size_t size, void *userData)
{
    auto *session = static_cast<Session *>(userData);
    // curl's data is not null-terminated, so the size has to be given.
    const QByteArray bytes(data, static_cast<qsizetype>(size));
    switch (type) {
    case CURLINFO_TEXT: {
        const QString text = QString::fromUtf8(bytes).trimmed();
        if (!text.isEmpty())
            session->Log(text);
        break;
    }
    case CURLINFO_HEADER_OUT:
        // Only the verb is kept: the rest of a command may carry the account.
        session->lastCommand = bytes.left(bytes.indexOf(' ')).trimmed().toUpper();
        break;
    case CURLINFO_HEADER_IN: {
        // The first line from the server proves the connection; the flag also decides whether a
        // disconnect line is logged at the end.
        if (!session->connected) {
            session->connected = true;
            session->Log(QStringLiteral("Connected to Mailserver..."));
        }
        // SMTP replies starting with 4 are temporary refusals, those with 5 permanent ones. Only
        // the answer to RCPT is logged here, so the log shows why a recipient was refused.
        const bool refused = bytes.size() >= 3 && (bytes.at(0) == '4' || bytes.at(0) == '5');
        if (refused && session->lastCommand == "RCPT")
            session->Log(QString::fromUtf8(bytes).trimmed());
        break;
    }
    default:
        break;
    }
    return 0;
}

QByteArray serverUrl(const TMailSettings &settings)
{
    QUrl url;
    url.setScheme(QStringLiteral("smtp"));
    url.setHost(settings.Host);
    url.setPort(settings.Port);
    // The path is the name curl greets the server with (EHLO).
    const QString self = QSysInfo::machineHostName();
    url.setPath(u'/' + (self.isEmpty() ? QStringLiteral("localhost") : self));
    return url.toEncoded();
}

// The deleters carry the library pointer because curl's functions are called through that object.
struct CurlDeleter
{
    const TCurlLibrary *library;
    void operator()(CURL *curl) const { library->easy_cleanup(curl); }
};
struct ListDeleter
{
    const TCurlLibrary *library;
    void operator()(curl_slist *list) const { library->slist_free_all(list); }
};

} // namespace

TSmtpTransport::TSmtpTransport(LogLine log)
    : log_(std::move(log))
{
}

bool TSmtpTransport::Transmit(const TMailSettings &settings, const TMailAccount &account, const QString &mailFrom,
                              const QStringList &recipients, const QByteArray &message)
{
    Session session;
    session.log = &log_;
    session.password = account.Password;
    session.message = message;

    // These checks come before curl is touched, so that a wrong setting is reported by its name in
    // the configuration and not as a general transfer error.
    if (settings.Host.trimmed().isEmpty()) {
        session.Log(QStringLiteral("No mail server is configured ([Mail] Host in the site configuration)."));
        return false;
    }
    if (mailFrom.trimmed().isEmpty()) {
        session.Log(QStringLiteral("No sender address is configured ([Mail] SenderAddress in the site configuration)."));
        return false;
    }
    if (!settings.CAFile.isEmpty() && !QFileInfo(settings.CAFile).isReadable()) {
        session.Log(QStringLiteral("The trusted certificates file %1 ([Mail] CAFile) cannot be read.").arg(settings.CAFile));
        return false;
    }

    const TCurlLibrary *library = TCurlLibrary::Get();
    if (!library) {
        session.Log(QStringLiteral("The mail transport library (libcurl) cannot be opened."));
        return false;
    }
    std::unique_ptr<CURL, CurlDeleter> curl(library->easy_init(), CurlDeleter{library});
    if (!curl) {
        session.Log(QStringLiteral("The mail transport could not be initialised."));
        return false;
    }
    CURL *c = curl.get();
    char errorText[CURL_ERROR_SIZE] = {};
    const long timeout = settings.TimeoutSeconds;
    const QByteArray url = serverUrl(settings);
    const QByteArray caFile = settings.CAFile.toLocal8Bit();
    const QByteArray login = account.Login.toUtf8();
    const QByteArray password = account.Password.toUtf8();
    const QByteArray from = '<' + mailFrom.trimmed().toUtf8() + '>';
    std::unique_ptr<curl_slist, ListDeleter> rcpt(nullptr, ListDeleter{library});
    // slist_append takes the old head and returns the new one, so ownership is released and taken
    // back in each round. It copies the text, so the temporary may go.
    for (const QString &recipient : recipients)
        rcpt.reset(library->slist_append(rcpt.release(), ('<' + recipient.trimmed().toUtf8() + '>').constData()));

    // curl copies the string options but keeps only the pointers to the error buffer, the
    // recipient list and the session; these must stay valid until the handle is released.
    library->easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
    // Without this curl may use signals for timeouts, which does not go with sending from a worker
    // thread.
    library->easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    library->easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp");
    library->easy_setopt(c, CURLOPT_URL, url.constData());
    // Makes encryption a condition: without STARTTLS the transfer ends with CURLE_USE_SSL_FAILED
    // before the login is sent.
    library->easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    library->easy_setopt(c, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    library->easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 demands that the certificate matches the host name.
    library->easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.isEmpty())
        library->easy_setopt(c, CURLOPT_CAINFO, caFile.constData());
    if (!login.isEmpty()) {
        library->easy_setopt(c, CURLOPT_USERNAME, login.constData());
        library->easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    }
    library->easy_setopt(c, CURLOPT_MAIL_FROM, from.constData());
    library->easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt.get());
    library->easy_setopt(c, CURLOPT_UPLOAD, 1L);
    library->easy_setopt(c, CURLOPT_READFUNCTION, readMessage);
    library->easy_setopt(c, CURLOPT_READDATA, &session);
    library->easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(message.size()));
    library->easy_setopt(c, CURLOPT_CONNECTTIMEOUT, timeout);
    library->easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, timeout);
    // Less than 1 byte per second for the whole timeout counts as stalled. With the default of 20
    // seconds the complete session may take 200.
    library->easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    library->easy_setopt(c, CURLOPT_LOW_SPEED_TIME, timeout);
    library->easy_setopt(c, CURLOPT_TIMEOUT, timeout * 10);
    library->easy_setopt(c, CURLOPT_FORBID_REUSE, 1L);
    // curl calls the debug function only in verbose mode, so the connect and refusal lines depend
    // on this option.
    library->easy_setopt(c, CURLOPT_VERBOSE, 1L);
    library->easy_setopt(c, CURLOPT_DEBUGFUNCTION, debugLine);
    library->easy_setopt(c, CURLOPT_DEBUGDATA, &session);

    const CURLcode result = library->easy_perform(c);
    if (result != CURLE_OK) {
        if (result == CURLE_USE_SSL_FAILED) {
            session.Log(QStringLiteral("TSL not available!"));
            session.Log(QStringLiteral("The mail server offers no STARTTLS: the account is not sent without encryption."));
        }
        // The transport usually reported the error already among its status lines.
        const QString error = QString::fromUtf8(errorText[0] ? errorText : library->easy_strerror(result)).trimmed();
        if (!session.logged.contains(error))
            session.Log(error);
    }
    curl.reset(); // closes the connection (QUIT) while `session` still exists
    if (session.connected)
        session.Log(QStringLiteral("Disconnected from Mailserver..."));
    return result == CURLE_OK;
}

} // namespace Quorvel::Mail
