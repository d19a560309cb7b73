#include "management/session/storedfilecontent.h"

#include "management/session/numbers.h"
#include "management/session/reporter.h"

#include "util/functions.h"
#include "util/prompt.h"

namespace TessaryMan {

namespace {

constexpr QChar recordSeparator(30);
// DLE: no separator level of the format uses it and nobody types it, so old
// texts practically never hold it. Code 31 would not do: it is the inner
// separator that the controls' own data keeps in the parts.
constexpr QChar escapeCharacter(16);
constexpr QLatin1Char escapedSeparator('R');
constexpr QLatin1Char escapedEscape('D');

QString escaped(const QString& data)
{
    if (!data.contains(recordSeparator) && !data.contains(escapeCharacter))
        return data;
    QString text;
    text.reserve(data.size() + 8);
    for (const QChar c : data) {
        if (c == recordSeparator) {
            text += escapeCharacter;
            text += escapedSeparator;
        } else if (c == escapeCharacter) {
            text += escapeCharacter;
            text += escapedEscape;
        } else {
            text += c;
        }
    }
    return text;
}

// Inverse of escaped(); a DLE not followed by "R" or "D" is kept as it is.
QString unescaped(const QString& text)
{
    if (!text.contains(escapeCharacter))
        return text;
    QString data;
    data.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == escapeCharacter && i + 1 < text.size()) {
            if (text[i + 1] == escapedSeparator) {
                data += recordSeparator;
                ++i;
                continue;
            }
            if (text[i + 1] == escapedEscape) {
                data += escapeCharacter;
                ++i;
                continue;
            }
        }
        data += text[i];
    }
    return data;
}

}  // namespace

QString StoredFileContent::getObjectToBuffer() const
{
    return guarded("StoredFileContent", "getObjectToBuffer", [&] {
        const QString separator = TessaryUtil::Functions::getTokenSeperator(TessaryUtil::kxlSaveObjectLevel1);
        QString text;
        const auto number = [&](std::int32_t value) { text += QString::number(value) + separator; };
        const auto part = [&](const QString& data) { text += escaped(data) + separator; };
        number(storedIcon_);
        number(fileType_);
        part(sqlData_);
        part(tableData_);
        part(joinData_);
        part(viewData_);
        part(linkData_);
        number(autoCommit_);
        number(sqlMode_);
        number(isoLevel_);
        number(version_);
        return text;
    }, QString());
}

bool StoredFileContent::setObjectFromBuffer(QString& sData)
{
    return guarded("StoredFileContent", "setObjectFromBuffer", [&] {
        const QString separator = TessaryUtil::Functions::getTokenSeperator(TessaryUtil::kxlSaveObjectLevel1);
        QString token;
        // Each numeric field must be present and read as a number; reading
        // stops at the first that does not.
        const auto number = [&](auto& field) {
            TessaryUtil::Functions::getNextToken(sData, token, separator);
            const auto value = Numbers::wholeNumber(token);
            if (!value)
                return false;
            field = static_cast<std::remove_reference_t<decltype(field)>>(*value);
            return true;
        };
        const auto part = [&](QString& field) {
            TessaryUtil::Functions::getNextToken(sData, token, separator);
            field = unescaped(token);
        };
        if (!number(storedIcon_) || !number(fileType_))
            return false;
        part(sqlData_);
        part(tableData_);
        part(joinData_);
        part(viewData_);
        part(linkData_);
        if (!number(autoCommit_) || !number(sqlMode_) || !number(isoLevel_) || !number(version_))
            return false;
        if (version_ > appVersion_) {
            TessaryUtil::messageBox(Messages::newerStoredObject + QStringLiteral(" (") + QString::number(version_) +
                                        QStringLiteral(") "),
                                    TessaryUtil::PromptButtons::Ok, TessaryUtil::PromptIcon::Critical);
            return false;
        }
        return true;
    }, false);
}

}  // namespace TessaryMan
