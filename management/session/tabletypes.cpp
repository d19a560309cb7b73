/*
 * Turns six on/off switches into two text forms: the SQL condition that picks catalog rows by
 * TYPE, and the 1/0 list kept in the settings. The list is read and written in the same order,
 * system, table, view, synonym, snapshot, result, and position alone ties a field to its switch.
 * UserProfile uses the list form when it loads and saves; the condition is built afresh from the
 * switches at each call.
 */
#include "management/session/tabletypes.h"

#include "management/session/reporter.h"

#include "util/functions.h"

#include <QStringList>

#include <array>
#include <utility>

namespace TessaryMan {

QString TableTypes::tableTypeWhereString() const
{
    return guarded("TableTypes", "P_Get tableTypeWhereString", [&] {
        const std::array<std::pair<bool, const char*>, 6> types = {{{system_, "SYSTEM"},
                                                                    {table_, "TABLE"},
                                                                    {view_, "VIEW"},
                                                                    {synonym_, "SYNONYM"},
                                                                    {snapshot_, "SNAPSHOT"},
                                                                    {result_, "RESULT"}}};
        QStringList conditions;
        for (const auto& [on, type] : types) {
            if (on)
                conditions << QStringLiteral("TYPE = '%1'").arg(QLatin1String(type));
        }
        // With all six on, one pattern replaces the list. The default switches leave only result
        // off, which gives " (TYPE = 'SYSTEM' OR ... OR TYPE = 'SNAPSHOT')".
        if (conditions.size() == int(types.size()))
            return QStringLiteral(" TYPE LIKE '%'");
        // With no switch on the text must still be a complete condition, because it follows a
        // WHERE or AND.
        if (conditions.isEmpty())
            return QStringLiteral(" TYPE = ''");
        return QStringLiteral(" (") + conditions.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    }, QString());
}

bool TableTypes::GetTableTypesFromDescription(QString description)
{
    return guarded("TableTypes", "GetTableTypesFromDescription", [&] {
        const QString separator = TessaryUtil::Functions::getTokenSeperator(TessaryUtil::kxlObjectLevel2);
        QString token;
        // getNextToken takes fields off the by-value copy, so the caller's text stays whole. This
        // order must match GetDescriptionFromTableTypes.
        for (bool* flag : {&system_, &table_, &view_, &synonym_, &snapshot_, &result_}) {
            TessaryUtil::Functions::getNextToken(description, token, separator);
            if (token == QLatin1String("0"))
                *flag = false;
            else if (token == QLatin1String("1"))
                *flag = true;
        }
        return true;
    }, false);
}

bool TableTypes::GetDescriptionFromTableTypes(QString& description) const
{
    return guarded("TableTypes", "GetDescriptionFromTableTypes", [&] {
        const QString separator = TessaryUtil::Functions::getTokenSeperator(TessaryUtil::kxlObjectLevel2);
        description.clear();
        for (const bool flag : {system_, table_, view_, synonym_, snapshot_, result_})
            description += TessaryUtil::Functions::makeBoolToNumericString(flag) + separator;
        return true;
    }, false);
}

}  // namespace TessaryMan
