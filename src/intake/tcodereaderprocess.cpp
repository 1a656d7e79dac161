/*
 * Runs the code search for a page in a child process and talks to it over pipes in a small binary
 * protocol. Scan turns the page gray, ask sends it with WritePage and collects one length-prefixed
 * answer, and CodesOf decodes that. ReadPage, CodesMessage and Framed are the other ends of the
 * same protocol, so each pair has to change together. The child is kept in reader_ from call to
 * call; a page it stops on goes once more to a short-lived child started with a slower option.
 */
#include "tcodereaderprocess.h"

#include "programfolder.h"
#include "tformdocument.h"
#include "tscanimage.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QDeadlineTimer>
#include <QProcess>
#include <QtEndian>
#include <algorithm>

namespace Quorvel::Intake {

namespace {

constexpr quint32 PageMagic = 0x51565047; // "QVPG"
constexpr quint32 CodesMagic = 0x51564344; // "QVCD"
// A page of A3 at 600 dpi; larger pages are refused before they are read.
constexpr qint32 MaxSide = 10000;
constexpr int ReaderTimeoutMs = 120000;

// Does not return, so callers go on after a failed check without an else branch.
[[noreturn]] void fail(const QString &why)
{
    throw TIntakeError(why.toStdString());
}

std::unique_ptr<QProcess> startReader(const QStringList &arguments)
{
    auto reader = std::make_unique<QProcess>();
    // What the library says as it stops is no news to the user.
    reader->setStandardErrorFile(QProcess::nullDevice());
    reader->start(TCodeReaderProcess::Program(), arguments);
    if (!reader->waitForStarted())
        fail(QStringLiteral("the code reader %1 cannot be started: %2").arg(TCodeReaderProcess::Program(), reader->errorString()));
    return reader;
}

void stop(QProcess &reader)
{
    // End of input asks the child to finish; one that has not done so within 2 s is killed. For a
    // child that has already ended the wait returns false at once and the kill does nothing.
    reader.closeWriteChannel();
    if (!reader.waitForFinished(2000)) {
        reader.kill();
        reader.waitForFinished();
    }
}

// The reader's answer to the page, or nothing when it stopped on it.
std::optional<QByteArray> ask(QProcess &reader, const QImage &gray)
{
    TCodeReaderProcess::WritePage(reader, gray);
    const QDeadlineTimer deadline(ReaderTimeoutMs);
    QByteArray got;
    for (;;) {
        // Output comes in pieces of arbitrary size, so it is gathered until the frame is whole. It
        // is emptied before the state is looked at: an answer completed just before the child
        // ended still counts.
        got += reader.readAllStandardOutput();
        if (got.size() >= 4) {
            const quint32 size = qFromBigEndian<quint32>(got.constData());
            // The sum is made in 64 bits: a length of 0xFFFFFFFF plus 4 would wrap to 3 in 32 bits
            // and pass as complete.
            if (quint64(got.size()) >= 4 + quint64(size))
                return got.mid(4, size);
        }
        if (reader.state() != QProcess::Running)
            return std::nullopt;
        if (deadline.hasExpired()) {
            // The kill leaves the child not running, so running() starts a new one for the next
            // page. A timeout throws and therefore gets no second try in Scan, unlike a child that
            // stopped.
            reader.kill();
            reader.waitForFinished();
            fail(QStringLiteral("the code reader did not finish this page in %1 s").arg(ReaderTimeoutMs / 1000));
        }
        reader.waitForReadyRead(int(std::min<qint64>(deadline.remainingTime(), 1000)));
    }
}

} // namespace

QString TCodeReaderProcess::Program()
{
    // The override is returned unchecked, so a wrong path shows up as a start failure in
    // startReader.
    const QString chosen = qEnvironmentVariable("QUORVEL_CODEREADER");
    if (!chosen.isEmpty())
        return chosen;
    const QString name = QStringLiteral("quorvel-codereader");
    const QDir program(ProgramFolder::Path());
    for (const QString &folder : {program.path(), program.filePath(QStringLiteral(QUORVEL_RELATIVE_LIBEXEC_DIR))}) {
        const QString candidate = QDir::cleanPath(QDir(folder).filePath(name));
        if (QFileInfo(candidate).isExecutable())
            return candidate;
    }
    // Nothing is checked here either: if the program is missing, the start error names this path.
    return QDir(QStringLiteral(QUORVEL_LIBEXEC_DIR)).filePath(name);
}

void TCodeReaderProcess::WritePage(QIODevice &to, const QImage &gray)
{
    QDataStream out(&to);
    out << PageMagic << qint32(gray.width()) << qint32(gray.height());
    // Rows are sent without padding: QImage aligns them to 4 bytes, so a page 10 pixels wide holds
    // 12 bytes a row, of which 10 are written.
    for (int y = 0; y < gray.height(); ++y)
        out.writeRawData(reinterpret_cast<const char *>(gray.constScanLine(y)), gray.width());
}

std::optional<QImage> TCodeReaderProcess::ReadPage(QIODevice &from)
{
    QDataStream in(&from);
    quint32 magic = 0;
    qint32 width = 0, height = 0;
    in >> magic >> width >> height;
    // The sides are checked before an image is allocated from them.
    if (in.status() != QDataStream::Ok || magic != PageMagic || width < 0 || height < 0 || width > MaxSide
        || height > MaxSide)
        return std::nullopt;
    QImage gray(width, height, QImage::Format_Grayscale8);
    for (int y = 0; y < height; ++y)
        if (in.readRawData(reinterpret_cast<char *>(gray.scanLine(y)), width) != width)
            return std::nullopt;
    return gray;
}

QByteArray TCodeReaderProcess::CodesMessage(const TReadCodes &codes)
{
    QByteArray message;
    QDataStream out(&message, QIODevice::WriteOnly);
    // CodesOf reads the fields in this same order. Neither side sets a stream version, so both
    // rely on the same Qt default.
    out << CodesMagic << qint32(codes.size());
    for (const TReadCode &code : codes)
        out << code.Format << code.Text << code.Readable << code.Error;
    return message;
}

std::optional<TReadCodes> TCodeReaderProcess::CodesOf(const QByteArray &message)
{
    QDataStream in(message);
    quint32 magic = 0;
    qint32 count = -1;
    in >> magic >> count;
    if (magic != CodesMagic || count < 0)
        return std::nullopt;
    TReadCodes codes;
    // Stopping at the first failed read keeps a wrong, huge count from looping on past the end of
    // a short message.
    for (qint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        TReadCode code;
        in >> code.Format >> code.Text >> code.Readable >> code.Error;
        codes << code;
    }
    // Left-over bytes also make the message invalid. A count of 0 with nothing after it is valid
    // and gives an empty list, which is not the same as nullopt.
    if (in.status() != QDataStream::Ok || !in.atEnd())
        return std::nullopt;
    return codes;
}

TCodeReaderProcess::TCodeReaderProcess() = default;

// Defined here because the header only declares QProcess, and unique_ptr needs the full type to
// delete it.
TCodeReaderProcess::~TCodeReaderProcess()
{
    if (reader_)
        stop(*reader_);
}

QProcess &TCodeReaderProcess::running()
{
    if (!reader_ || reader_->state() != QProcess::Running)
        reader_ = startReader({});
    return *reader_;
}

TReadCodes TCodeReaderProcess::Scan(const QImage &page)
{
    const QImage gray = TScanImage::Gray(page);
    // The limit ReadPage applies, tested before sending so that the error can give the page's
    // size.
    if (gray.width() > MaxSide || gray.height() > MaxSide)
        fail(QStringLiteral("the page is too large to be read (%1 × %2 pixels)").arg(gray.width()).arg(gray.height()));
    // All linear codes in one reading first; a page on which the library
    // stops there is read again the slower, safe way by a reader of its own.
    std::optional<QByteArray> answer = ask(running(), gray);
    if (!answer) {
        reader_.reset();
        const std::unique_ptr<QProcess> careful = startReader({QStringLiteral("--linear-one-at-a-time")});
        answer = ask(*careful, gray);
        // Not reached when ask throws on a timeout, but then ask has already ended the child.
        stop(*careful);
    }
    if (!answer)
        fail(QStringLiteral("the code reader stopped on this page; its codes cannot be read"));
    const std::optional<TReadCodes> codes = CodesOf(*answer);
    if (!codes)
        fail(QStringLiteral("the code reader gave an answer that cannot be read"));
    return *codes;
}

QByteArray TCodeReaderProcess::Framed(const QByteArray &message)
{
    // The length is big-endian and leaves out its own four bytes: an answer without codes is 8
    // bytes long and becomes a 12-byte frame starting 00 00 00 08.
    QByteArray frame(4, '\0');
    qToBigEndian<quint32>(quint32(message.size()), frame.data());
    return frame + message;
}

} // namespace Quorvel::Intake
