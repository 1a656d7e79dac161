// quorvel-cli encipher: the stored form of the mail account parameters
// "SendMail_MS_Login" and "SendMail_MS_Pass", enciphered with the key of the
// site configuration ([Mail] CipherKey).
#include "clicommand.h"
#include "tcaesarcipher.h"
#include "tmailsettings.h"

#include <QTextStream>
#include <cstdio>

namespace {

int runEncipher(const QStringList &arguments)
{
    QStringList texts;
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
        QTextStream in(stdin);
        QString line;
        while (in.readLineInto(&line)) {
            if (line.endsWith(u'\r'))
                line.chop(1);
            texts << line;
        }
    }
    try {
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
