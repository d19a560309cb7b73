/*
 * Turns a table definition into compact JSON text and back. Writing builds one object per column,
 * constraint and foreign key, puts them in arrays beside the table's own fields and serialises the
 * whole. Reading takes the version first, then the table's fields, then the columns, then
 * constraints and foreign keys, pulling the values through a Reader that remembers failure instead
 * of stopping. All three kinds of member share one set of identities, bounded by the table's last
 * identity. Nothing partial is returned: one bad value gives nullopt for the whole text.
 */
#include "platform/plinthos/description.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <limits>
#include <set>

namespace Plinthos {

namespace {

// The keys written here are the ones parseDescription asks for, so a key renamed on one side alone
// makes every described column unreadable. A key added on both sides is also required by the
// Reader, which then refuses texts written before it.
QJsonObject columnObject(const Column& column)
{
    return QJsonObject{
        {"id", column.identity},        {"alter", column.alterType},      {"name", column.name},
        {"type", column.dataType},      {"dim", column.dimension},        {"code", column.codeType},
        {"default", column.defaultValue}, {"comment", column.comment},    {"key", column.key},
        {"keyPos", column.keyPos},      {"notNull", column.notNull},      {"unique", column.unique},
    };
}

// Conditions carry no identity of their own; their place in the array is what keeps their order,
// and each holds the logical operator stored with it.
QJsonObject constraintObject(const Constraint& constraint)
{
    QJsonArray conditions;
    for (const auto& condition : constraint.conditions) {
        conditions.append(QJsonObject{
            {"alter", condition->alterType},     {"column", condition->column},
            {"predicate", condition->predicate}, {"expression", condition->expression},
            {"log", condition->logOperator},     {"not", condition->notOperator},
            {"noExpression", condition->noExpression},
        });
    }
    return QJsonObject{
        {"id", constraint.identity}, {"alter", constraint.alterType},
        {"name", constraint.name},   {"conditions", conditions},
    };
}

// The columns, the reference and the rule go out as the raw text of their cells, not as parsed
// names, so a half-filled foreign key also survives the round trip.
QJsonObject foreignKeyObject(const ForeignKey& foreignKey)
{
    return QJsonObject{
        {"id", foreignKey.identity},     {"alter", foreignKey.alterType},
        {"name", foreignKey.name},       {"columns", foreignKey.referencingColumns},
        {"reference", foreignKey.reference}, {"onDelete", foreignKey.onDelete},
        {"comment", foreignKey.comment},
    };
}

// Reads typed fields; the first missing or mistyped one spoils it.
class Reader {
public:
    // Only a reference is kept, so the object must outlive the Reader. That is why callers hold
    // the result of toObject() in a named local rather than passing the temporary.
    explicit Reader(const QJsonObject& object) : object_(object) {}
    // Failure is sticky: once a field has failed, later good ones don't clear it. Callers can
    // therefore read a run of fields and ask once at the end, but must ask before using the
    // values.
    bool ok() const { return ok_; }

