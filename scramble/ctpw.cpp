/*
 * Scrambles and unscrambles passwords in place, in two variants built on Crypt. Scrambling first
 * goes through refuse(), because passwordBuffer() trims blanks and cuts long text, so such a
 * password would come back changed. Crypt reports its own failures with the source "TessaryCt";
 * the handlers here catch what is thrown outside its traps and report it as "TessaryCrypt".
 */
#include "scramble/ctpw.h"

#include "scramble/crypt.h"
#include "scramble/errorreporter.h"
#include "util/functions.h"

#include <exception>

namespace TessaryCt {

namespace {

const QString source = QStringLiteral("TessaryCrypt");
const QString scrambleName = QStringLiteral("TessaryCt");
const QString unscrambleName = QStringLiteral("TessaryDeCt");

void reportFailure(const QString& procedure, const std::exception& e)
{
    reportUnexpectedError(source, procedure, QString::fromLatin1(e.what()));
}

// `refusal` may be null, and it is left untouched when the password is accepted.
bool refuse(QString& strCt, QString* refusal)
{
    const QString reason = CTPW::refusalReason(strCt);
    if (reason.isEmpty())
        return false;
    strCt.clear();
    if (refusal)
        *refusal = reason;
    return true;
}

}  // namespace

// The empty password is accepted, and so is one of exactly 18 characters.
QString CTPW::refusalReason(const QString& password)
{
    if (password.size() > passwordBufferLength)
        return QStringLiteral("The password is longer than %1 characters; it is not stored.").arg(passwordBufferLength);
    if (password.startsWith(QLatin1Char(' ')) || password.endsWith(QLatin1Char(' ')))
        return QStringLiteral("The password begins or ends with a blank; it is not stored.");
    for (const QChar c : password)
        if (c.unicode() > 0xFF)
            return QStringLiteral("The password has a character outside the Latin-1 character set; it is not stored.");
    return {};
}

bool CTPW::tessaryCt(QString& strCt, QString* refusal) const
{
    try {
        if (refuse(strCt, refusal))
            return false;
        Block block{};
        const bool scrambled = Crypt::CryptPW(Crypt::passwordBuffer(strCt), block);
        // If CryptPW() fails, `block` still holds six zeros, so the text written here is one that
        // unscrambles to the empty password.
        strCt = Crypt::CryptToString(block);
        return scrambled;
    } catch (const std::exception& e) {
        reportFailure(scrambleName, e);
        return false;
    }
}

bool CTPW::tessaryDeCt(QString& strDeCt) const
{
    try {
        QString buffer;
        const bool done = Crypt::DeCryptPW(Crypt::StringToCrypt(strDeCt), buffer) == Crypt::DeCryptResult::Done;
        // An invalid code ends here without a report, while for Failed DeCryptPW() has already
        // made one.
        strDeCt = done ? TessaryUtil::Functions::trimBlanks(buffer) : QString();
        return done;
    } catch (const std::exception& e) {
        reportFailure(unscrambleName, e);
        return false;
    }
}

bool CTPW::tessaryCt2(QString& strCt, QString* refusal) const
{
    try {
        if (refuse(strCt, refusal))
            return false;
        strCt = Crypt::CryptPW2(strCt);
        // Success gives 48 characters even for the empty password, so an empty text can only mean
        // failure.
        return !strCt.isEmpty();
    } catch (const std::exception& e) {
        reportFailure(scrambleName, e);
        return false;
    }
}

bool CTPW::tessaryDeCt2(QString& strDeCt) const
{
    try {
        return Crypt::DeCryptPW2(strDeCt);
    } catch (const std::exception& e) {
        reportFailure(unscrambleName, e);
        return false;
    }
}

}  // namespace TessaryCt
