/*
 * Shifts printable characters forward or back by amounts read from a checked key; both directions
 * share Shifted and differ only in the sign.
 */
#include "tcaesarcipher.h"

#include "tmailsettings.h"

namespace Quorvel::Mail {

namespace {

constexpr int KeyLength = 16;
constexpr char16_t FirstPrintable = u' ';
constexpr char16_t LastPrintable = u'~';
constexpr int PrintableCount = LastPrintable - FirstPrintable + 1;
const QString KeyAlphabet = QStringLiteral("0123456789abcdefghijklmnopqrstuvwxyz");

} // namespace

TCaesarCipher::TCaesarCipher(const QString &key)
    : key_(key)
{
    // Keeps out keys that would make indexOf return -1 or key_.at run past the end in Shifted.
    if (!ValidKey(key))
        throw MailConfigError("The mail cipher key ([Mail] CipherKey in the site configuration) must be "
                              "16 lower-case letters or digits.");
}

TCaesarCipher TCaesarCipher::FromSiteConfig()
{
    return TCaesarCipher(TMailSettings::FromSiteConfig().CipherKey);
}

bool TCaesarCipher::ValidKey(const QString &key)
{
    if (key.size() != KeyLength)
        return false;
    for (const QChar c : key)
        if (!KeyAlphabet.contains(c))
            return false;
    return true;
}

QString TCaesarCipher::Encipher(const QString &plain) const
{
    return Shifted(plain, 1);
}

QString TCaesarCipher::Decipher(const QString &enciphered) const
{
    return Shifted(enciphered, -1);
}

QString TCaesarCipher::Shifted(const QString &text, int direction) const
{
    QString result = text;
    for (qsizetype i = 0; i < result.size(); ++i) {
        const char16_t c = result.at(i).unicode();
        // A skipped character still uses up its key position, so enciphering and deciphering stay
        // aligned.
        if (c < FirstPrintable || c > LastPrintable)
            continue;
        const int shift = 1 + static_cast<int>(KeyAlphabet.indexOf(key_.at(i % KeyLength)));
        // Adding PrintableCount keeps the left side of % from going negative when deciphering.
        // With key character "a" the shift is 11: "z" is place 90, (90 + 11 + 95) % 95 = 6, which
        // is "&"; back again, (6 - 11 + 95) % 95 = 90.
        const int place = (c - FirstPrintable + direction * shift + PrintableCount) % PrintableCount;
        result[i] = QChar(static_cast<char16_t>(FirstPrintable + place));
    }
    return result;
}

} // namespace Quorvel::Mail
