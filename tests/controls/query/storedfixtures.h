#pragma once

#include "controls/query/visualquery/querydesign.h"

#include <QChar>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <vector>

namespace QueryTest {

// Records of the stored texts: Chr(1) between records, Chr(2) after each
// field, Chr(4) between the parts of a description.
namespace StoredTexts {

inline const QChar chr1(1);
inline const QChar chr2(2);
inline const QChar chr4(4);

inline QString fields(const QStringList& values)
{
    QString record;
    for (const QString& value : values)
        record += value + chr2;
    return record;
}

inline QString tableInfo(const QString& owner, const QString& table, int number, int occurrence)
{
    return QStringList{'"' + owner + '"', '"' + table + '"', "1", QString::number(number), QString::number(occurrence)}
        .join(chr4);
}

inline QString tableRecord(const QString& info, int left, int top)
{
    return fields({info, QString::number(left), QString::number(top), info});
}

inline QString columnInfo(const QString& owner, const QString& table, int number, int occurrence, const QString& column)
{
    return tableInfo(owner, table, number, occurrence) + chr4 + '"' + column + '"' + chr4 + "2" + chr4 + "1";
}

// viewData of one column: its description, then the cells of rows 1 onward.
inline QString viewOf(const QString& info, const QStringList& cells)
{
    QStringList records{fields({info})};
    for (int row = 1; row < TessaryQCon::CriteriaColumn::rows; ++row)
        records << fields({row - 1 < cells.size() ? cells.at(row - 1) : QString()});
    return records.join(chr1);
}

}  // namespace StoredTexts

// A stored Visual Query of the fuzzing corpus: its tableData, joinData and
// viewData.
struct StoredFixture {
    QString name;
    QString tables;
    QString joins;
    QString views;
};

inline std::vector<StoredFixture> storedFixtures()
{
    const QDir corpus(qEnvironmentVariable("TESSARY_SOURCE_DIR") + QStringLiteral("/fuzz/corpus/visual_query"));
    std::vector<StoredFixture> fixtures;
    for (const QString& name : corpus.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
        QFile file(corpus.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        const QStringList parts = QString::fromUtf8(file.readAll()).split(QChar(30));
        EXPECT_EQ(parts.size(), 3) << name.toStdString();
        fixtures.push_back({name, parts.value(0), parts.value(1), parts.value(2)});
    }
    EXPECT_GE(fixtures.size(), 5u) << corpus.path().toStdString();
    return fixtures;
}

}  // namespace QueryTest
