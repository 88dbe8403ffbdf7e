/*
 * Checks that kv::splitSqlScript cuts a script into statements without their terminators, first on
 * a small script full of awkward spots and then on the three built-in scripts.
 */
#include "data/SchemaScript.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(SqlScript, SplitsStatementsAndTriggerBlocks)
{
    const QString script = uR"(-- header comment; with a semicolon
CREATE TABLE A (ID INTEGER, T VARCHAR(10));
/* block; comment */
INSERT INTO A VALUES (1, 'x;y');
SET TERM ^ ;
CREATE TRIGGER T_A FOR A BEFORE INSERT AS
BEGIN
  NEW.T = 'a;b'; -- inside the body
END^
SET TERM ; ^
COMMIT;
INSERT INTO A VALUES (2, 'it''s')
)"_s;
    const QStringList parts = kv::splitSqlScript(script);
    // The two SET TERM lines only switch the terminator and are not returned, and the last INSERT
    // counts although nothing ends it. A shorter list must stop the test here, before parts[4] is
    // read.
    ASSERT_EQ(parts.size(), 5) << parts.join(u"\n---\n"_s).toStdString();
    EXPECT_EQ(parts[0], u"CREATE TABLE A (ID INTEGER, T VARCHAR(10))"_s);
    EXPECT_EQ(parts[1], u"INSERT INTO A VALUES (1, 'x;y')"_s);
    EXPECT_TRUE(parts[2].startsWith(u"CREATE TRIGGER T_A"_s));
    EXPECT_TRUE(parts[2].contains(u"NEW.T = 'a;b';"_s));
    // Inside the trigger ^ ends the statement, so the body keeps its semicolons and only the ^
    // after END goes.
    EXPECT_TRUE(parts[2].endsWith(u"END"_s));
    EXPECT_EQ(parts[3], u"COMMIT"_s);
    EXPECT_EQ(parts[4], u"INSERT INTO A VALUES (2, 'it''s')"_s);
}

TEST(SqlScript, BuiltInScriptsSplitIntoStatements)
{
    // Every statement of the shipped scripts starts with a keyword we expect, so a
    // stray terminator inside a comment or literal would show up here.
    for (const QString &script : {kv::registrySchemaScript(), kv::companySchemaScript(), kv::companyDefaultsScript()}) {
        const QStringList parts = kv::splitSqlScript(script);
        ASSERT_FALSE(parts.isEmpty());
        for (const QString &p : parts) {
            // The text up to the first space, so a line break right after the keyword would fail
            // the check too.
            const QString head = p.section(u' ', 0, 0).toUpper();
            EXPECT_TRUE(head == u"CREATE"_s || head == u"INSERT"_s || head == u"ALTER"_s || head == u"UPDATE"_s)
                << p.left(120).toStdString();
        }
    }
}
