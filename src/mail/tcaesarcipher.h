#pragma once

#include <QString>

namespace Quorvel::Mail {

// The cipher of the stored mail account ("SendMail_MS_Login",
// "SendMail_MS_Pass"). A Caesar shift per character whose size is taken from
// the 16-character key in turn: the n-th character of a text moves forward by
// 1 + the key character's place in "0123456789abcdefghijklmnopqrstuvwxyz"
// (key character n mod 16), within the 95 printable ASCII characters
// (space to "~"). Every other character stays as it is, so enciphered text of
// an ASCII account is printable ASCII and every text comes back unchanged.
//
// It keeps the account out of plain sight in the database; it is no
// protection against anyone who holds the key.
class TCaesarCipher
{
public:
    // Throws MailConfigError unless `key` is 16 lower-case letters or digits.
    explicit TCaesarCipher(const QString &key);

    // The key of the site configuration ([Mail] CipherKey).
    static TCaesarCipher FromSiteConfig();
    static bool ValidKey(const QString &key);

    QString Encipher(const QString &plain) const;
    QString Decipher(const QString &enciphered) const;

private:
    QString Shifted(const QString &text, int direction) const;

    QString key_;
};

} // namespace Quorvel::Mail
