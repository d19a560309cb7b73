/*
 * Lets callers build, edit and compare table definitions through plain integer handles instead of
 * pointers. Each handle is looked up in one registry for the whole process, which owns the
 * definitions and refers weakly to their columns, constraints, conditions and foreign keys.
 * Setters ignore a stale handle and getters answer it with a default value. Edits of the content
 * raise the definition's dirty flag, while alter types, mode and connection leave it alone.
 * Reading the catalog, parsing descriptions and writing SQL are passed on to other functions,
 * whose results replace the content or go back to the caller.
 */
#include "platform/plinthos/plinthos.h"

#include "platform/plinthos/catalogreader.h"
#include "platform/plinthos/checksql.h"
#include "platform/plinthos/columnsql.h"
#include "platform/plinthos/conditionreader.h"
#include "platform/plinthos/ddlwriter.h"
#include "platform/plinthos/description.h"
#include "platform/plinthos/foreignkeysql.h"
#include "platform/plinthos/model.h"

#include <limits>
#include <memory>
#include <unordered_map>
#include <vector>

namespace Plinthos {

namespace {

// A definition behind a handle, with what is not its content.
struct Definition {
    Table content;
    bool dirty = false;
    bool ignoreIncomplete = false;
    // Stored as given and handed on; nothing here opens or frees them, so they must stay valid as
    // long as the definition uses them.
    SQLHDBC connection = SQL_NULL_HDBC;
    SQLHENV environment = SQL_NULL_HENV;
    std::vector<std::int32_t> memberHandles;  // handed out, to forget with the definition
};

// The kinds of member a handle can stand for; a handle of one kind given
// where another is expected counts as stale.
template <typename Member> struct MemberKind;
// The numbers must differ, because a handle keeps its member without a type and this number alone
// tells which cast is right. A type without a specialisation does not compile.
template <> struct MemberKind<Column> { static constexpr int value = 0; };
template <> struct MemberKind<Constraint> { static constexpr int value = 1; };
template <> struct MemberKind<Condition> { static constexpr int value = 2; };
template <> struct MemberKind<ForeignKey> { static constexpr int value = 3; };

// What a member handle stands for. The weak reference does not keep the member alive: once the
// definition drops it, lock() gives null and the handle is stale. The address is kept beside it
// because it is still needed to clear the lookup by address after the member is gone.
struct MemberHandle {
    std::int32_t table;
    int kind;
    std::weak_ptr<void> member;
    const void* address;  // its key among the handles by member
};

// Every handle ever handed out comes from one counter, so a freed handle is
// never given again while a caller may still hold it.
class Handles {
public:
    // The map owns the definition through a pointer, so a Definition* from table() stays valid
    // while other definitions are added, until remove() is called for it.
    std::int32_t add(std::unique_ptr<Definition> definition)
    {
        const std::int32_t handle = next();
        tables_.emplace(handle, std::move(definition));
        return handle;
    }
    void remove(std::int32_t table)
    {
        const auto found = tables_.find(table);
        if (found == tables_.end())
            return;
        // Must come before the erase, as the list of handles to forget lives in the definition
        // itself.
        forgetMembers(*found->second);
        tables_.erase(found);
    }
    Definition* table(std::int32_t handle)
    {
        const auto found = tables_.find(handle);
        return found == tables_.end() ? nullptr : found->second.get();
    }
    // The handle of a member of the table, handed out on first request.
    template <typename Member>
    std::int32_t handleOf(std::int32_t table, Definition& definition, const std::shared_ptr<Member>& member)
    {
        // Asking twice for one member gives the same handle. The address alone is no proof, since
        // it may outlive the member it belonged to; the entry counts when its weak reference still
        // locks to this very member. Otherwise a new handle is made and takes over the address.
        const auto known = byAddress_.find(member.get());
        if (known != byAddress_.end()) {
            const auto entry = members_.find(known->second);
            if (entry != members_.end() && entry->second.member.lock() == member)
                return known->second;
        }
        const std::int32_t handle = next();
        members_.emplace(handle, MemberHandle{table, MemberKind<Member>::value, member, member.get()});
        byAddress_[member.get()] = handle;
        // Without this entry forgetMembers would miss the handle, and it would stay registered
        // after the definition is deleted.
        definition.memberHandles.push_back(handle);
        return handle;
    }
    // A member with its definition, or {nullptr, nullptr} for a stale handle.
    template <typename Member>
    std::pair<Definition*, Member*> member(std::int32_t handle)
    {
        // The kind is compared before the cast below, so a constraint's handle given to a column
        // function ends here instead of being read as a Column.
        const auto found = members_.find(handle);
        if (found == members_.end() || found->second.kind != MemberKind<Member>::value)
            return {nullptr, nullptr};
        Definition* definition = table(found->second.table);
        const std::shared_ptr<void> member = found->second.member.lock();
        if (!definition || !member)
            return {nullptr, nullptr};
        // The lock ends with this return. The raw pointer lives on because the definition's own
        // list holds the member, so it must not be used after that member is removed or the
        // content replaced.
        return {definition, static_cast<Member*>(member.get())};
    }
    // The table handle a member belongs to, 0 for a stale handle.
    std::int32_t tableOf(std::int32_t handle) const
    {
        // Does not ask whether the member is still alive; the callers resolve the handle with
        // member() first.
        const auto found = members_.find(handle);
        return found == members_.end() ? 0 : found->second.table;
    }
    // Forgets the members of a definition whose members were replaced.
    void forgetMembers(Definition& definition)
    {
        for (const std::int32_t handle : definition.memberHandles) {
            const auto found = members_.find(handle);
            if (found == members_.end())
                continue;
            const auto address = byAddress_.find(found->second.address);
            // A newer handle may have taken over the address in handleOf; its entry must then
            // stay, so it is erased just when it still names this handle.
            if (address != byAddress_.end() && address->second == handle)
                byAddress_.erase(address);
            members_.erase(found);
        }
        definition.memberHandles.clear();
    }

private:
    // Gives the next free number, starting at 1, so 0 can mean "no handle". Tables and members
    // share the count, and a number still registered as either is skipped. After 2147483647 it
    // begins again at 1; resetting before the increment avoids a signed overflow.
    std::int32_t next()
    {
        if (last_ == std::numeric_limits<std::int32_t>::max())
            last_ = 0;
        do {
            ++last_;
        } while (tables_.count(last_) || members_.count(last_));
        return last_;
    }

