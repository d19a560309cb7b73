#pragma once

#include <QString>

// The expression of a condition as the constraint editor's input box writes
// it and reads it back: one grammar, the one the table-definition generator
// writes its CHECK conditions from.
namespace TessaryCDCon::ConstraintExpression {

// The box's layout, by the predicate list's position.
enum class Layout { None, Comparison, Between, In, Like };
Layout layoutOf(int predicatePosition);

// The comparison's Type options.
enum class Type { SingleValue, All, Any, Default };
// The LIKE options; never both.
enum class LikeOption { None, Sounds, Escape };

// What the box's fields hold.
struct Fields {
    Type type = Type::SingleValue;
    LikeOption like = LikeOption::None;
    QString first;
    QString second;

    bool operator==(const Fields&) const = default;
};

// A field's text as stored: its ends trimmed and line breaks and tabs turned
// into blanks; blanks inside stay, as in 'New York'.
QString cleaned(const QString& text);

// The expression text of the fields: s1, "ANY (s1)", "ALL (s1)", "DEFAULT",
// "s1 AND s2", s1 (an IN list without parentheses), "s1 (SOUNDS)",
// "s1 ESCAPE s2"; "" when a part it needs is empty.
QString write(Layout layout, const Fields& fields);

// The fields an expression text reads as. "ANY (" and "ALL (" count only with
// the ")" that ends the text; " AND ", " ESCAPE " and " (SOUNDS)" only with
// their blanks and outside quoted literals and brackets, so a value holding
// those letters stays whole. A text of any other layout reads as its first
// field.
Fields read(Layout layout, const QString& text);

}  // namespace TessaryCDCon::ConstraintExpression
