/*
 * Turns the choice to keep passwords into its settings text and back, and scrambles or restores
 * the passwords themselves. The flag decides only what storedPasswordText() gives out.
 * passwordFromStoredText() is static and does not look at it, so a text kept earlier can still be
 * read after storing is switched off.
 */
#include "management/session/passwordoptions.h"

#include "management/session/reporter.h"

#include "scramble/ctpw.h"
#include "util/functions.h"
#include "util/prompt.h"

namespace TessaryMan {

bool PasswordOptions::getPasswordOptionsFromDescription(QString description)
{
    return guarded("PasswordOptions", "getPasswordOptionsFromDescription", [&] {
        QString token;
        TessaryUtil::Functions::getNextToken(description, token,
                                             TessaryUtil::Functions::getTokenSeperator(TessaryUtil::kxlObjectLevel2));
        // The whole field is compared, so "10" or an empty field switches storing off.
        storePassword_ = token == QLatin1String("1");
        return true;
    }, false);
}

bool PasswordOptions::getDescriptionFromPasswordOptions(QString& description) const
{
    return guarded("PasswordOptions", "GetDescriptionFromPasswordOptions", [&] {
        description = TessaryUtil::Functions::makeBoolToNumericString(storePassword_) +
                      TessaryUtil::Functions::getTokenSeperator(TessaryUtil::kxlObjectLevel2);
        return true;
    }, false);
}

QString PasswordOptions::storedPasswordText(const QString& password) const
{
    return guarded("PasswordOptions", "storedPasswordText", [&] {
        if (!storePassword_ || password.isEmpty())
            return QString();
        // The scrambler changes the string it is given, so it works on a copy.
        QString text = password;
        QString refusal;
        if (!TessaryCt::CTPW().tessaryCt(text, &refusal)) {
            TessaryUtil::messageBox(refusal,
                                    TessaryUtil::PromptButtons::Ok, TessaryUtil::PromptIcon::Exclamation);
            // To the caller a refused password looks the same as one that is not to be stored;
            // only the message box tells them apart.
            return QString();
        }
        return text;
    }, QString());
}

QString PasswordOptions::passwordFromStoredText(const QString& text)
{
    return guarded("PasswordOptions", "passwordFromStoredText", [&] {
        QString password = text;
        if (text.isEmpty() || !TessaryCt::CTPW().tessaryDeCt(password))
            return QString();
        return password;
    }, QString());
}

}  // namespace TessaryMan
