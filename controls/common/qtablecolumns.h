#pragma once

#include "util/errorreporter.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <utility>

namespace TessaryCCon {

class QTable;

// What a table box and its rows throw to their host: a position or key that
// names no row, a key that is taken, and the use of a row or box that has no
// rows to work on. Nothing else of the box throws.
class QTableError : public TessaryUtil::RuntimeError {
public:
    enum Number : std::int32_t {
        NoSuchRow = 5,            // invalid procedure call or argument
        ObjectRequired = 91,      // a detached row, an inert box
        KeyTaken = 457,           // the key is already associated with a row
    };
    QTableError(Number number, const QString& description) : RuntimeError(number, description) {}

    static QTableError noSuchRow();
    static QTableError objectRequired();
    static QTableError keyTaken();
};

// OLE colours: 0x800000nn names system colour nn, resolved when drawn
// (olecolor.h); any other value is 0x00BBGGRR.
using OleColor = std::uint32_t;

// One row of a table box: a text, an optional picture key of the box's image
// list, a selection and free data for the host. Only the box's Columns create
// rows; a row refers to its box until the box's cleanUp detaches it.
class Column : public QObject {
    Q_OBJECT
public:
    QTable* parentTable() const { return parentTable_; }

    // Stored as given; nothing is redrawn. An empty image draws no picture.
    QVariant image() const { return image_; }
    void setImage(const QVariant& image) { image_ = image; }
    QString text() const { return text_; }
    void setText(const QString& text) { text_ = text; }

    // A change redraws this row at once; setting the current value does
    // nothing. Throws QTableError for a change on a detached row.
    bool selected() const { return selected_; }
    void setSelected(bool selected);

    // Never read by the box.
    QVariant tag() const { return tag_; }
    void setTag(const QVariant& tag) { tag_ = tag; }

    // The 1-based position in the box.
    std::int32_t index() const { return index_; }

    // Take effect at the row's next drawing.
    OleColor foreColor() const { return foreColor_; }
    void setForeColor(OleColor color) { foreColor_ = color; }
    OleColor backColor() const { return backColor_; }
    void setBackColor(OleColor color) { backColor_ = color; }
    OleColor selectedForeColor() const { return selectedForeColor_; }
    void setSelectedForeColor(OleColor color) { selectedForeColor_ = color; }
    OleColor selectedBackColor() const { return selectedBackColor_; }
    void setSelectedBackColor(OleColor color) { selectedBackColor_ = color; }

    // The end points of a join line at this row, in the box's container
    // (QTable::getColumnPos): the box's left or right outer edge and the
    // row's middle. Throw QTableError on a detached row.
    void getLeftPos(float& x, float& y) const;
    void getRightPos(float& x, float& y) const;

    // The key the row is stored under ("Key<n>:<key given to add>"). Setting
    // it changes this value only, not the key the box finds the row by.
    QString key() const { return key_; }
    void setKey(const QString& key) { key_ = key; }

    // Has the box redraw this row; throws QTableError on a detached row.
    void refresh();

private:
    friend class Columns;
    Column() = default;
    QTable& table() const;

    QPointer<QTable> parentTable_;
    QVariant image_;
    QString text_;
    bool selected_ = false;
    QVariant tag_;
    OleColor foreColor_ = 0x80000008;
    OleColor backColor_ = 0x80000005;
    OleColor selectedForeColor_ = 0x8000000E;
    OleColor selectedBackColor_ = 0x8000000D;
    std::int32_t index_ = 0;
    QString key_;
};

// The rows of one table box, in order, each under a unique key. Rows are
// shared: a row taken out of the collection lives on while the host or the
// box still holds it.
class Columns {
public:
    using Item = std::shared_ptr<Column>;

    std::int32_t count() const { return std::int32_t(rows_.size()); }
    // By 1-based position or by stored key; throws QTableError when there
    // is no such row.
    Item item(std::int32_t position) const;
    Item item(const QString& key) const;

    // Appends a row under "Key" + the number of rows before + ":" + key and
    // returns it. Throws QTableError, and adds nothing, when that key is
    // taken (possible only after a remove). Nothing is drawn.
    Item add(const QString& key, const QString& text, const QVariant& image = {});
    // Takes a row out and renumbers the others; the keys stay. The row keeps
    // its box; nothing is drawn. Throws QTableError when there is no such row.
    void remove(std::int32_t position);
    void remove(const QString& key);
    void clear();

    auto begin() const { return rows_.begin(); }
    auto end() const { return rows_.end(); }

    QTable* parentTable() const { return parentTable_; }

private:
    friend class QTable;
    // The box sets itself once, when it creates the collection.
    void setParentTable(QTable* table) { parentTable_ = table; }
    // Detaches and drops every row, then forgets the box.
    void releaseAll();
    int positionOf(const QString& key) const;
    void removeAt(int offset);

    QPointer<QTable> parentTable_;
    QList<std::pair<QString, Item>> rows_;
};

}  // namespace TessaryCCon
