// quorvel-cli encipher: the stored form of the mail account parameters
// "SendMail_MS_Login" and "SendMail_MS_Pass", enciphered with the key of the
// site configuration ([Mail] CipherKey).
#include "boundedlinereader.h"
#include "clicommand.h"
#include "tcaesarcipher.h"
#include "tmailsettings.h"

#include <QFile>
#include <QTextStream>
#include <cstdio>

namespace {

int runEncipher(const QStringList &arguments)
{
    QStringList texts;
    // A help option at any position wins, and nothing is enciphered then. Other words are taken as
    // texts even when they start with a dash.
    for (const QString &argument : arguments) {
        if (argument == u"--help" || argument == u"-h") {
            std::printf("usage: quorvel-cli encipher [TEXT...]\n"
                        "Prints each TEXT enciphered for the ORGANISATION parameters \"SendMail_MS_Login\" and\n"
                        "\"SendMail_MS_Pass\". Without TEXT, one text a line is read from standard input, which\n"
                        "keeps a password out of the shell history and the process list.\n");
            return 0;
        }
        texts << argument;
    }
    if (texts.isEmpty()) {
        // Account names and passwords are short; a longer line is refused.
        constexpr qsizetype MaxLineBytes = 4096;
        QFile in;
        if (!in.open(stdin, QIODevice::ReadOnly))
            return 2;
        Quorvel::BoundedLineReader reader(in, MaxLineBytes);
        QString line;
        // Lines are only collected here. One that is too long ends the command with code 2 before
        // anything has been printed, so the lines read before it give no output either.
        for (auto result = reader.Next(&line); result != Quorvel::BoundedLineReader::Result::End;
             result = reader.Next(&line)) {
            if (result == Quorvel::BoundedLineReader::Result::TooLong) {
                std::fprintf(stderr, "quorvel-cli encipher: line %lld is longer than %lld bytes\n",
                             static_cast<long long>(reader.LineNumber()), static_cast<long long>(MaxLineBytes));
                return 2;
            }
            // Nothing is filtered or trimmed at this point, which keeps the output lines in step
            // with the texts read.
            texts << line;
        }
    }
    try {
        // The key is fetched once, before the first output line. When the configuration gives no
        // usable cipher, the MailConfigError is reported on stderr and standard output stays
        // empty.
        const Quorvel::Mail::TCaesarCipher cipher = Quorvel::Mail::TCaesarCipher::FromSiteConfig();
        QTextStream out(stdout);
        for (const QString &text : texts)
            out << cipher.Encipher(text) << '\n';
    } catch (const Quorvel::Mail::MailConfigError &e) {
        std::fprintf(stderr, "quorvel-cli encipher: %s\n", e.what());
        return 2;
    }
    return 0;
}

const Quorvel::Cli::CliCommand command(
    "encipher", "encipher [TEXT...]   the stored form of a mail account text (one a line on stdin without TEXT)",
    runEncipher);

} // namespace
