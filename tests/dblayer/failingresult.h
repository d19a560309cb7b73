#pragma once

// Results that fail midway, for tests of what a reader gets before the
// failure: 5,000 rows of (g, 'v' || g), which the driver reads in blocks of
// the connect string's Fetch rows.

#include <QString>

#include <array>
#include <string>
#include <vector>

namespace DblTest {

enum class FetchFailure {
    SessionEnded,  // the backend is terminated once `reached` rows came
    Escape,        // Escape goes down once `reached` rows came; rows after 1,200 take 2 ms each
    RowError,      // the server fails the row 2,100 (division by zero)
};

struct FailingResult {
    const char* name;
    FetchFailure failure;
    QString statement;
    QString sqlState;  // of the failed fetch
};

inline const std::array<FailingResult, 3> failingResults = {{
    {"SessionEnded", FetchFailure::SessionEnded, QStringLiteral("SELECT g, 'v' || g AS v FROM generate_series(1, 5000) g"),
     QStringLiteral("57P01")},
    {"Escape", FetchFailure::Escape,
     QStringLiteral("SELECT g, 'v' || g AS v, CASE WHEN g > 1200 THEN pg_sleep(0.002)::text END AS pause "
                    "FROM generate_series(1, 5000) g"),
     QStringLiteral("57014")},
    {"RowError", FetchFailure::RowError,
     QStringLiteral("SELECT g, 'v' || g AS v, 1 / (2100 - g) AS inverse FROM generate_series(1, 5000) g"),
     QStringLiteral("22012")},
}};

// A failing result read on a connection whose driver reads blocks of
// `block` rows.
struct FailingCase {
    const FailingResult& failing;
    int block;
    std::string name() const { return std::string(failing.name) + ", blocks of " + std::to_string(block); }
};

// Each failing result, in the driver's default blocks of 1,000 rows and in
// blocks of 300, so that nothing leans on the default.
inline std::vector<FailingCase> failingCases()
{
    std::vector<FailingCase> cases;
    for (const int block : {1000, 300})
        for (const FailingResult& failing : failingResults)
            cases.push_back({failing, block});
    return cases;
}

// The rows a row-by-row read hands out before the failure, in blocks of
// `block` rows: those of the block the driver held when the session ended or
// Escape went down (after `reached` rows), or those of the blocks before the
// failing row.
inline int rowsBeforeFailure(FetchFailure failure, int block, int reached)
{
    if (failure == FetchFailure::RowError)
        return (2100 - 1) / block * block;
    return (reached + block - 1) / block * block;
}

}  // namespace DblTest
