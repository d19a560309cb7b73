/*
 * Writes a stored object as one text and reads it back. Both directions go through the fields in
 * the same order, so a change to one must be made in the other. Data parts are escaped on the way
 * out and restored on the way in, while numbers are written plainly. storedIconOf() reads just the
 * first field, without loading an object.
 */
#include "management/session/storedfilecontent.h"

#include "management/session/fieldescape.h"
#include "management/session/numbers.h"
#include "management/session/reporter.h"

#include "util/functions.h"
#include "util/prompt.h"

namespace TessaryMan {

namespace {

// Escaping uses this constant, but the fields are joined with the separator from
// getTokenSeperator(). The two must be the same character, or a data part could split a field.
constexpr QChar recordSeparator(30);

}  // namespace

QString StoredFileContent::getObjectToBuffer() const
{
    return guarded("StoredFileContent", "getObjectToBuffer", [&] {
        const QString separator = TessaryUtil::Functions::getTokenSeperator(TessaryUtil::kxlSaveObjectLevel1);
        QString text;
        const auto number = [&](std::int32_t value) { text += QString::number(value) + separator; };
        // The last field is closed as well: with default settings the text ends in 1, 1, 2 and
        // 72200, each followed by the separator.
        const auto part = [&](const QString& data) { text += FieldEscape::escaped(data, recordSeparator) + separator; };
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

std::optional<CvItemType> StoredFileContent::storedIconOf(const QByteArray& head)
{
    return guarded("StoredFileContent", "storedIconOf", [&]() -> std::optional<CvItemType> {
        // Cutting at a byte count may split a later character, but not the first field: the
        // longest number, -2147483648, takes 11 bytes and its separator one more.
        const QString text = QString::fromUtf8(head.left(headerBytes));
        const qsizetype end = text.indexOf(recordSeparator);
        // Refuses both a missing separator (-1) and an empty first field (0).
        const auto value = end > 0 ? Numbers::wholeNumber(text.left(end)) : std::nullopt;
        if (!value)
            return std::nullopt;
        return static_cast<CvItemType>(*value);
    }, std::optional<CvItemType>());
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
            // `field` is a reference, so its plain type is needed for the cast, which serves enum
            // and integer members alike.
            field = static_cast<std::remove_reference_t<decltype(field)>>(*value);
            return true;
        };
        const auto part = [&](QString& field) {
            TessaryUtil::Functions::getNextToken(sData, token, separator);
            // Restored only after the split; done earlier, a separator inside the data would end
            // the field too soon.
            field = FieldEscape::unescaped(token, recordSeparator);
        };
        // The || runs the reads from left to right and stops at the first failure, which keeps
        // them in step with the text.
        if (!number(storedIcon_) || !number(fileType_))
            return false;
        part(sqlData_);
        part(tableData_);
        part(joinData_);
        part(viewData_);
        part(linkData_);
        if (!number(autoCommit_) || !number(sqlMode_) || !number(isoLevel_) || !number(version_))
            return false;
        // By now the members already hold the newer content, so a caller must go by the result.
        // With the default limit of 72200, version 72300 is refused while 72200 and lower are
        // accepted.
        if (version_ > appVersion_) {
            TessaryUtil::messageBox(Messages::newerStoredObject + QStringLiteral(" (") + QString::number(version_) +
                                        QStringLiteral(") "),
                                    TessaryUtil::PromptButtons::Ok, TessaryUtil::PromptIcon::Critical);
            return false;
        }
        return true;
    }, false);
}

QString storedObjectCaption(const QString& fileName)
{
    // Only one leading slash is removed; a name without one, or an empty name, comes back as it
    // is.
    return fileName.startsWith(QLatin1Char('/')) ? fileName.mid(1) : fileName;
}

}  // namespace TessaryMan
