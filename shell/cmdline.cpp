/*
 * Splits a command line text into options and bare words and keeps them, together with the options
 * registered beforehand, in one ordered list. setText() drives a Scanner over the text: one
 * position is passed by reference through its steps, and a step that reads something moves it on,
 * so the order of the calls decides what is read. The helpers throw on a bad key or position, and
 * reporter().guard in the public methods that call them catches this.
 */
#include "shell/cmdline.h"

#include "shell/reporter.h"
#include "util/errorreporter.h"

#include <algorithm>

namespace Moravel {

namespace {

constexpr auto source = "Tessary.CmdLine";
// Only the space counts as a blank; a tab stays part of a name or value.
constexpr QChar blank = QLatin1Char(' ');

QString withoutBlanks(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first] == blank)
        ++first;
    while (last > first && text[last - 1] == blank)
        --last;
    return text.mid(first, last - first);
}

bool isQuoteCharacter(QChar c)
{
    return c == QLatin1Char('"') || c == QLatin1Char('\'');
}

// The steps of the parser over the stored text. Positions count from 1 and
// each step advances the position it is given; a position beyond the text
// reads as no character, which is not a blank.
class Scanner {
public:
    // Keeps a reference, so the text must outlive the Scanner and stay unchanged while it is used,
    // as the length is taken once here.
    explicit Scanner(const QString& text) : text_(text), length_(text.size()) {}

    qsizetype length() const { return length_; }
    bool isBlank(qsizetype p) const { return at(p) == blank; }

    void blanks(qsizetype& p) const
    {
        while (p <= length_ && at(p) == blank)
            ++p;
    }

    // A dash at the start, or after a blank with more text after it.
    bool isPrefix(qsizetype& p) const
    {
        const bool dash = at(p) == QLatin1Char('-');
        // The blank keeps a dash inside a word, as in "my-db", from starting an option. The
        // position moves only on success, so the caller can try another step at the same place.
        if (dash && (p == 1 || (p >= 2 && at(p - 1) == blank && p < length_))) {
            ++p;
            return true;
        }
        return false;
    }

    bool isQuote(qsizetype& p) const
    {
        if (!isQuoteCharacter(at(p)))
            return false;
        ++p;
        return true;
    }

    QString name(qsizetype& p) const
    {
        blanks(p);
        const qsizetype start = p;
        while (p <= length_ && at(p) != blank)
            ++p;
        return text_.mid(start - 1, p - start);
    }

    // A bare word ends at a blank outside quotes, an option's value only at
    // the next prefix; both end at the end of the text.
    QString value(qsizetype& p, bool isWord) const
    {
        // In "-d my db -n x" the value of d starts at 4, stops at the dash at 10 and is cut from
        // "my db " to "my db".
        blanks(p);
        const qsizetype start = p;
        bool quoted = false;
        while (p <= length_) {
            if (isQuote(p))
                quoted = !quoted;
            if (isPrefix(p)) {
                // isPrefix() has stepped over the dash; going back leaves it for setText(), whose
                // next round must see it to start the option.
                --p;
                break;
            }
            if (!isBlank(p)) {
                ++p;
            } else if (quoted) {
                ++p;
            } else if (isWord) {
                break;
            } else {
                blanks(p);
            }
        }
        // When a closing quote is the last character of the text, p ends two past it; mid() cuts
        // such a surplus off.
        QString value = withoutBlanks(text_.mid(start - 1, p - start));
        if (!value.isEmpty() && isQuoteCharacter(value.front()))
            value.remove(0, 1);
        if (!value.isEmpty() && isQuoteCharacter(value.back()))
            value.chop(1);
        return value;
    }

private:
    QChar at(qsizetype p) const { return p >= 1 && p <= length_ ? text_[p - 1] : QChar(); }

    const QString& text_;
    qsizetype length_;
};

[[noreturn]] void noSuchEntry()
{
    throw TessaryUtil::RuntimeError(TessaryUtil::InvalidProcedureCall,
                                    QStringLiteral("Invalid procedure call or argument"));
}

std::size_t indexOf(std::int32_t position, std::int32_t count)
{
    if (position < 1 || position > count)
        throw TessaryUtil::RuntimeError(TessaryUtil::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
    return std::size_t(position - 1);
}

}  // namespace

