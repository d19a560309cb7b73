#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace TessaryMan {

// The [name] parameters of one statement, found outside string literals and
// quoted identifiers (a doubled quote does not end either). A [ that is never
// closed, and everything after it, stays text.
class StatementParameters {
public:
    explicit StatementParameters(const QString& statement);

    // The names in text order; an empty pair [] gives an empty name.
    const QStringList& names() const { return names_; }
    // The statement with every recognised parameter, brackets included,
    // removed.
    const QString& reducedText() const { return reducedText_; }
    // The reduced text with each value put where its parameter stood, exactly
    // as typed; values beyond the number of parameters are ignored.
    QString substituted(const QStringList& values) const;

private:
    QString reducedText_;
    QStringList names_;
    QList<qsizetype> positions_;
};

}  // namespace TessaryMan
