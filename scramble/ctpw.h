#pragma once

#include <QString>

namespace TessaryCt {

// Scrambles a password of at most 18 characters into a text of 48
// hexadecimal characters and back, for the recent sessions list. Two variants
// give the same text and read each other's; they differ in how a failed
// unscrambling ends. No operation raises an error to its caller.
class CTPW {
public:
    // The reason a password cannot be stored scrambled, or an empty text when
    // it can: only passwords that come back exactly are scrambled (at most 18
    // characters, no leading or trailing blanks, Latin-1 characters only).
    static QString refusalReason(const QString& password);

    // Scrambles the password in `strCt` in place. A password that would not
    // come back exactly is refused: `strCt` becomes empty (store nothing),
    // `refusal` gets the reason, and the result is false.
    bool tessaryCt(QString& strCt, QString* refusal = nullptr) const;
    // Unscrambles `strDeCt` in place. A text that gives no valid characters
    // becomes the empty password (false); so does one whose reading fails (reported).
    bool tessaryDeCt(QString& strDeCt) const;

    // As tessaryCt.
    bool tessaryCt2(QString& strCt, QString* refusal = nullptr) const;
    // As tessaryDeCt, but every failure is reported and leaves `strDeCt` unchanged (false).
    bool tessaryDeCt2(QString& strDeCt) const;
};

}  // namespace TessaryCt
