#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>

namespace TessaryDBL {
class Connection;
}

namespace TessaryCCon {

enum SupposeType : std::int32_t {
    asTypeSQL = 0,
    asTypeStatement = 1,
    asTypeInfo = 2,
    asTypeUser = 3,
};

// One ordered list of suggestion texts; duplicates allowed. The object's
// own list is handed out, so a holder sees later additions.
using SupposeList = std::shared_ptr<QStringList>;

// Reads the suggestion texts of one statement. The database reader opens a
// Result on the connection; tests put in rows of their own.
class SupposeReader {
public:
    virtual ~SupposeReader() = default;
    // False when the statement cannot be run.
    virtual bool open(const QString& statement) = 0;
    // Moves to the next row: false on a failed fetch or read; `end` set past
    // the last row; `value` empty for NULL.
    virtual bool next(bool& end, std::optional<QString>& value) = 0;
};

// The suggestion lists of the SQL auto-completion: four kinds, each with a
// switch, filled from the keyword string table or from the table
// SYSDBA.SYS_MYAUTOSUPPOSE, and the keyword text: every word of the loaded
// texts, each after a blank, with one more blank after each text.
//
// A loader builds new lists aside and puts them in place only when all were
// read; it empties the keyword text first, so a failed loader leaves it with
// what was added before the failure.
class ASObject {
public:
    bool supposeTypeSQL() const { return switches_[asTypeSQL]; }
    void setSupposeTypeSQL(bool on) { switches_[asTypeSQL] = on; }
    bool supposeTypeInfo() const { return switches_[asTypeInfo]; }
    void setSupposeTypeInfo(bool on) { switches_[asTypeInfo] = on; }
    bool supposeTypeStatement() const { return switches_[asTypeStatement]; }
    void setSupposeTypeStatement(bool on) { switches_[asTypeStatement] = on; }
    bool supposeTypeUser() const { return switches_[asTypeUser]; }
    void setSupposeTypeUser(bool on) { switches_[asTypeUser] = on; }
    bool supposeType(SupposeType kind) const { return switches_[kind]; }

    SupposeList sqlSupposeList() { return list(asTypeSQL); }
    SupposeList statementSupposeList() { return list(asTypeStatement); }
    SupposeList infoSupposeList() { return list(asTypeInfo); }
    SupposeList userSupposeList() { return list(asTypeUser); }
    SupposeList supposeList(SupposeType kind) { return list(kind); }
    // The texts of the four lists together.
    int totalCount();

    // Reads the table only for kernels up to 7.5 (or an unknown version).
    bool loadSupposeLists(const std::shared_ptr<TessaryDBL::Connection>& oDBConnection);
    // The same through `reader` in place of the connection's results.
    bool loadSupposeLists(const std::shared_ptr<TessaryDBL::Connection>& oDBConnection, SupposeReader& reader);
    // Stores a user suggestion that none of the lists holds (case counts).
    bool addUserSuppose(const std::shared_ptr<TessaryDBL::Connection>& DBConnection, const QString& NewUserSuppose);
    // Deletes the current owner's rows of the suggestion and every copy of it
    // in the user list.
    bool removeUserSuppose(const std::shared_ptr<TessaryDBL::Connection>& DBConnection,
                           const QString& DeleteUserSuppose);
    // Empties the lists (the list objects stay) and the keyword text.
    bool clearSupposeList();
    QString allSingleKeyWords() const { return allSingleKeyWords_; }
    bool loadSupposeListsFromResource();

private:
    SupposeList list(SupposeType kind);
    bool loadSupposeList(SupposeReader& reader, const TessaryDBL::Connection& connection, QStringList& texts,
                         SupposeType kind);
    void addSingleKeyWord(const QString& text);
    void removeSingleKeyWord(const QString& text);
    bool runOwnStatement(const std::shared_ptr<TessaryDBL::Connection>& connection, const QString& statement);
    void putInPlace(QStringList (&texts)[4]);

    bool switches_[4] = {true, true, true, true};
    SupposeList lists_[4];
    QString allSingleKeyWords_;
};

}  // namespace TessaryCCon
