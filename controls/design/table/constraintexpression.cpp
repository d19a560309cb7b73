/*
 * Turns the fields of a condition's expression into its text and back, with the layout choosing
 * the form. write() cleans both fields and joins them; read() takes the key word or ending off
 * again, and outside BETWEEN a text without one goes whole into the first field. AND, ESCAPE and
 * the bracket of ANY or ALL are found through the lexed tokens, so the same letters inside a
 * literal or a nested bracket do not split a value. Nothing is kept between calls.
 */
#include "controls/design/table/constraintexpression.h"

#include "platform/sqldialect/sqltokens.h"

#include <optional>
#include <utility>

namespace TessaryCDCon::ConstraintExpression {

namespace {

const QString sounds = QStringLiteral(" (SOUNDS)");

// The first key word at the top level, outside literals and brackets, with a
// blank on each side: the text before and after those blanks. A text that
// does not lex has none.
std::optional<std::pair<QString, QString>> splitAtWord(const QString& text, QStringView keyword)
{
    const auto tokens = SqlDialect::TokenList::lex(text);
    if (!tokens)
        return std::nullopt;
    const std::vector<int> depths = tokens->depths();
    for (qsizetype i = 0; i < tokens->size(); ++i) {
        const SqlDialect::Token& token = (*tokens)[i];
        // A word at the very start or end lacks a blank on that side; passing it over also keeps
        // the two index accesses below inside the text.
        if (depths[size_t(i)] != 0 || !tokens->isWord(i, keyword) || token.start < 1 || token.end() >= text.size())
            continue;
        // One blank goes on each side: in "1 AND 10" the word runs from 2 to 5, so left(1) gives
        // "1" and mid(6) gives "10". The first match decides, so "1 AND 2 AND 3" gives "1" and "2
        // AND 3".
        if (text[token.start - 1] == u' ' && text[token.end()] == u' ')
            return std::make_pair(text.left(token.start - 1), text.mid(token.end() + 1));
    }
    return std::nullopt;
}

// "ANY (list)" or "ALL (list)": the list, when the bracket opened after the
// word closes at the text's end.
std::optional<QString> quantifiedList(const QString& text, QStringView word)
{
    const QString opening = word.toString() + QStringLiteral(" (");
    if (!text.startsWith(opening) || !text.endsWith(u')'))
        return std::nullopt;
    const auto tokens = SqlDialect::TokenList::lex(text);
    // Token 1 is the bracket after the word. "ANY (a) + (b)" begins and ends like a list, but that
    // bracket closes before the last token, so the text stays a single value.
    if (!tokens || tokens->size() < 3 || !tokens->isPunct(1, u'(') || tokens->closingBracket(1) != tokens->size() - 1)
        return std::nullopt;
    return text.mid(opening.size(), text.size() - opening.size() - 1);
}

}  // namespace

Layout layoutOf(int predicatePosition)
{
    if (predicatePosition >= 0 && predicatePosition <= 5)
        return Layout::Comparison;
    switch (predicatePosition) {
    case 12: return Layout::Between;
    case 13: return Layout::In;
    case 14: return Layout::Like;
    default: return Layout::None;
    }
}

QString cleaned(const QString& text)
{
    QString result = text;
    for (QChar& c : result) {
        // Replaced one for one, so a carriage return with its line feed leaves two blanks.
        if (c == u'\r' || c == u'\n' || c == u'\t')
            c = u' ';
    }
    return result.trimmed();
}

QString write(Layout layout, const Fields& fields)
{
    const QString first = cleaned(fields.first);
    const QString second = cleaned(fields.second);
    switch (layout) {
    case Layout::Comparison:
        switch (fields.type) {
        case Type::Default: return QStringLiteral("DEFAULT");
        case Type::Any: return first.isEmpty() ? QString() : QStringLiteral("ANY (%1)").arg(first);
        case Type::All: return first.isEmpty() ? QString() : QStringLiteral("ALL (%1)").arg(first);
        case Type::SingleValue: return first;
        }
        return first;
    case Layout::Between:
        return first.isEmpty() || second.isEmpty() ? QString() : first + QStringLiteral(" AND ") + second;
    case Layout::In:
        return first;
    case Layout::Like:
        if (first.isEmpty())
            return QString();
        if (fields.like == LikeOption::Sounds)
            return first + sounds;
        if (fields.like == LikeOption::Escape)
            return second.isEmpty() ? QString() : first + QStringLiteral(" ESCAPE ") + second;
        return first;
    case Layout::None:
        break;
    }
    return first;
}

Fields read(Layout layout, const QString& text)
{
    Fields fields;
    fields.first = text;
    switch (layout) {
    case Layout::Comparison:
        // The case counts. A single value typed as DEFAULT is written just the same and so reads
        // back as the DEFAULT option.
        if (text == u"DEFAULT") {
            fields.type = Type::Default;
            fields.first.clear();
        } else if (const auto list = quantifiedList(text, u"ANY")) {
            fields.type = Type::Any;
            fields.first = *list;
        } else if (const auto list = quantifiedList(text, u"ALL")) {
            fields.type = Type::All;
            fields.first = *list;
        }
        break;
    case Layout::Between:
        if (const auto bounds = splitAtWord(text, u"AND")) {
            fields.first = bounds->first;
            fields.second = bounds->second;
        } else {
            // Without a splitting AND neither bound can be told, so both fields come back empty.
            fields.first.clear();
        }
        break;
    case Layout::Like:
        // A text that is nothing but the ending stays a value: write() does not put the ending
        // after an empty field.
        if (text.endsWith(sounds) && text.size() > sounds.size()) {
            fields.like = LikeOption::Sounds;
            fields.first = text.left(text.size() - sounds.size());
        } else if (const auto parts = splitAtWord(text, u"ESCAPE")) {
            fields.like = LikeOption::Escape;
            fields.first = parts->first;
            fields.second = parts->second;
        }
        break;
    case Layout::In:
    case Layout::None:
        break;
    }
    return fields;
}

}  // namespace TessaryCDCon::ConstraintExpression
