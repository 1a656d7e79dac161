// libFuzzer target: the institute's site configuration "site.ini".
#include "fuzzinput.h"
#include "siteconfig.h"

#include <string_view>

using namespace Quorvel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The reader takes a path, so the input goes to disk first; each run overwrites the same file.
    const QString path = Fuzz::WriteFile(QStringLiteral("site.ini"), Fuzz::Bytes(data, size));
    try {
        const SiteConfig config = SiteConfig::FromFile(path);
        config.Value(QStringLiteral("Database"), QStringLiteral("Server"));
        config.IntValue(QStringLiteral("Mail"), QStringLiteral("Port"), 25);
        config.Contains(QStringLiteral("Update"), QStringLiteral("Share"));
    } catch (const SiteConfigError &error) {
        // Only SiteConfigError counts as a refusal; an exception of another type leaves the target
        // and stops the run. The text must hold " line " with both blanks.
        Fuzz::Check(std::string_view(error.what()).find(" line ") != std::string_view::npos,
                    "a malformed site configuration names the line");
    }
    return 0;
}
