// Cost of building a form mail (reading and encoding the PDF) and of the
// account cipher; the transfer itself is bound by the network.
#include "tcaesarcipher.h"
#include "tmailmessage.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace Quorvel::Mail;

// Measures the building of a mail around an attachment of random bytes, and one encipher and
// decipher round of a password. The attachment is written and the message filled in before the
// loop, so only Build is timed, which is given the file by its path. The throughput is reckoned
// from the attachment's size, not from that of the encoded mail.
static void BuildFormMessage(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ABC_0820_1AB-17.pdf"));
    QByteArray content(static_cast<qsizetype>(state.range(0)), Qt::Uninitialized);
    // Both sizes, 204800 and 2097152 bytes, are multiples of four, so whole 32-bit values cover
    // the uninitialised buffer to its last byte.
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(content.data()), content.size() / 4);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(content);
    // Closing flushes what is still buffered, so Build finds the complete file.
    file.close();

    TMailMessage message;
    message.From = {QStringLiteral("[ZAL MassSpec Dept.]"), QStringLiteral("massspec@institute.example")};
    message.Sender = message.ReplyTo = {QStringLiteral("Massenspektrometrie"), QStringLiteral("massspec@institute.example")};
    message.Recipients = {{QStringLiteral("MS QuorvelMS"), QStringLiteral("ms-archive@institute.example")}};
    message.Organisation = QStringLiteral("Zentrum für Analytik");
    message.Subject = QStringLiteral("[QuorvelMS] FormSend: ABC_0820_1AB-17.pdf");
    message.AttachmentPath = path;
    for (auto _ : state) {
        QByteArray data;
        QString error;
        message.Build(data, error);
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BuildFormMessage)->Arg(200 << 10)->Arg(2 << 20)->Unit(benchmark::kMillisecond);

static void CipherRoundTrip(benchmark::State &state)
{
    // Made outside the loop, so its construction is not timed.
    const TCaesarCipher cipher(QStringLiteral("q7m2x9k4w1r8t5z3"));
    const QString password = QStringLiteral("s3cret-Password-of-the-form-mailer");
    for (auto _ : state)
        benchmark::DoNotOptimize(cipher.Decipher(cipher.Encipher(password)));
}
BENCHMARK(CipherRoundTrip);

BENCHMARK_MAIN();