QString CmdLineOpt::prefixString() const
{
    switch (prefix_) {
    case PrefixSlash:
        return QStringLiteral("/");
    case PrefixDash:
        return QStringLiteral("-");
    case PrefixPlus:
        return QStringLiteral("+");
    }
    return {};
}

void CmdLine::setText(const QString& text)
{
    text_ = withoutBlanks(text);
    // Entries filed before an error stay.
    reporter().guard(source, "GetCmdLineOpts", [&] {
        const Scanner scan(text_);
        std::int32_t words = 1;
        qsizetype p = 1;
        while (p < scan.length()) {
            if (scan.isPrefix(p)) {
                const QString name = scan.name(p);
                // exists() is asked first because item() would report a missing name as an error.
                // An option registered earlier keeps its description and its other registered
                // fields, and its key stays as filed.
                CmdLineOpt& option = exists(name) ? *item(name) : file(name);
                option.setPrefix(PrefixDash);
                option.setName(name);
                // When the name reaches the end of the text, as in "-?", there is no value to read
                // and the stored one stays.
                if (p <= scan.length())
                    option.setValue(scan.value(p, false));
                option.setInCmdLine(true);
            } else if (scan.isBlank(p)) {
                ++p;
            } else {
                // The numbering starts at 1 for each text, so a word in a second text meets an
                // "O1" still filed from the first, and file() throws, which ends the parse.
                const QString key = QStringLiteral("O%1").arg(words++);
                CmdLineOpt& word = file(key);
                word.setName(key);
                word.setValue(scan.value(p, true));
                word.setInCmdLine(true);
            }
        }
    });
}

CmdLine::Entries::const_iterator CmdLine::find(const QString& key) const
{
    return std::find_if(entries_.begin(), entries_.end(), [&](const auto& entry) {
        return entry.first.compare(key, Qt::CaseInsensitive) == 0;
    });
}

CmdLineOpt& CmdLine::file(const QString& key)
{
    if (find(key) != entries_.end())
        throw TessaryUtil::RuntimeError(457, QStringLiteral("This key is already associated with an element of "
                                                            "this collection"));
    // Each option is allocated on its own, so references and pointers to it stay valid when the
    // vector grows or other entries are removed.
    entries_.emplace_back(key, std::make_unique<CmdLineOpt>());
    return *entries_.back().second;
}

CmdLineOpt* CmdLine::item(const QString& key) const
{
    return reporter().guard(source, "Get item", [&] {
        const auto at = find(key);
        if (at == entries_.end())
            noSuchEntry();
        return at->second.get();
    }, static_cast<CmdLineOpt*>(nullptr));
}

CmdLineOpt* CmdLine::item(std::int32_t position) const
{
    return reporter().guard(source, "Get item", [&] { return entries_[indexOf(position, count())].second.get(); },
                            static_cast<CmdLineOpt*>(nullptr));
}

bool CmdLine::exists(const QString& key) const
{
    return find(key) != entries_.end();
}

void CmdLine::add(std::int32_t prefix, const QString& name, bool isOptional, bool matchCase, const QString& valueDesc,
                  const QString& description)
{
    reporter().guard(source, "Add", [&] {
        CmdLineOpt& option = file(name);
        option.setPrefix(prefix);
        option.setName(name);
        option.setIsOptional(isOptional);
        option.setMatchCase(matchCase);
        option.setValueDesc(valueDesc);
        option.setDescription(description);
    });
}

void CmdLine::remove(const QString& key)
{
    reporter().guard(source, "Remove", [&] {
        const auto at = find(key);
        if (at == entries_.end())
            noSuchEntry();
        // Destroys the option, so a pointer that item() gave for it must no longer be used; later
        // entries move down one position.
        entries_.erase(at);
    });
}

void CmdLine::remove(std::int32_t position)
{
    reporter().guard(source, "Remove",
                     [&] { entries_.erase(entries_.begin() + std::ptrdiff_t(indexOf(position, count()))); });
}

void CmdLine::clear()
{
    entries_.clear();
}

}  // namespace Moravel
