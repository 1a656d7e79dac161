// quorvel-cli userfile: issues the identity file "UserData.ini" of an external
// user, or checks one, with the same rules the program applies at start.
#include "clicommand.h"
#include "tuserdatafile.h"
#include "wholefile.h"

#include <QFile>
#include <cstdio>
#include <stdexcept>

namespace {

using namespace Quorvel;

int usage(const char *problem, const QString &detail = QString())
{
    std::fprintf(stderr, "quorvel-cli userfile: %s%s\n", problem, qUtf8Printable(detail));
    return 2;
}

// Prints the fields and the word valid and returns 0, or returns 1 for a missing file, a read
// error or a wrong digest.
int verify(const QString &path)
{
    if (!QFile::exists(path)) {
        std::fprintf(stderr, "quorvel-cli userfile: %s does not exist\n", qUtf8Printable(path));
        return 1;
    }
    Db::TUser user;
    QString error;
    // ReadFile() reports in two ways. A text in error ends the check before the fields are
    // printed; false with an empty error is taken as a wrong digest, and the fields are still
    // shown, so that the user can see whose data the file holds.
    const bool valid = Db::TUserDataFile::ReadFile(path, user, &error);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "quorvel-cli userfile: %s\n", qUtf8Printable(error));
        return 1;
    }
    std::printf("Name=%s\nFirstName=%s\nNameID=%s\neMail=%s\nPhone=%s\nGroup=%s\nGroupLong=%s\n",
                qUtf8Printable(user.Surname), qUtf8Printable(user.FirstName), qUtf8Printable(user.NameID),
                qUtf8Printable(user.EMail), qUtf8Printable(user.Phone), qUtf8Printable(user.Group),
                qUtf8Printable(user.GroupLong));
    if (!valid) {
        std::fprintf(stderr, "quorvel-cli userfile: %s is not valid (the digest does not match)\n", qUtf8Printable(path));
        return 1;
    }
    std::printf("valid\n");
    return 0;
}

// Gathers the seven values, checks them and composes the file; with --verify it hands over to
// verify() and ignores the other options. Wrong use or refused values give 2, a file that cannot
// be written gives 1.
int runUserfile(const QStringList &arguments)
{
    Db::TUser user;
    QString out;
    QString verifyPath;
    // Presence is recorded apart from the text, because --first-name and --group must be given but
    // may be empty.
    bool given[7] = {};
    const QStringList options{QStringLiteral("--name"),  QStringLiteral("--first-name"), QStringLiteral("--name-id"),
                              QStringLiteral("--email"), QStringLiteral("--phone"),      QStringLiteral("--group"),
                              QStringLiteral("--group-long")};
    // Runs in the same order as options, and given uses the same index: --name-id is at index 2,
    // and fields[2] is user.NameID. A change of order in one list must be made in the others and
    // in the index list of the check for empty values.
    QString *fields[] = {&user.Surname, &user.FirstName, &user.NameID, &user.EMail, &user.Phone, &user.Group, &user.GroupLong};
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        if (i + 1 >= arguments.size())
            return usage("missing value for ", arg);
        const QString value = arguments.at(++i);
        const qsizetype index = options.indexOf(arg);
        if (index >= 0) {
            *fields[index] = value;
            given[index] = true;
        } else if (arg == u"--out") {
            out = value;
        } else if (arg == u"--verify") {
            verifyPath = value;
        } else {
            return usage("unknown argument ", arg);
        }
    }
    if (!verifyPath.isEmpty())
        return verify(verifyPath);
    for (int k = 0; k < 7; ++k)
        if (!given[k])
            return usage("missing ", options.at(k));
    // The NameID is the sample-name prefix and the other values are printed on
    // every form: a file without them would only fail later.
    for (int k : {0, 2, 3, 4, 6})
        if (fields[k]->trimmed().isEmpty())
            return usage("empty value for ", options.at(k));
    // Counted without trimming, so spaces are part of the three: `AB1` passes and `AB12` is
    // refused.
    if (user.NameID.size() != 3)
        return usage("the NameID must have three characters: ", user.NameID);

    QByteArray bytes;
    try {
        bytes = Db::TUserDataFile::Compose(user);
    } catch (const std::invalid_argument &e) {
        return usage(e.what());
    }
    // Nothing but the file's bytes goes to standard output here, so that it can be redirected into
    // a file.
    if (out.isEmpty()) {
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
        return 0;
    }
    QString error;
    if (!Quorvel::WholeFile::Write(out, bytes, &error)) {
        std::fprintf(stderr, "quorvel-cli userfile: cannot write %s\n", qUtf8Printable(error));
        return 1;
    }
    return 0;
}

const Quorvel::Cli::CliCommand command(
    "userfile",
    "userfile --name S --first-name F --name-id ID --email E --phone P --group G --group-long L [--out FILE]\n"
    "    writes an external user's UserData.ini (standard output without --out)\n"
    "  userfile --verify FILE   exit code 0 when the file is valid, 1 otherwise",
    runUserfile);

} // namespace
