#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace Moravel {

// The prefix character an option is written with.
enum CmdLinePrefix : std::int32_t { PrefixSlash = 0, PrefixDash = 1, PrefixPlus = 2 };

// One option of the command line, or one word given without a prefix (filed
// as "O1", "O2", ...). Setting a field only stores it.
class CmdLineOpt {
public:
    std::int32_t prefix() const { return prefix_; }
    void setPrefix(std::int32_t prefix) { prefix_ = prefix; }
    // "/", "-" or "+" for the codes 0, 1 and 2; empty for any other.
    QString prefixString() const;
    // As written on the command line ("N" for the registered "n").
    QString name() const { return name_; }
    void setName(const QString& name) { name_ = name; }
    // Written in square brackets in the usage line.
    bool isOptional() const { return isOptional_; }
    void setIsOptional(bool isOptional) { isOptional_ = isOptional; }
    // Kept for the registrant: names always match without regard to case.
    bool matchCase() const { return matchCase_; }
    void setMatchCase(bool matchCase) { matchCase_ = matchCase; }
    // Label of the value, shown in angle brackets; empty for an option without one.
    QString valueDesc() const { return valueDesc_; }
    void setValueDesc(const QString& valueDesc) { valueDesc_ = valueDesc; }
    QString description() const { return description_; }
    void setDescription(const QString& description) { description_ = description; }
    QString value() const { return value_; }
    void setValue(const QString& value) { value_ = value; }
    bool inCmdLine() const { return inCmdLine_; }
    void setInCmdLine(bool inCmdLine) { inCmdLine_ = inCmdLine; }

private:
    std::int32_t prefix_ = PrefixDash;
    QString name_;
    bool isOptional_ = true;
    bool matchCase_ = false;
    QString valueDesc_;
    QString description_;
    QString value_;
    bool inCmdLine_ = false;
};

// The options of the program's command line: first those the program
// registered, then those that parsing the text found, in the order found.
// Keys are names compared without regard to case; positions count from 1.
//
// The parser rejects nothing. Only a dash starts an option: at the start of
// the text, or after a blank when more follows it. The option's name runs to
// the next blank, its value from there to the next option or the end of the
// text, blanks and all; words before the first option are filed as "O1",
// "O2", ..., each ending at a blank outside quotes. A value loses its outer
// blanks and one quote character (" or ') at either end. A later occurrence
// of an option replaces its value; one without a value keeps it. A token is
// never started at the last character of the text, so a one-character text,
// or a final one-character word, files nothing.
//
// Unexpected errors are reported with the source "Tessary.CmdLine"; a key
// that names no entry is one, and item() then answers null.
class CmdLine {
public:
    using Entries = std::vector<std::pair<QString, std::unique_ptr<CmdLineOpt>>>;

    QString text() const { return text_; }
    // Stores the text without its leading and trailing blanks and parses it
    // into the entries.
    void setText(const QString& text);

    std::int32_t count() const { return std::int32_t(entries_.size()); }
    CmdLineOpt* item(const QString& key) const;
    CmdLineOpt* item(std::int32_t position) const;
    bool exists(const QString& key) const;

    // Walks the entries in collection order.
    class const_iterator {
    public:
        explicit const_iterator(Entries::const_iterator at) : at_(at) {}
        CmdLineOpt& operator*() const { return *at_->second; }
        const_iterator& operator++()
        {
            ++at_;
            return *this;
        }
        bool operator==(const const_iterator&) const = default;

    private:
        Entries::const_iterator at_;
    };
    const_iterator begin() const { return const_iterator(entries_.begin()); }
    const_iterator end() const { return const_iterator(entries_.end()); }

    // Files a new option under `name`; a name already filed is an error and
    // leaves the entry as it was.
    void add(std::int32_t prefix, const QString& name, bool isOptional, bool matchCase, const QString& valueDesc,
             const QString& description);
    void remove(const QString& key);
    void remove(std::int32_t position);
    void clear();

private:
    Entries::const_iterator find(const QString& key) const;
    CmdLineOpt& file(const QString& key);

    QString text_;
    Entries entries_;
};

}  // namespace Moravel
