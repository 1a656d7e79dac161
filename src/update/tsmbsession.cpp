/*
 * Wraps one libsmbclient context: the constructor configures it, a callback supplies the
 * credentials, and each request fetches its function from the context. When the library or the
 * context is unavailable the object still exists, but its requests return ENOMEM, as they do after
 * Close. Reading a whole file is built on the chunked streaming.
 */
#include "tsmbsession.h"

#include "tsmbclientlibrary.h"

#include <QThread>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

namespace Quorvel::Update {

namespace {

void copyOut(char *target, int length, const QByteArray &value)
{
    if (length <= 0)
        return;
    // One byte is kept for the terminator, so longer values are cut: "abcdef" in a buffer of 4
    // becomes "abc".
    const int n = std::min<int>(length - 1, static_cast<int>(value.size()));
    std::memcpy(target, value.constData(), static_cast<size_t>(n));
    target[n] = '\0';
}

void dropLog(void *, int, const char *)
{
}

int lastErrno(int fallback = EIO)
{
    // Requests zero errno first, so 0 here means the library failed without giving a reason.
    // Returning it would look like success.
    return errno != 0 ? errno : fallback;
}

} // namespace

TSmbSession::TSmbSession(const QString &user, const QString &password, int timeoutMs)
    : smb_(TSmbClientLibrary::Get()), user_(user.toUtf8()), password_(password.toUtf8())
{
    if (!smb_)
        return;
    context_ = smb_->smbc_new_context();
    if (!context_)
        return;
    smb_->smbc_setDebug(context_, 0);
    smb_->smbc_setLogCallback(context_, nullptr, dropLog);
    // The static callback finds its session through this pointer, so the object must stay at its
    // address while the context lives.
    smb_->smbc_setOptionUserData(context_, this);
    smb_->smbc_setFunctionAuthDataWithContext(context_, &TSmbSession::authenticate);
    smb_->smbc_setTimeout(context_, timeoutMs);
    smb_->smbc_setOptionUseKerberos(context_, false);
    smb_->smbc_setOptionFallbackAfterKerberos(context_, true);
    smb_->smbc_setOptionUseCCache(context_, false);
    // With explicit credentials a refused logon must fail, not quietly turn
    // into an anonymous session; the guest session relies on that fallback.
    smb_->smbc_setOptionNoAutoAnonymousLogin(context_, !user_.isEmpty());
    if (!smb_->smbc_init_context(context_)) {
        // A context that failed to initialise is freed and nulled here, which makes later requests
        // return ENOMEM.
        smb_->smbc_free_context(context_, 1);
        context_ = nullptr;
    }
}

TSmbSession::~TSmbSession()
{
    Close(true);
    password_.fill('\0');
}

void TSmbSession::authenticate(_SMBCCTX *context, const char *, const char *, char *workgroup, int workgroupLength,
                               char *user, int userLength, char *password, int passwordLength)
{
    auto *self = static_cast<TSmbSession *>(TSmbClientLibrary::Get()->smbc_getOptionUserData(context));
    if (!self)
        return;
    // The workgroup buffer keeps whatever the library put there; only name and password are
    // supplied.
    Q_UNUSED(workgroup);
    Q_UNUSED(workgroupLength);
    copyOut(user, userLength, self->user_);
    copyOut(password, passwordLength, self->password_);
}

int TSmbSession::OpenDirectory(const QString &url)
{
    if (!context_)
        return ENOMEM;
    errno = 0;
    const QByteArray name = url.toUtf8();
    SMBCFILE *dir = smb_->smbc_getFunctionOpendir(context_)(context_, name.constData());
    if (!dir)
        return lastErrno();
    // Opening was the whole test. The handle is closed at once, as an open one would keep an
    // unforced Close waiting.
    smb_->smbc_getFunctionClosedir(context_)(context_, dir);
    return 0;
}

int TSmbSession::StatFile(const QString &url, bool *isRegularFile)
{
    if (!context_)
        return ENOMEM;
    errno = 0;
    struct stat info {};
    const QByteArray name = url.toUtf8();
    if (smb_->smbc_getFunctionStat(context_)(context_, name.constData(), &info) < 0)
        return lastErrno();
    // A folder also returns 0 but sets false, so callers need both the result and the flag.
    if (isRegularFile)
        *isRegularFile = S_ISREG(info.st_mode);
    return 0;
}

int TSmbSession::ReadFileChunks(const QString &url, const std::function<bool(const char *, qint64)> &sink)
{
    if (!context_)
        return ENOMEM;
    errno = 0;
    const QByteArray name = url.toUtf8();
    SMBCFILE *file = smb_->smbc_getFunctionOpen(context_)(context_, name.constData(), O_RDONLY, 0);
    if (!file)
        return lastErrno();
    char buffer[64 * 1024];
    int result = 0;
    for (;;) {
        const ssize_t n = smb_->smbc_getFunctionRead(context_)(context_, file, buffer, sizeof buffer);
        if (n < 0) {
            // Read before the file is closed below, because closing may change errno.
            result = lastErrno();
            break;
        }
        if (n == 0)
            break;
        if (!sink(buffer, n)) {
            result = EIO;
            break;
        }
    }
    smb_->smbc_getFunctionClose(context_)(context_, file);
    return result;
}

int TSmbSession::ReadFile(const QString &url, QByteArray *data, qint64 maxBytes)
{
    data->clear();
    bool tooLarge = false;
    const int result = ReadFileChunks(url, [&](const char *chunk, qint64 n) {
        // The limit is inclusive. With maxBytes 100000, a first chunk of 65536 fits, but a second
        // of 34465 would make 100001 and is refused, leaving the first chunk in data.
        if (data->size() + n > maxBytes) {
            tooLarge = true;
            return false;
        }
        data->append(chunk, n);
        return true;
    });
    // Stopping the sink comes back as EIO, so the flag is needed to report the size as the cause.
    return tooLarge ? EFBIG : result;
}

void TSmbSession::Close(bool force)
{
    if (!context_)
        return;
    if (!force) {
        // Busy while files or folders are still open.
        for (int attempt = 0; attempt < 100; ++attempt) {
            // Cleared on each round, so that an EBUSY left from the previous one cannot prolong
            // the wait. Errors other than EBUSY go straight to the forced free.
            errno = 0;
            if (smb_->smbc_free_context(context_, 0) == 0) {
                context_ = nullptr;
                return;
            }
            if (errno != EBUSY)
                break;
            QThread::msleep(100);
        }
    }
    smb_->smbc_free_context(context_, 1);
    // Nulling the pointer makes a repeated Close, such as the destructor's, do nothing.
    context_ = nullptr;
}

} // namespace Quorvel::Update