    // A missing key gives an undefined value, which is not a string, so it fails like a mistyped
    // one and an empty string comes back. An empty string that is present is accepted.
    QString text(const char* key)
    {
        const QJsonValue value = object_.value(QLatin1String(key));
        ok_ = ok_ && value.isString();
        return value.toString();
    }
    bool flag(const char* key)
    {
        const QJsonValue value = object_.value(QLatin1String(key));
        ok_ = ok_ && value.isBool();
        return value.toBool();
    }
    // JSON numbers arrive as doubles, so a value must be whole and within 32 bits: 7 is read as 7,
    // while 2.5, 3000000000 and "7" each give 0 and spoil the Reader.
    std::int32_t number(const char* key)
    {
        const QJsonValue value = object_.value(QLatin1String(key));
        const double n = value.toDouble();
        const bool integral = value.isDouble() && std::trunc(n) == n
                              && n >= double(std::numeric_limits<std::int32_t>::min())
                              && n <= double(std::numeric_limits<std::int32_t>::max());
        ok_ = ok_ && integral;
        // The range is tested before the cast because converting an out-of-range double to an
        // integer is undefined behaviour.
        return integral ? std::int32_t(n) : 0;
    }

private:
    const QJsonObject& object_;
    bool ok_ = true;
};

std::shared_ptr<Condition> parseCondition(const QJsonValue& value)
{
    // A value that is not an object becomes an empty one here, so the reads below still run and
    // merely fail; the result is then refused at the end.
    const QJsonObject fields = value.toObject();
    Reader field(fields);
    auto condition = std::make_shared<Condition>();
    condition->alterType = field.number("alter");
    condition->column = field.text("column");
    condition->predicate = field.text("predicate");
    condition->expression = field.text("expression");
    condition->logOperator = field.text("log");
    condition->notOperator = field.flag("not");
    condition->noExpression = field.flag("noExpression");
    return value.isObject() && field.ok() ? condition : nullptr;
}

// Checks the shape of the constraint and its conditions only. Whether the identity is in range and
// unused is left to parseMembers, which knows the table.
std::shared_ptr<Constraint> parseConstraint(const QJsonValue& value)
{
    const QJsonObject fields = value.toObject();
    Reader field(fields);
    auto constraint = std::make_shared<Constraint>();
    constraint->identity = field.number("id");
    constraint->alterType = field.number("alter");
    constraint->name = field.text("name");
    const QJsonValue conditions = fields.value(QLatin1String("conditions"));
    // Unlike the list of constraints itself, the conditions array must be present, though it may
    // be empty.
    if (!value.isObject() || !field.ok() || !conditions.isArray())
        return nullptr;
    for (const QJsonValue& item : conditions.toArray()) {
        // One unreadable condition drops the whole constraint, since leaving it out would change
        // what the check lets in.
        std::shared_ptr<Condition> condition = parseCondition(item);
        if (!condition)
            return nullptr;
        constraint->conditions.push_back(std::move(condition));
    }
    return constraint;
}

std::shared_ptr<ForeignKey> parseForeignKey(const QJsonValue& value)
{
    const QJsonObject fields = value.toObject();
    Reader field(fields);
    auto foreignKey = std::make_shared<ForeignKey>();
    foreignKey->identity = field.number("id");
    foreignKey->alterType = field.number("alter");
    foreignKey->name = field.text("name");
    foreignKey->referencingColumns = field.text("columns");
    foreignKey->reference = field.text("reference");
    foreignKey->onDelete = field.text("onDelete");
    foreignKey->comment = field.text("comment");
    return value.isObject() && field.ok() ? foreignKey : nullptr;
}

// The members of one array of the text, each with an identity of its own
// below the next one handed out; false for a spoilt one. A text written
// before the kind was kept has none.
template <typename Member, typename Parse>
bool parseMembers(const QJsonObject& object, const char* key, const Table& table, std::set<std::int32_t>& identities,
                  std::vector<std::shared_ptr<Member>>& members, Parse parse)
{
    const QJsonValue array = object.value(QLatin1String(key));
    // An absent key is undefined and passes, then reads as an empty array below. An explicit null
    // is not undefined, so it is refused.
    if (!array.isUndefined() && !array.isArray())
        return false;
    for (const QJsonValue& value : array.toArray()) {
        std::shared_ptr<Member> member = parse(value);
        // The null test must come first, as the rest dereferences the member, and the insert last,
        // as it records the identity. With a last identity of 5, identities 1 to 5 pass once each;
        // 0, 6 or a second 3 fail. Members already appended stay in the vector on failure, so the
        // caller has to discard the table.
        if (!member || member->identity < 1 || member->identity > table.lastIdentity
            || !identities.insert(member->identity).second)
            return false;
        members.push_back(std::move(member));
    }
    return true;
}

}  // namespace

// Every pointer in the three member lists is dereferenced, so none may be null. The table is
// written as it stands, without checking the identities that parseDescription insists on.
QString describe(const Table& table)
{
    QJsonArray columns;
    for (const auto& column : table.columns)
        columns.append(columnObject(*column));
    QJsonArray constraints;
    for (const auto& constraint : table.constraints)
        constraints.append(constraintObject(*constraint));
    QJsonArray foreignKeys;
    for (const auto& foreignKey : table.foreignKeys)
        foreignKeys.append(foreignKeyObject(*foreignKey));
    const QJsonObject object{
        {"version", descriptionVersion},
        {"mode", table.mode},
        {"name", table.name},
        {"owner", table.owner},
        {"basedOn", table.basedOn},
        {"createAs", table.createAs},
        {"comment", table.comment},
        {"duplicates", table.duplicates},
        {"sampleUnit", table.sampleUnit},
        {"sampleValue", table.sampleValue},
        {"caseSensitive", table.caseSensitive},
        {"temporary", table.temporary},
        {"ignoreRollback", table.ignoreRollback},
        {"lastIdentity", table.lastIdentity},
        {"columns", columns},
        {"constraints", constraints},
        {"foreignKeys", foreignKeys},
    };
    // The JSON bytes are UTF-8, which parseDescription mirrors with toUtf8(), so names outside
    // ASCII come back unchanged.
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

std::optional<Table> parseDescription(const QString& text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    Reader reader(object);
    const std::int32_t version = reader.number("version");
    // The version is settled before any other field is looked at, so a text from a newer format is
    // refused rather than read in part. A missing version reads as 0 with the Reader spoilt.
    if (!reader.ok() || version < 1 || version > descriptionVersion)
        return std::nullopt;

    Table table;
    table.mode = reader.number("mode");
    table.name = reader.text("name");
    table.owner = reader.text("owner");
    table.basedOn = reader.text("basedOn");
    table.createAs = reader.text("createAs");
    table.comment = reader.text("comment");
    table.duplicates = reader.text("duplicates");
    table.sampleUnit = reader.text("sampleUnit");
    table.sampleValue = reader.number("sampleValue");
    table.caseSensitive = reader.flag("caseSensitive");
    table.temporary = reader.flag("temporary");
    table.ignoreRollback = reader.flag("ignoreRollback");
    // This has to be read before the members, because it is the upper bound for their identities.
    table.lastIdentity = reader.number("lastIdentity");
    const QJsonValue columns = object.value(QLatin1String("columns"));
    // Columns are required, as an array that may be empty, whereas constraints and foreign keys
    // may be absent altogether.
    if (!reader.ok() || !columns.isArray())
        return std::nullopt;

    // Filled by the columns first and then passed on to both parseMembers calls, so a constraint
    // with the identity of a column is refused too.
    std::set<std::int32_t> identities;
    for (const QJsonValue& value : columns.toArray()) {
        if (!value.isObject())
            return std::nullopt;
        const QJsonObject fields = value.toObject();
        Reader field(fields);
        auto column = std::make_shared<Column>();
        column->identity = field.number("id");
        column->alterType = field.number("alter");
        column->name = field.text("name");
        column->dataType = field.text("type");
        column->dimension = field.text("dim");
        column->codeType = field.text("code");
        column->defaultValue = field.text("default");
        column->comment = field.text("comment");
        column->key = field.flag("key");
        column->keyPos = field.number("keyPos");
        column->notNull = field.flag("notNull");
        column->unique = field.flag("unique");
        // Identities are unique and below the next one handed out.
        if (!field.ok() || column->identity < 1 || column->identity > table.lastIdentity
            || !identities.insert(column->identity).second)
            return std::nullopt;
        table.columns.push_back(std::move(column));
    }
    // The members go straight into the table's own lists; after a failure the half-filled local
    // table is simply dropped.
    if (!parseMembers(object, "constraints", table, identities, table.constraints, parseConstraint)
        || !parseMembers(object, "foreignKeys", table, identities, table.foreignKeys, parseForeignKey))
        return std::nullopt;
    return table;
}

}  // namespace Plinthos