    std::int32_t last_ = 0;
    std::unordered_map<std::int32_t, std::unique_ptr<Definition>> tables_;
    std::unordered_map<std::int32_t, MemberHandle> members_;
    // The way back from a member to its handle, used to give the same handle on each request.
    std::unordered_map<const void*, std::int32_t> byAddress_;
};

// Built on the first call and shared by all functions below, so a handle means the same thing to
// each of them.
Handles& handles()
{
    static Handles instance;
    return instance;
}

// A setter of the definition's content: the change counts only when the
// value differs.
template <typename Value>
void setContent(Definition& definition, Value& field, const Value& value)
{
    if (field == value)
        return;
    field = value;
    definition.dirty = true;
}

// Value is deduced from the field and from the value, so both must have exactly the same type.
// That is why the flag setters pass flag != 0, a bool, and not the std::uint8_t itself.
template <typename Value>
void setTable(std::int32_t table, Value Table::*field, const Value& value)
{
    if (Definition* definition = handles().table(table))
        setContent(*definition, definition->content.*field, value);
}

// A stale handle gives an empty text, 0 or false, which a caller cannot tell from a field that was
// never set.
template <typename Value>
Value getTable(std::int32_t table, Value Table::*field)
{
    const Definition* definition = handles().table(table);
    return definition ? definition->content.*field : Value{};
}

// Needs the definition as well as the member, because the dirty flag belongs to the definition.
template <typename Member, typename Value>
void setMember(std::int32_t handle, Value Member::*field, const Value& value)
{
    const auto [definition, target] = handles().member<Member>(handle);
    if (target)
        setContent(*definition, target->*field, value);
}

template <typename Member, typename Value>
Value getMember(std::int32_t handle, Value Member::*field)
{
    const Member* target = handles().member<Member>(handle).second;
    return target ? target->*field : Value{};
}

// Alter types are no content: setting one never makes a definition dirty.
template <typename Member>
void setAlterTypeOf(std::int32_t handle, std::int32_t alterType)
{
    if (Member* target = handles().member<Member>(handle).second)
        target->alterType = alterType;
}

std::uint8_t byte(bool flag)
{
    return flag ? 1 : 0;
}

// Puts other content in; the handles of the old members go stale.
void replaceContent(Definition& definition, Table content)
{
    // Compared before the move below takes the new content. Equal content leaves the flag as it
    // was, so earlier unsaved edits are still reported.
    if (!definition.content.sameContent(content))
        definition.dirty = true;
    // Done even when the content is equal, since the new members are other objects than the ones
    // the handles were given for.
    handles().forgetMembers(definition);
    definition.content = std::move(content);
}

template <typename Member>
bool validIndex(const std::vector<Member>& members, std::int32_t index)
{
    // For 3 members the valid indexes are 0 to 2; a negative one is refused before it could be
    // cast to a huge unsigned number.
    return index >= 0 && size_t(index) < members.size();
}

bool validIndex(const Definition& definition, std::int32_t index)
{
    return validIndex(definition.content.columns, index);
}

// Removes the member at index, later ones moving down; true when removed.
template <typename Member>
bool removeAt(std::vector<Member>& members, std::int32_t index)
{
    if (!validIndex(members, index))
        return false;
    // Dropping the pointer frees the member, so its handle goes stale by itself. Handles of the
    // later members stay good, although their indexes fall by one: after removing index 1 of 4,
    // the old index 2 is 1.
    members.erase(members.begin() + index);
    return true;
}

}  // namespace

// Starts clean, with mode 0 and no connection. The definition lives until the caller gives the
// handle to table_delete.
std::int32_t table_new()
{
    return handles().add(std::make_unique<Definition>());
}

// The handles of its members go with it; a handle that stands for no table is ignored.
void table_delete(std::int32_t table)
{
    handles().remove(table);
}

std::int32_t table_copy(std::int32_t table)
{
    const Definition* definition = handles().table(table);
    if (!definition)
        return 0;
    // Copied field by field to leave out memberHandles. Those stand for the source's members, and
    // deleting the copy would otherwise make the source's handles stale. Members of the copy get
    // handles of their own on request, but keep their identities, so a copy taken before editing
    // can serve as the old table in table_genAlterStatement.
    auto copy = std::make_unique<Definition>();
    copy->content = definition->content;
    copy->dirty = definition->dirty;
    copy->ignoreIncomplete = definition->ignoreIncomplete;
    copy->connection = definition->connection;
    copy->environment = definition->environment;
    return handles().add(std::move(copy));
}

// Drops the columns, constraints, foreign keys and query, but keeps name, owner, comment and the
// other options. lastIdentity stays too: if it was 5, the next member gets 6 and is not mistaken
// for a dropped one.
void table_reset(std::int32_t table)
{
    Definition* definition = handles().table(table);
    if (!definition)
        return;
    // Emptied in a copy, so that replaceContent can still compare it with the old content;
    // resetting a table that had none of these does not make it dirty.
    Table emptied = definition->content;
    emptied.columns.clear();
    emptied.constraints.clear();
    emptied.foreignKeys.clear();
    emptied.createAs.clear();
    replaceContent(*definition, std::move(emptied));
}

// Used later by table_readTableDefinition and table_genCreateStatement. It is no content, so the
// dirty flag stays as it is.
void table_setConnection(std::int32_t table, SQLHDBC hDbc, SQLHENV hEnv)
{
    if (Definition* definition = handles().table(table)) {
        definition->connection = hDbc;
        definition->environment = hEnv;
    }
}

std::int32_t table_mode(std::int32_t table)
{
    return getTable(table, &Table::mode);
}

// Written directly and not through setTable, so a change of mode does not make the definition
// dirty.
void table_setMode(std::int32_t table, std::int32_t mode)
{
    if (Definition* definition = handles().table(table))
        definition->content.mode = mode;
}

std::uint8_t table_isDirty(std::int32_t table)
{
    const Definition* definition = handles().table(table);
    return byte(definition && definition->dirty);
}

void table_resetDirty(std::int32_t table)
{
    if (Definition* definition = handles().table(table))
        definition->dirty = false;
}

// Marks the whole tree at once, conditions inside the constraints included, for example as read
// after loading. The dirty flag is not touched.
void table_setAlterType(std::int32_t table, std::int32_t alterType)
{
    if (Definition* definition = handles().table(table)) {
        for (const auto& column : definition->content.columns)
            column->alterType = alterType;
        for (const auto& constraint : definition->content.constraints) {
            constraint->alterType = alterType;
            for (const auto& condition : constraint->conditions)
                condition->alterType = alterType;
        }
        for (const auto& foreignKey : definition->content.foreignKeys)
            foreignKey->alterType = alterType;
    }
}

// Handed to createStatement and alterStatement when SQL is written; table_findIncompleteDefs
// reports incomplete rows whatever it says.
void table_setIgnoreIncomplete(std::int32_t table, std::uint8_t ignore)
{
    if (Definition* definition = handles().table(table))
        definition->ignoreIncomplete = ignore != 0;
}

// The plain properties from here on store texts exactly as given, without trimming or changing
// case, and setting the value already there does not make the definition dirty.
QString table_createAs(std::int32_t table) { return getTable(table, &Table::createAs); }
void table_setCreateAs(std::int32_t table, const QString& query) { setTable(table, &Table::createAs, query); }
QString table_name(std::int32_t table) { return getTable(table, &Table::name); }
void table_setName(std::int32_t table, const QString& name) { setTable(table, &Table::name, name); }
QString table_owner(std::int32_t table) { return getTable(table, &Table::owner); }
void table_setOwner(std::int32_t table, const QString& owner) { setTable(table, &Table::owner, owner); }
QString table_basedOn(std::int32_t table) { return getTable(table, &Table::basedOn); }
void table_setBasedOn(std::int32_t table, const QString& basedOn) { setTable(table, &Table::basedOn, basedOn); }
QString table_comment(std::int32_t table) { return getTable(table, &Table::comment); }
void table_setComment(std::int32_t table, const QString& comment) { setTable(table, &Table::comment, comment); }
QString table_duplicates(std::int32_t table) { return getTable(table, &Table::duplicates); }
void table_setDuplicates(std::int32_t table, const QString& duplicates)
{
    setTable(table, &Table::duplicates, duplicates);
}
QString table_sampleUnit(std::int32_t table) { return getTable(table, &Table::sampleUnit); }
void table_setSampleUnit(std::int32_t table, const QString& unit) { setTable(table, &Table::sampleUnit, unit); }
std::int32_t table_sampleValue(std::int32_t table) { return getTable(table, &Table::sampleValue); }
void table_setSampleValue(std::int32_t table, std::int32_t value) { setTable(table, &Table::sampleValue, value); }
// Flags cross this interface as bytes: any value but 0 is stored as true and reads back as 1.
std::uint8_t table_caseSensitive(std::int32_t table) { return byte(getTable(table, &Table::caseSensitive)); }
void table_setCaseSensitive(std::int32_t table, std::uint8_t flag) { setTable(table, &Table::caseSensitive, flag != 0); }
// Unless the table is case sensitive, "orders" comes back as "ORDERS". For a stale handle the name
// is returned unchanged.
QString table_writtenName(std::int32_t table, const QString& name)
{
    const Definition* definition = handles().table(table);
    return definition ? writtenName(definition->content, name) : name;
}
std::uint8_t table_temporary(std::int32_t table) { return byte(getTable(table, &Table::temporary)); }
void table_setTemporary(std::int32_t table, std::uint8_t flag) { setTable(table, &Table::temporary, flag != 0); }
std::uint8_t table_ignoreRollback(std::int32_t table) { return byte(getTable(table, &Table::ignoreRollback)); }
void table_setIgnoreRollback(std::int32_t table, std::uint8_t flag)
{
    setTable(table, &Table::ignoreRollback, flag != 0);
}

std::int32_t table_columnCount(std::int32_t table)
{
    const Definition* definition = handles().table(table);
    return definition ? std::int32_t(definition->content.columns.size()) : 0;
}

// The index counts from 0, and an index out of range gives 0. The handle belongs to the column and
// not to its position, so it still stands for the same column after table_twistColumns.
std::int32_t table_column(std::int32_t table, std::int32_t index)
{
    Definition* definition = handles().table(table);
    if (!definition || !validIndex(*definition, index))
        return 0;
    return handles().handleOf(table, *definition, definition->content.columns[size_t(index)]);
}

std::int32_t table_addColumn(std::int32_t table)
{
    Definition* definition = handles().table(table);
    if (!definition)
        return 0;
    // The column is then taken from back() because handleOf needs the shared pointer, while
    // addColumn returns a plain reference.
    definition->content.addColumn();
    definition->dirty = true;
    return handles().handleOf(table, *definition, definition->content.columns.back());
}

// Later columns move down by one, so a caller removing several by index should start with the
// highest. An index out of range changes nothing and leaves the dirty flag alone.
void table_removeColumn(std::int32_t table, std::int32_t index)
{
    Definition* definition = handles().table(table);
    if (definition && removeAt(definition->content.columns, index))
        definition->dirty = true;
}

// Swaps a column with the one after it. The last column has none: with 3 columns, index 2 does
// nothing. The index is checked before index + 1 is formed, so the largest integer cannot
// overflow.
void table_twistColumns(std::int32_t table, std::int32_t index)
{
    Definition* definition = handles().table(table);
    if (!definition || !validIndex(*definition, index) || !validIndex(*definition, index + 1))
        return;
    auto& columns = definition->content.columns;
    // Swaps the pointers and not the contents, so handles and identities move along with their
    // columns.
    std::swap(columns[size_t(index)], columns[size_t(index) + 1]);
    definition->dirty = true;
}

std::int32_t table_keyCount(std::int32_t table)
{
    const Definition* definition = handles().table(table);
    return definition ? definition->content.keyCount() : 0;
}

QString column_name(std::int32_t column) { return getMember(column, &Column::name); }
void column_setName(std::int32_t column, const QString& name) { setMember(column, &Column::name, name); }
QString column_dataType(std::int32_t column) { return getMember(column, &Column::dataType); }

void column_setDataType(std::int32_t column, const QString& dataType)
{
    // The text may be stored in another form than given, so column_dataType need not return what
    // was set.
    const NormalisedType type = normaliseDataType(dataType);
    setMember(column, &Column::dataType, type.dataType);
    // A type that says nothing about the code type leaves the one set earlier in place.
    if (!type.codeType.isEmpty())
        setMember(column, &Column::codeType, type.codeType);
}

QString column_dimension(std::int32_t column) { return getMember(column, &Column::dimension); }
void column_setDimension(std::int32_t column, const QString& dimension)
{
    setMember(column, &Column::dimension, dimension);
}
QString column_codeType(std::int32_t column) { return getMember(column, &Column::codeType); }
void column_setCodeType(std::int32_t column, const QString& codeType) { setMember(column, &Column::codeType, codeType); }
QString column_defaultValue(std::int32_t column) { return getMember(column, &Column::defaultValue); }
void column_setDefaultValue(std::int32_t column, const QString& value)
{
    setMember(column, &Column::defaultValue, value);
}
QString column_comment(std::int32_t column) { return getMember(column, &Column::comment); }
void column_setComment(std::int32_t column, const QString& comment) { setMember(column, &Column::comment, comment); }
std::uint8_t column_key(std::int32_t column) { return byte(getMember(column, &Column::key)); }
// Changes this flag alone; keyPos and notNull keep their values and have setters of their own.
void column_setKey(std::int32_t column, std::uint8_t flag) { setMember(column, &Column::key, flag != 0); }
std::int32_t column_keyPos(std::int32_t column) { return getMember(column, &Column::keyPos); }
void column_setKeyPos(std::int32_t column, std::int32_t position) { setMember(column, &Column::keyPos, position); }
std::uint8_t column_notNull(std::int32_t column) { return byte(getMember(column, &Column::notNull)); }
void column_setNotNull(std::int32_t column, std::uint8_t flag) { setMember(column, &Column::notNull, flag != 0); }
std::uint8_t column_unique(std::int32_t column) { return byte(getMember(column, &Column::unique)); }
void column_setUnique(std::int32_t column, std::uint8_t flag) { setMember(column, &Column::unique, flag != 0); }
// A stale handle gives 0, the same value as alterTypeRead.
std::int32_t column_alterType(std::int32_t column) { return getMember(column, &Column::alterType); }

void column_setAlterType(std::int32_t column, std::int32_t alterType)
{
    setAlterTypeOf<Column>(column, alterType);
}

std::int32_t table_constraintCount(std::int32_t table)
{
    const Definition* definition = handles().table(table);
    return definition ? std::int32_t(definition->content.constraints.size()) : 0;
}

std::int32_t table_constraint(std::int32_t table, std::int32_t index)
{
    Definition* definition = handles().table(table);
    if (!definition || !validIndex(definition->content.constraints, index))
        return 0;
    return handles().handleOf(table, *definition, definition->content.constraints[size_t(index)]);
}

// The new constraint has no conditions yet; constraint_addCondition or constraint_parseConditions
// fills it.
std::int32_t table_addConstraint(std::int32_t table)
{
    Definition* definition = handles().table(table);
    if (!definition)
        return 0;
    definition->content.addConstraint();
    definition->dirty = true;
    return handles().handleOf(table, *definition, definition->content.constraints.back());
}

// The conditions are owned by their constraint, so their handles go stale together with its own.
void table_removeConstraint(std::int32_t table, std::int32_t index)
{
    Definition* definition = handles().table(table);
    if (definition && removeAt(definition->content.constraints, index))
        definition->dirty = true;
}

QString constraint_name(std::int32_t constraint) { return getMember(constraint, &Constraint::name); }
void constraint_setName(std::int32_t constraint, const QString& name)
{
    setMember(constraint, &Constraint::name, name);
}
std::int32_t constraint_alterType(std::int32_t constraint) { return getMember(constraint, &Constraint::alterType); }
void constraint_setAlterType(std::int32_t constraint, std::int32_t alterType)
{
    setAlterTypeOf<Constraint>(constraint, alterType);
}

// The constraint serves just to find its table, whose definition isFunctionTerm is given along
// with the text; the constraint's own conditions play no part.
std::uint8_t constraint_isFunction(std::int32_t constraint, const QString& text)
{
    const Definition* definition = handles().member<Constraint>(constraint).first;
    return byte(definition && isFunctionTerm(definition->content, text));
}

// Adds to the conditions already there instead of replacing them, so parsing the same text twice
// doubles them. Here definition is the text to parse, while table is the Definition behind the
// handle.
void constraint_parseConditions(std::int32_t constraint, const QString& definition)
{
    const auto [table, target] = handles().member<Constraint>(constraint);
    if (!target)
        return;
    for (const Condition& condition : parseConditions(definition)) {
        // A default condition is appended and then overwritten whole, alter type and logOperator
        // included. The flag is set inside the loop, so a text that yields no conditions does not
        // make the table dirty.
        target->addCondition() = condition;
        table->dirty = true;
    }
}

std::int32_t constraint_conditionCount(std::int32_t constraint)
{
    const Constraint* target = handles().member<Constraint>(constraint).second;
    return target ? std::int32_t(target->conditions.size()) : 0;
}

std::int32_t constraint_condition(std::int32_t constraint, std::int32_t index)
{
    const auto [definition, target] = handles().member<Constraint>(constraint);
    if (!target || !validIndex(target->conditions, index))
        return 0;
    // The condition is registered under the table and not under the constraint, so its handle
    // later leads straight to the definition whose dirty flag it must raise.
    return handles().handleOf(handles().tableOf(constraint), *definition, target->conditions[size_t(index)]);
}

std::int32_t constraint_addCondition(std::int32_t constraint)
{
    const auto [definition, target] = handles().member<Constraint>(constraint);
    if (!target)
        return 0;
    target->addCondition();
    definition->dirty = true;
    return handles().handleOf(handles().tableOf(constraint), *definition, target->conditions.back());
}

void constraint_removeCondition(std::int32_t constraint, std::int32_t index)
{
    const auto [definition, target] = handles().member<Constraint>(constraint);
    if (target && removeAt(target->conditions, index))
        definition->dirty = true;
}

QString condition_column(std::int32_t condition) { return getMember(condition, &Condition::column); }
void condition_setColumn(std::int32_t condition, const QString& column)
{
    setMember(condition, &Condition::column, column);
}
QString condition_predicate(std::int32_t condition) { return getMember(condition, &Condition::predicate); }
void condition_setPredicate(std::int32_t condition, const QString& predicate)
{
    setMember(condition, &Condition::predicate, predicate);
}
QString condition_expression(std::int32_t condition) { return getMember(condition, &Condition::expression); }
void condition_setExpression(std::int32_t condition, const QString& expression)
{
    setMember(condition, &Condition::expression, expression);
}
QString condition_logOperator(std::int32_t condition) { return getMember(condition, &Condition::logOperator); }
void condition_setLogOperator(std::int32_t condition, const QString& logOperator)
{
    setMember(condition, &Condition::logOperator, logOperator);
}
std::uint8_t condition_notOperator(std::int32_t condition)
{
    return byte(getMember(condition, &Condition::notOperator));
}
void condition_setNotOperator(std::int32_t condition, std::uint8_t flag)
{
    setMember(condition, &Condition::notOperator, flag != 0);
}
std::uint8_t condition_noExpression(std::int32_t condition)
{
    return byte(getMember(condition, &Condition::noExpression));
}
// Does not clear the expression: its text stays stored beside the flag and can still be read.
void condition_setNoExpression(std::int32_t condition, std::uint8_t flag)
{
    setMember(condition, &Condition::noExpression, flag != 0);
}
std::int32_t condition_alterType(std::int32_t condition) { return getMember(condition, &Condition::alterType); }
void condition_setAlterType(std::int32_t condition, std::int32_t alterType)
{
    setAlterTypeOf<Condition>(condition, alterType);
}

std::int32_t table_foreignKeyCount(std::int32_t table)
{
    const Definition* definition = handles().table(table);
    return definition ? std::int32_t(definition->content.foreignKeys.size()) : 0;
}

std::int32_t table_foreignKey(std::int32_t table, std::int32_t index)
{
    Definition* definition = handles().table(table);
    if (!definition || !validIndex(definition->content.foreignKeys, index))
        return 0;
    return handles().handleOf(table, *definition, definition->content.foreignKeys[size_t(index)]);
}

// The definition becomes dirty at once, although the new key holds no texts yet.
std::int32_t table_addForeignKey(std::int32_t table)
{
    Definition* definition = handles().table(table);
    if (!definition)
        return 0;
    definition->content.addForeignKey();
    definition->dirty = true;
    return handles().handleOf(table, *definition, definition->content.foreignKeys.back());
}

void table_removeForeignKey(std::int32_t table, std::int32_t index)
{
    Definition* definition = handles().table(table);
    if (definition && removeAt(definition->content.foreignKeys, index))
        definition->dirty = true;
}

QString foreignkey_name(std::int32_t foreignKey) { return getMember(foreignKey, &ForeignKey::name); }
void foreignkey_setName(std::int32_t foreignKey, const QString& name)
{
    setMember(foreignKey, &ForeignKey::name, name);
}
QString foreignkey_referencingColumns(std::int32_t foreignKey)
{
    return getMember(foreignKey, &ForeignKey::referencingColumns);
}
// Kept as typed, without parsing. A text that cannot be split into names is accepted here and is
// reported by table_findIncompleteDefs.
void foreignkey_setReferencingColumns(std::int32_t foreignKey, const QString& columns)
{
    setMember(foreignKey, &ForeignKey::referencingColumns, columns);
}
QString foreignkey_reference(std::int32_t foreignKey) { return getMember(foreignKey, &ForeignKey::reference); }
void foreignkey_setReference(std::int32_t foreignKey, const QString& reference)
{
    setMember(foreignKey, &ForeignKey::reference, reference);
}
QString foreignkey_onDelete(std::int32_t foreignKey) { return getMember(foreignKey, &ForeignKey::onDelete); }
// Makes the definition dirty, yet a key with nothing but a rule still counts as empty and is
// passed over.
void foreignkey_setOnDelete(std::int32_t foreignKey, const QString& rule)
{
    setMember(foreignKey, &ForeignKey::onDelete, rule);
}
QString foreignkey_comment(std::int32_t foreignKey) { return getMember(foreignKey, &ForeignKey::comment); }
void foreignkey_setComment(std::int32_t foreignKey, const QString& comment)
{
    setMember(foreignKey, &ForeignKey::comment, comment);
}
std::int32_t foreignkey_alterType(std::int32_t foreignKey) { return getMember(foreignKey, &ForeignKey::alterType); }
void foreignkey_setAlterType(std::int32_t foreignKey, std::int32_t alterType)
{
    setAlterTypeOf<ForeignKey>(foreignKey, alterType);
}

// Returns 0 on success and 1 for a stale handle or a failed read, the reverse of
// table_parseDescription. On failure the old content and its member handles stay as they were.
std::int32_t table_readTableDefinition(std::int32_t table, const QString& tableName, const QString& owner,
                                       std::uint8_t hasSchemaCatalog)
{
    Definition* definition = handles().table(table);
    if (!definition)
        return 1;
    std::optional<Table> read = readTable(definition->connection, tableName, owner, hasSchemaCatalog != 0);
    if (!read)
        return 1;
    // The mode was chosen by the caller, so it is carried over; otherwise the one in the freshly
    // read table would replace it. Connection and ignoreIncomplete lie outside the content and
    // survive anyway.
    read->mode = definition->content.mode;
    replaceContent(*definition, std::move(*read));
    return 0;
}

// Names the first incomplete cell as "kind row cell", where kind is 0 for columns, 1 for
// conditions and 2 for foreign keys. "2 0 3" is the reference cell of the first foreign key.
// Columns are searched first, so a fault in a later kind shows up once the earlier ones are
// complete. An empty text means that nothing was found or that the handle is stale.
QString table_findIncompleteDefs(std::int32_t table)
{
    const Definition* definition = handles().table(table);
    if (!definition)
        return {};
    const auto& columns = definition->content.columns;
    for (size_t row = 0; row < columns.size(); ++row) {
        // Skipped rows still count, so the row reported is the index that table_column takes: with
        // row 0 empty and row 1 incomplete, the answer starts "0 1".
        if (columns[row]->isEmpty())
            continue;
        if (const auto cell = incompleteCell(*columns[row]))
            return QStringLiteral("0 %1 %2").arg(row).arg(int(*cell));
    }
    if (const auto condition = firstIncompleteCondition(definition->content))
        return QStringLiteral("1 %1 %2").arg(condition->first).arg(int(condition->second));
    if (const auto foreignKey = firstIncompleteForeignKey(definition->content))
        return QStringLiteral("2 %1 %2").arg(foreignKey->first).arg(int(foreignKey->second));
    return {};
}

// One valid column is enough, so a 1 does not mean that the other rows are complete.
std::uint8_t table_hasValidColumns(std::int32_t table)
{
    const Definition* definition = handles().table(table);
    if (!definition)
        return 0;
    const auto& columns = definition->content.columns;
    return byte(std::any_of(columns.begin(), columns.end(), [](const auto& c) { return isValid(*c); }));
}

QString table_genCreateStatement(std::int32_t table)
{
    const Definition* definition = handles().table(table);
    if (!definition)
        return {};
    const SQLHDBC connection = definition->connection;
    // Lets createStatement ask how a schema is spelled without knowing about connections. Without
    // a connection the answer is nullopt and no query is tried, so a statement can also be written
    // offline.
    const SchemaSpelling spelling = [connection](const QString& schema) -> std::optional<QString> {
        return connection ? schemaSpelling(connection, schema) : std::nullopt;
    };
    return createStatement(definition->content, definition->ignoreIncomplete, spelling);
}

// Takes the edited table first and its earlier state second. Members are matched by identity, so
// the old table should be a table_copy made before the edits, or the edited one a copy of it. Of
// the two ignoreIncomplete flags, the first table's is used.
QString table_genAlterStatement(std::int32_t table, std::int32_t oldTable)
{
    const Definition* definition = handles().table(table);
    const Definition* old = handles().table(oldTable);
    if (!definition || !old)
        return {};
    return alterStatement(definition->content, old->content, definition->ignoreIncomplete);
}

QStringList table_valueAlteringChanges(std::int32_t table, std::int32_t oldTable)
{
    const Definition* definition = handles().table(table);
    const Definition* old = handles().table(oldTable);
    if (!definition || !old)
        return {};
    // A dimension of nothing but blanks counts as none, giving "DATE" and not "DATE( )". BYTE is
    // added because type and dimension can be alike on both sides, and the line would then show no
    // difference.
    const auto typeText = [](const Column& column) {
        const QString dimension = column.dimension.trimmed();
        const QString type =
            dimension.isEmpty() ? column.dataType : QStringLiteral("%1(%2)").arg(column.dataType, dimension);
        return isByte(column) ? type + QStringLiteral(" BYTE") : type;
    };
    QStringList changes;
    // Each line reads like "NAME: VARCHAR(20) to VARCHAR(10)". The three texts go into one arg
    // call, which fills all places in a single pass, so a "%2" inside a column name is not taken
    // for a place to fill.
    for (const TypeChange& change : valueAlteringChanges(definition->content, old->content))
        changes << QStringLiteral("%1: %2 to %3").arg(change.column, typeText(*change.before), typeText(*change.after));
    return changes;
}

QString table_genDescription(std::int32_t table)
{
    const Definition* definition = handles().table(table);
    return definition ? describe(definition->content) : QString();
}

// Returns 1 on success and 0 for a stale handle or a text that cannot be parsed, in which case the
// old content stays. On success the parsed table replaces everything, its mode included, and
// handles of the old members go stale.
std::uint8_t table_parseDescription(std::int32_t table, const QString& description)
{
    Definition* definition = handles().table(table);
    if (!definition)
        return 0;
    std::optional<Table> parsed = parseDescription(description);
    if (!parsed)
        return 0;
    replaceContent(*definition, std::move(*parsed));
    return 1;
}

}  // namespace Plinthos
