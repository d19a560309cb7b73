/*
 * Builds the catalog query of each mode and turns the picked rows into columns, constraints or
 * foreign keys of a Plinthos table. The select lists and the field enums belong together: an enum
 * value is the position of its field in the row, so a change to one needs the same change to the
 * other. The import functions read rows by these positions, write through Plinthos handles and
 * keep nothing between calls.
 */
#include "controls/design/table/importdefinitions.h"

#include "platform/plinthos/plinthos.h"
#include "util/functions.h"

namespace TessaryCDCon::ImportDefinitions {

namespace {

// The fields of a row, by their place in the select lists.
enum ColumnField { cfOwner, cfTable, cfName, cfType, cfComment, cfLength, cfScale, cfCode, cfMode, cfDefault, cfNullable };
enum ConstraintField { kfOwner, kfTable, kfName, kfDefinition };
enum ForeignKeyField { ffOwner, ffTable, ffName, ffColumn, ffRefOwner, ffRefTable, ffRefColumn, ffRule, ffComment };

// A row shorter than its select list yields empty text for the missing fields instead of an access
// past the end.
QString field(const QStringList& row, int index)
{
    return index < row.size() ? row[index] : QString();
}

// With "?" as the null text, neither "" nor "?" counts as a value, so optional fields holding them
// are not stored.
bool present(const QString& value, const QString& nullText)
{
    return !value.isEmpty() && value != nullText;
}

// "VARCHAR" gives "Varchar", "LONG BYTE" "Long Byte".
QString properCase(const QString& text)
{
    QString result = text.toLower();
    bool wordStart = true;
    for (QChar& each : result) {
        if (wordStart && each.isLetter())
            each = each.toUpper();
        // Only white space starts a new word; a letter after a digit or a sign stays lower case.
        wordStart = each.isSpace();
    }
    return result;
}

// Six texts and three flags must all be blank; a column with nothing but a key mark, for example,
// is kept.
bool isEmptyColumn(std::int32_t column)
{
    return Plinthos::column_name(column).isEmpty() && Plinthos::column_dataType(column).isEmpty() &&
           Plinthos::column_dimension(column).isEmpty() && Plinthos::column_codeType(column).isEmpty() &&
           Plinthos::column_defaultValue(column).isEmpty() && Plinthos::column_comment(column).isEmpty() &&
           Plinthos::column_key(column) == 0 && Plinthos::column_notNull(column) == 0 &&
           Plinthos::column_unique(column) == 0;
}

}  // namespace

QString statement(const QString& mode, const QString& ownerWord, const QString& userGroup, bool temporaryTable)
{
    // The group ends up between single quotes in each query, so it is converted once here for
    // every mode, while the owner word is inserted as a column name.
    const QString group = TessaryUtil::Functions::convertStringForCharCol(userGroup, true);
    if (mode == QLatin1String("Columns")) {
        QString text = QStringLiteral("SELECT A.") + ownerWord + QStringLiteral(", A.tablename, A.columnname, A.datatype, ");
        text += temporaryTable ? QStringLiteral(" A.comment, A.len, A.dec, A.codetype,A.mode, A.default, A.nullable ")
                               : QStringLiteral(" A.comment, A.len, A.dec, A.codetype, A.mode, A.default, A.nullable ");
        text += QStringLiteral("FROM domain.columns A WHERE A.") + ownerWord + QStringLiteral(" = '") + group +
                QStringLiteral("' ");
        if (temporaryTable)
            text += QStringLiteral("AND A.datatype <> 'LONG' ");
        return text + QStringLiteral("ORDER BY A.tablename, A.columnname");
    }
    if (mode == QLatin1String("Constraints"))
        return QStringLiteral("SELECT A.") + ownerWord +
               QStringLiteral(", A.tablename, A.constraintname, A.definition FROM domain.constraints A WHERE A.") +
               ownerWord + QStringLiteral(" = '") + group + QStringLiteral("' ORDER BY A.tablename, A.constraintname");
    // The order by table and key name puts the rows of one key next to each other, which
    // importForeignKeys needs to gather them into one key.
    if (mode == QLatin1String("ForeignKeys"))
        return QStringLiteral("SELECT owner, tablename, fkeyname, columnname, refowner, reftablename, refcolumnname, "
                              "rule, comment FROM  foreignkeycolumns WHERE ") +
               ownerWord + QStringLiteral(" = '") + group + QStringLiteral("' ORDER BY tablename, fkeyname");
    return {};
}

void importColumns(std::int32_t table, const Rows& rows, const QString& nullText)
{
    // Counted before rows are added, so only the local counter advances the positions: with 2
    // existing keys, rows of mode KEY, other, KEY give key positions 3 and 4.
    const std::int32_t keys = Plinthos::table_keyCount(table);
    int imported = 0;
    // Runs from the end and stops at the first filled column, so blank columns between filled ones
    // stay. Removing the last one leaves the lower indexes valid.
    for (std::int32_t last = Plinthos::table_columnCount(table) - 1;
         last >= 0 && isEmptyColumn(Plinthos::table_column(table, last)); --last)
        Plinthos::table_removeColumn(table, last);
    for (const QStringList& row : rows) {
        const std::int32_t column = Plinthos::table_addColumn(table);
        Plinthos::column_setDataType(column, properCase(field(row, cfType)));
        if (present(field(row, cfComment), nullText))
            Plinthos::column_setComment(column, field(row, cfComment));
        if (present(field(row, cfCode), nullText))
            Plinthos::column_setCodeType(column, field(row, cfCode));
        // The comparisons below expect the spelling that properCase gives. A Varchar of length 30
        // gets the dimension "30", a Fixed with length 10 and scale 2 gets "10,2"; other types get
        // none.
        const QString type = Plinthos::column_dataType(column);
        if (type == QLatin1String("Char") || type == QLatin1String("Varchar") || type == QLatin1String("Float"))
            Plinthos::column_setDimension(column, field(row, cfLength));
        else if (type == QLatin1String("Fixed"))
            Plinthos::column_setDimension(column, field(row, cfLength) + u',' + field(row, cfScale));
        if (field(row, cfMode) == QLatin1String("KEY")) {
            Plinthos::column_setKey(column, 1);
            Plinthos::column_setKeyPos(column, keys + ++imported);
        }
        const QString defaultValue = field(row, cfDefault);
        // The cut takes the seven letters of DEFAULT and the character after them, so "DEFAULT
        // USER" becomes "USER"; a value without the word is stored as it is.
        if (present(defaultValue, nullText))
            Plinthos::column_setDefaultValue(column, defaultValue.startsWith(QLatin1String("DEFAULT"))
                                                         ? defaultValue.mid(8).trimmed()
                                                         : defaultValue);
        if (field(row, cfNullable).toUpper() == QLatin1String("NO"))
            Plinthos::column_setNotNull(column, 1);
    }
}

// The unnamed null text is not used; it keeps the signature the same as that of the other two
// importers.
void importConstraints(std::int32_t table, const Rows& rows, const QString&)
{
    for (const QStringList& row : rows) {
        const std::int32_t constraint = Plinthos::table_addConstraint(table);
        Plinthos::constraint_setName(constraint, QString());
        Plinthos::constraint_parseConditions(constraint, field(row, kfDefinition));
    }
}

// Each row adds one column pair and leaves the reference closed with a bracket. Rows A to X and B
// to Y of a key to S.T give columns "A" and reference "S.T (X)", then "A,B" and "S.T (X,Y)".
void importForeignKeys(std::int32_t table, const Rows& rows, const QString& nullText)
{
    QStringList previous;
    std::int32_t foreignKey = 0;
    for (const QStringList& row : rows) {
        // Same-named keys of two tables stay two keys.
        const QStringList owner = {field(row, ffOwner), field(row, ffTable), field(row, ffName)};
        // Only the row before is compared, so rows of one key must be adjacent; a handle of 0
        // means that no key has been started yet.
        if (owner != previous || foreignKey == 0) {
            foreignKey = Plinthos::table_addForeignKey(table);
            Plinthos::foreignkey_setName(foreignKey, QString());
            Plinthos::foreignkey_setReference(foreignKey,
                                              field(row, ffRefOwner) + u'.' + field(row, ffRefTable) + QStringLiteral(" ("));
            const QString rule = field(row, ffRule);
            // "DELETE CASCADE" is stored as "CASCADE": six letters and the blank go.
            Plinthos::foreignkey_setOnDelete(foreignKey, rule.left(6) == QLatin1String("DELETE") ? rule.mid(7) : rule);
            if (present(field(row, ffComment), nullText))
                Plinthos::foreignkey_setComment(foreignKey, field(row, ffComment));
            previous = owner;
        }
        QString columns = Plinthos::foreignkey_referencingColumns(foreignKey);
        QString reference = Plinthos::foreignkey_reference(foreignKey);
        // From the second pair on, the closing bracket is taken off and a comma put in its place,
        // before the next column closes the list again.
        if (!columns.isEmpty()) {
            columns += u',';
            reference = reference.chopped(1) + u',';
        }
        Plinthos::foreignkey_setReferencingColumns(foreignKey, columns + field(row, ffColumn));
        Plinthos::foreignkey_setReference(foreignKey, reference + field(row, ffRefColumn) + u')');
    }
}

}  // namespace TessaryCDCon::ImportDefinitions
