/*
 * Composes the RENAME, DROP and DELETE texts for catalog objects; nothing here talks to the
 * database. renameStatement takes bare names and quotes them itself, while dropStatement and
 * deleteAllRowsStatement insert names that the caller has already quoted. Mixing the two up gives
 * doubled or missing quotes.
 */
#include "controls/catalogview/catalogstatements.h"

#include "controls/catalogview/nodekeys.h"
#include "controls/catalogview/strings.h"
#include "util/functions.h"

namespace TessaryCV::CatalogStatements {

using TessaryMan::CvItemType;
using TessaryUtil::Functions;

QString qualifiedName(const QString& owner, const QString& name)
{
    return Functions::quoteIdentifier(owner) + QLatin1Char('.') + Functions::quoteIdentifier(name);
}

QString renameStatement(CvItemType itemType, const QString& owner, const QString& oldName, const QString& newName,
                        bool publicSynonym)
{
    const QString to = QStringLiteral(" TO ") + Functions::quoteIdentifier(newName);
    switch (itemType) {
    case TessaryMan::cmTable:
    case TessaryMan::cmView:
        // No blank follows the type word: the opening quote of the name ends it. The new name
        // carries no owner, since a rename leaves the object with the one it has.
        return QStringLiteral("RENAME ") + NodeKeys::getItemTypeAsString(itemType) + qualifiedName(owner, oldName) + to;
    case TessaryMan::cmSynonym:
        // A private synonym goes with its owner: the caller's own synonym of that name is another one.
        return QStringLiteral("RENAME ") + (publicSynonym ? loadString(PublicText) + QLatin1Char(' ') : QString()) +
               NodeKeys::getItemTypeAsString(itemType) +
               (publicSynonym ? Functions::quoteIdentifier(oldName) : qualifiedName(owner, oldName)) + to;
    case TessaryMan::cmUser:
    case TessaryMan::cmUserGroup:
        return QStringLiteral("RENAME ") + NodeKeys::getItemTypeAsString(itemType) + QLatin1Char(' ') +
               Functions::quoteIdentifier(oldName) + to;
    default:
        return QString();
    }
}

QString dropStatement(const QString& name, CvItemType itemType, const QString& property)
{
    const QString word = NodeKeys::getItemTypeAsString(itemType);
    // The property stands before the type word for a public synonym, but behind the name for an
    // index or trigger: index "O"."I" with property "O"."T" ends in "O"."I" ON "O"."T".
    QString statement = itemType == TessaryMan::cmSynonym && !property.isEmpty()
                            ? QStringLiteral("DROP ") + property + QLatin1Char(' ') + word
                            : QStringLiteral("DROP ") + word;
    statement += QLatin1Char(' ') + name;
    if (itemType == TessaryMan::cmIndex)
        statement += QStringLiteral(" ON ") + property;
    else if (itemType == TessaryMan::cmTrigger)
        statement += QStringLiteral(" OF ") + property;
    return statement;
}

QString deleteAllRowsStatement(const QString& name)
{
    return QStringLiteral("DELETE ") + name;
}

}  // namespace TessaryCV::CatalogStatements
