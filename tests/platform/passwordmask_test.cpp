// Statements written to logs and traces keep everything but the password.
#include "platform/sqldialect/passwordmask.h"

#include <gtest/gtest.h>

using SqlDialect::maskPasswords;

// Each row compares the whole result, so it pins the mask as well as the text that must come
// through untouched. The mask is five asterisks in apostrophes whatever the form or length of the
// value, so it tells nothing of either.
TEST(PasswordMask, ReplacesTheValueAfterPassword)
{
    struct Case {
        const char* input;
        const char* output;
    };
    // The E or U& prefix and the dollar tag go with the value, while a comment before it stays. In
    // $t$a$$b$t$ the inner $$ does not end the value, only the second $t$ does. A literal
    // continued on the next line is masked part by part, but after a bare word such as secret the
    // 'x' on the next line is no part of the value. NULL stays as it is.
    const Case cases[] = {
        {R"(CREATE USER "U1" PASSWORD 'geheim' DBA)", R"(CREATE USER "U1" PASSWORD '*****' DBA)"},
        {R"(CREATE ROLE u LOGIN password 'it''s' VALID UNTIL 'infinity')",
         R"(CREATE ROLE u LOGIN password '*****' VALID UNTIL 'infinity')"},
        {R"(ALTER ROLE "u" WITH ENCRYPTED PASSWORD 'SCRAM-SHA-256$4096:abc')",
         R"(ALTER ROLE "u" WITH ENCRYPTED PASSWORD '*****')"},
        {R"(ALTER ROLE u PASSWORD E'se\'cret' LOGIN)", R"(ALTER ROLE u PASSWORD '*****' LOGIN)"},
        {R"(ALTER ROLE u PASSWORD /*c*/ 'x')", R"(ALTER ROLE u PASSWORD /*c*/ '*****')"},
        {"ALTER ROLE u PASSWORD -- c\n  $$x$$;", "ALTER ROLE u PASSWORD -- c\n  '*****';"},
        {R"(ALTER ROLE u PASSWORD $t$a$$b$t$)", R"(ALTER ROLE u PASSWORD '*****')"},
        {R"(ALTER ROLE u PASSWORD U&'d\0061t')", R"(ALTER ROLE u PASSWORD '*****')"},
        {R"(CREATE USER u1 PASSWORD secret)", R"(CREATE USER u1 PASSWORD '*****')"},
        {R"(CREATE USER u1 PASSWORD "Sec ret" RESOURCE)", R"(CREATE USER u1 PASSWORD '*****' RESOURCE)"},
        {R"(CREATE USER u1 PASSWORD 12345)", R"(CREATE USER u1 PASSWORD '*****')"},
        {R"(ALTER USER a PASSWORD 'x'; ALTER USER b PASSWORD 'y')",
         R"(ALTER USER a PASSWORD '*****'; ALTER USER b PASSWORD '*****')"},
        {"ALTER ROLE u PASSWORD 'ab'\n's3cr'", "ALTER ROLE u PASSWORD '*****'\n'*****'"},
        {"ALTER ROLE u PASSWORD E'a'\n  -- part two\n  'b'\n'c' LOGIN",
         "ALTER ROLE u PASSWORD '*****'\n  -- part two\n  '*****'\n'*****' LOGIN"},
        {"CREATE USER u1 PASSWORD secret\n'x'", "CREATE USER u1 PASSWORD '*****'\n'x'"},
        {R"(ALTER ROLE u PASSWORD NULL)", R"(ALTER ROLE u PASSWORD NULL)"},
        {R"(CREATE USER password PASSWORD 'geheim')", R"(CREATE USER password PASSWORD '*****')"},
        {R"(ALTER ROLE u PASSWORD password)", R"(ALTER ROLE u PASSWORD '*****')"},
        {R"(SELECT 'password x', "PASSWORD" FROM t WHERE c = 'x')",
         R"(SELECT 'password x', "PASSWORD" FROM t WHERE c = 'x')"},
        {R"(SELECT password FROM users)", R"(SELECT password FROM users)"},
        {R"(SELECT 1)", R"(SELECT 1)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(maskPasswords(QString::fromUtf8(c.input)).toStdString(), c.output) << c.input;
}

TEST(PasswordMask, MasksTheRestOfAStatementThatDoesNotLex)
{
    // The value closes after 'se', and the last apostrophe opens a literal that never ends. The
    // mask then covers everything from the value on, LOGIN included.
    EXPECT_EQ(maskPasswords(QStringLiteral("ALTER ROLE u PASSWORD 'se'cret' LOGIN")).toStdString(),
              "ALTER ROLE u PASSWORD '*****'");
    EXPECT_EQ(maskPasswords(QStringLiteral("ALTER ROLE u Password E'open")).toStdString(),
              "ALTER ROLE u Password '*****'");
    // With no password in it, text that does not lex comes back unchanged.
    EXPECT_EQ(maskPasswords(QStringLiteral("SELECT 'open")).toStdString(), "SELECT 'open");
}
