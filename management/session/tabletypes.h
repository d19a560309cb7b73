#pragma once

#include <QString>

namespace TessaryMan {

// Which kinds of table the catalog view lists, and the TYPE condition of its
// catalog queries. Stored as the TABLE_TYPES text: six "1"/"0" fields
// (system, table, view, synonym, snapshot, result), each followed by code 1.
class TableTypes {
public:
    bool system() const { return system_; }
    void setSystem(bool on) { system_ = on; }
    bool table() const { return table_; }
    void setTable(bool on) { table_ = on; }
    bool view() const { return view_; }
    void setView(bool on) { view_ = on; }
    bool synonym() const { return synonym_; }
    void setSynonym(bool on) { synonym_ = on; }
    bool snapshot() const { return snapshot_; }
    void setSnapshot(bool on) { snapshot_ = on; }
    bool result() const { return result_; }
    void setResult(bool on) { result_ = on; }

    // The condition put after "WHERE " or " AND "; begins with a blank.
    QString tableTypeWhereString() const;

    // For UserProfile: a "0" field switches off, "1" on, anything else keeps the switch.
    bool GetTableTypesFromDescription(QString description);
    bool GetDescriptionFromTableTypes(QString& description) const;

private:
    bool system_ = true;
    bool table_ = true;
    bool view_ = true;
    bool synonym_ = true;
    bool snapshot_ = true;
    bool result_ = false;
};

}  // namespace TessaryMan
