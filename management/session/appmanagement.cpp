/*
 * Converts the window defaults to and from one settings text. Both methods walk the same eight
 * fields in the same fixed order, so a change to one must be matched in the other. Each does its
 * work inside guarded(), with false as the result on failure.
 */
#include "management/session/appmanagement.h"

#include "management/session/numbers.h"
#include "management/session/reporter.h"

#include "util/functions.h"

namespace TessaryMan {

namespace {

std::int32_t convertedNumber(const QString& token)
{
    const auto value = Numbers::wholeNumber(token);
    // Text that gives no whole number becomes an exception, which stops the caller at this field.
    if (!value)
        throw TessaryUtil::RuntimeError(TessaryUtil::TypeMismatch, QStringLiteral("Type mismatch"));
    return *value;
}

}  // namespace

bool AppManagement::GetDescriptionFromTessaryObjects(QString& description) const
{
    return guarded("AppManagement", "GetDescriptionFromTessaryObjects", [&] {
        const QString separator = TessaryUtil::Functions::getTokenSeperator(TessaryUtil::kxlObjectLevel2);
        description.clear();
        // A new object gives 0, 0, 0, 12000, 3000, 0, 2, 1. The cast gives the braced list a
        // single element type.
        for (const std::int32_t value : {std::int32_t(lastType_), left_, top_, width_, height_, windowsState_,
                                         isoLevel_, sqlMode_})
            description += QString::number(value) + separator;
        return true;
    }, false);
}

bool AppManagement::GetTessaryObjectsFromDescription(QString& description)
{
    return guarded("AppManagement", "GetTessaryObjectsFromDescription", [&] {
        const QString separator = TessaryUtil::Functions::getTokenSeperator(TessaryUtil::kxlObjectLevel2);
        QString token;
        TessaryUtil::Functions::getNextToken(description, token, separator);
        const std::int32_t type = token.isEmpty() ? std::int32_t(AppUserProfile) : convertedNumber(token);
        lastType_ = (type >= AppStatement && type <= AppDrafts) ? AppFileType(type) : AppUserProfile;
        for (std::int32_t* field : {&left_, &top_, &width_, &height_, &windowsState_, &isoLevel_, &sqlMode_}) {
            TessaryUtil::Functions::getNextToken(description, token, separator);
            // Fields are stored as they are read, so a bad height leaves the new left, top and
            // width in place and the old values from height on.
            if (!token.isEmpty())
                *field = convertedNumber(token);
        }
        return true;
    }, false);
}

}  // namespace TessaryMan
