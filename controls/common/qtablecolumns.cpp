/*
 * Implements a table box's row collection and the calls a row makes back to its box. Rows sit in a
 * list of key and row pairs that key lookups scan from the front, and a row's index is kept at its
 * list offset plus one. A row reaches its box through a guarded pointer, so drawing and position
 * calls throw once that pointer is empty.
 */
#include "controls/common/qtablecolumns.h"

#include "controls/common/qtable.h"

namespace TessaryCCon {

QTableError QTableError::noSuchRow()
{
    return QTableError(NoSuchRow, QStringLiteral("Invalid procedure call or argument"));
}

QTableError QTableError::objectRequired()
{
    return QTableError(ObjectRequired, QStringLiteral("Object variable or With block variable not set"));
}

QTableError QTableError::keyTaken()
{
    return QTableError(KeyTaken, QStringLiteral("This key is already associated with an element of this collection"));
}

QTable& Column::table() const
{
    if (!parentTable_)
        throw QTableError::objectRequired();
    return *parentTable_;
}

void Column::setSelected(bool selected)
{
    if (selected == selected_)
        return;
    // Resolved before the state changes, so a detached row throws and keeps its old selection.
    QTable& box = table();
    selected_ = selected;
    box.drawColumn(*this, false);
}

void Column::getLeftPos(float& x, float& y) const
{
    float right = 0;
    table().getColumnPos(index_, x, right, y);
}

void Column::getRightPos(float& x, float& y) const
{
    float left = 0;
    table().getColumnPos(index_, left, x, y);
}

void Column::refresh()
{
    table().drawColumn(*this, false);
}

Columns::Item Columns::item(std::int32_t position) const
{
    if (position < 1 || position > count())
        throw QTableError::noSuchRow();
    return rows_.at(position - 1).second;
}

Columns::Item Columns::item(const QString& key) const
{
    const int offset = positionOf(key);
    if (offset < 0)
        throw QTableError::noSuchRow();
    return rows_.at(offset).second;
}

Columns::Item Columns::add(const QString& key, const QString& text, const QVariant& image)
{
    // The count makes repeated host keys distinct: adding "a" twice gives "Key0:a" and "Key1:a".
    // If the first is then removed, one row is left and a third "a" asks for "Key1:a" again, which
    // is taken.
    const QString storedKey = QStringLiteral("Key") + QString::number(count()) + QLatin1Char(':') + key;
    if (positionOf(storedKey) >= 0)
        throw QTableError::keyTaken();
    Item row(new Column);
    row->parentTable_ = parentTable_;
    row->text_ = text;
    row->image_ = image;
    rows_.append({storedKey, row});
    row->key_ = storedKey;
    // The row is already appended, so the count is its 1-based position.
    row->index_ = count();
    return row;
}

void Columns::remove(std::int32_t position)
{
    if (position < 1 || position > count())
        throw QTableError::noSuchRow();
    removeAt(position - 1);
}

void Columns::remove(const QString& key)
{
    const int offset = positionOf(key);
    if (offset < 0)
        throw QTableError::noSuchRow();
    removeAt(offset);
}

void Columns::clear()
{
    while (!rows_.isEmpty())
        removeAt(0);
}

void Columns::releaseAll()
{
    // The host may still hold these rows; emptying their pointers makes later box calls throw.
    // Rows taken out by removeAt keep theirs.
    for (const auto& row : rows_)
        row.second->parentTable_ = nullptr;
    rows_.clear();
    parentTable_ = nullptr;
}

int Columns::positionOf(const QString& key) const
{
    for (int offset = 0; offset < rows_.size(); ++offset) {
        if (rows_.at(offset).first == key)
            return offset;
    }
    return -1;
}

void Columns::removeAt(int offset)
{
    rows_.removeAt(offset);
    // Rows before the gap keep their numbers; those behind it move down by one.
    for (int i = offset; i < rows_.size(); ++i)
        rows_.at(i).second->index_ = i + 1;
}

}  // namespace TessaryCCon
