// Every statement in PostgreSQL's own syntax that the test suite sends to the
// server passes the dialect layer unchanged. The statements are the SQL string
// literals of the test sources (adjacent literals joined, as the compiler
// joins them).
#include "platform/sqldialect/sqldialect.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// The C++ string literals of a source text, adjacent ones joined. Raw
// literals are skipped: the suite writes the workbench's own forms that way.
QStringList literals(const QString& source)
{
    static const QRegularExpression literal(QStringLiteral(R"re("((?:[^"\\\n]|\\.)*)")re"));
    static const QRegularExpression between(QStringLiteral(R"(^\s*$)"));
    QStringList result;
    QString current;
    qsizetype lastEnd = -1;
    for (auto it = literal.globalMatch(source); it.hasNext();) {
        const auto match = it.next();
        if (match.capturedStart() > 0 && source.at(match.capturedStart() - 1) == u'R')
            continue;
        const bool adjacent = lastEnd >= 0
            && between.match(source.mid(lastEnd, match.capturedStart() - lastEnd)).hasMatch();
        if (!adjacent && !current.isEmpty()) {
            result.append(current);
            current.clear();
        }
        QString text = match.captured(1);
        text.replace(QStringLiteral("\\n"), QStringLiteral("\n"))
            .replace(QStringLiteral("\\r"), QStringLiteral("\r"))
            .replace(QStringLiteral("\\t"), QStringLiteral("\t"))
            .replace(QStringLiteral("\\\""), QStringLiteral("\""))
            .replace(QStringLiteral("\\'"), QStringLiteral("'"))
            .replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
        current += text;
        lastEnd = match.capturedEnd();
    }
    if (!current.isEmpty())
        result.append(current);
    return result;
}

bool looksLikeSql(const QString& text)
{
    static const QRegularExpression statement(
        QStringLiteral("^\\s*(select|insert|update|delete|create|drop|alter|call|with|begin|set|show|explain|grant|"
                       "revoke|comment|truncate|do)\\s"),
        QRegularExpression::CaseInsensitiveOption);
    // "(+)" marks the workbench's own outer joins, which are translated by
    // design, never PostgreSQL's SQL.
    return statement.match(text).hasMatch() && !text.contains(u'%') && !text.contains(QStringLiteral("(+)"));
}

// Literals that hold the workbench's own forms on purpose (the driver's tests
// send them to see them translated) or that are no statement at all.
const QStringList notPostgreSql = {
    QStringLiteral("SELECT count(*) FROM withdefault WHERE x = DEFAULT"),
    QStringLiteral("SELECT 1 WHERE 1 = DEFAULT"),
    QStringLiteral("DELETE CASCADE"),  // foreign key rules in the catalog
    QStringLiteral("DELETE SET NULL"),
    QStringLiteral("Delete Joi&n"),    // a menu caption
};

}  // namespace

TEST(SqlDialect, StatementsTheTestsSendPassUnchanged)
{
    const QString root = qEnvironmentVariable("TESSARY_SOURCE_DIR") + QStringLiteral("/tests");
    int checked = 0;
    for (QDirIterator files(root, {QStringLiteral("*dbtest.cpp"), QStringLiteral("*_test.cpp")}, QDir::Files,
                            QDirIterator::Subdirectories);
         files.hasNext();) {
        const QString path = files.next();
        if (path.contains(QStringLiteral("sqldialect")))
            continue;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        for (const QString& text : literals(QString::fromUtf8(file.readAll()))) {
            if (!looksLikeSql(text) || notPostgreSql.contains(text))
                continue;
            const auto translation = SqlDialect::translate(text, [](const QString&) { return std::nullopt; });
            ++checked;
            EXPECT_TRUE(translation.refusal.isEmpty() && translation.statements == QStringList{text})
                << path.toStdString() << ": " << text.toStdString() << "\n  became: "
                << translation.statements.join(" | ").toStdString() << translation.refusal.toStdString();
        }
    }
    EXPECT_GT(checked, 0) << "no statements found in the test sources";
}
