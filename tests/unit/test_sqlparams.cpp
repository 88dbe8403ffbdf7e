/*
 * Checks the functions that work on SQL text: named parameters become question marks plus a list
 * of names, a trailing ORDER BY is cut off, and a plain identifier is told from other text. The
 * parameter cases form a table that one test body runs through, each as a test with its own name.
 * The other two functions are called directly, and no database is needed.
 */
#include "fb/SqlParams.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct ParamCase
{
    const char *name;
    QString sql;
    QString expectedSql;
    // One upper-case entry for each question mark, in order: a = :P1 or b = :p1 gives P1 twice.
    QStringList expectedNames;
};

class NamedParams : public ::testing::TestWithParam<ParamCase>
{
};

TEST_P(NamedParams, TurnsNamesIntoPositions)
{
    const ParamCase &c = GetParam();
    const fb::ParsedSql p = fb::parseNamedParams(c.sql);
    EXPECT_EQ(p.sql, c.expectedSql);
    EXPECT_EQ(p.names, c.expectedNames);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NamedParams,
    ::testing::Values(
        ParamCase{"plain", u"select * from rehber where id = :ID"_s, u"select * from rehber where id = ?"_s,
                  {u"ID"_s}},
        ParamCase{"lower case name is upper-cased", u"where teklif_id = :id"_s, u"where teklif_id = ?"_s,
                  {u"ID"_s}},
        ParamCase{"repeated name keeps both positions", u"a = :P1 or b = :p1 and c = :X_2"_s,
                  u"a = ? or b = ? and c = ?"_s, {u"P1"_s, u"P1"_s, u"X_2"_s}},
        ParamCase{"colon inside a string literal", u"select 'saat 10:30 :NOT' from t where a = :A"_s,
                  u"select 'saat 10:30 :NOT' from t where a = ?"_s, {u"A"_s}},
        ParamCase{"doubled quote inside a literal", u"where x = 'O''Neil :Q' and y = :Y"_s,
                  u"where x = 'O''Neil :Q' and y = ?"_s, {u"Y"_s}},
        ParamCase{"line comment", u"select 1 -- :NOT a param\nfrom t where a=:A"_s,
                  u"select 1 -- :NOT a param\nfrom t where a=?"_s, {u"A"_s}},
        ParamCase{"block comment", u"select /* :NOT */ 1 from t where a=:A"_s,
                  u"select /* :NOT */ 1 from t where a=?"_s, {u"A"_s}},
        ParamCase{"quoted identifier", u"select \"A:B\" from t where a=:A"_s, u"select \"A:B\" from t where a=?"_s,
                  {u"A"_s}},
        ParamCase{"colon not followed by a name", u"select a from t where b = ':' || :B"_s,
                  u"select a from t where b = ':' || ?"_s, {u"B"_s}},
        ParamCase{"Turkish text stays as it is", u"where unvani = 'Çağrı: İş' and id=:ID"_s,
                  u"where unvani = 'Çağrı: İş' and id=?"_s, {u"ID"_s}}),
    [](const ::testing::TestParamInfo<ParamCase> &info) {
        // GoogleTest takes only ASCII letters, digits and underscores here and wants unique names,
        // so two cases must not differ in punctuation alone: "a b" and "a-b" would both become
        // a_b.
        std::string n = info.param.name;
        for (char &ch : n)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });

TEST(StripOrderBy, RemovesOnlyTheTrailingTopLevelClause)
{
    EXPECT_EQ(fb::stripTrailingOrderBy(u"SELECT * FROM T WHERE A = :ID ORDER BY SIRA"_s),
              u"SELECT * FROM T WHERE A = :ID"_s);
    // Letter case and the number of spaces between the two words do not matter, and the space
    // before the clause goes with it.
    EXPECT_EQ(fb::stripTrailingOrderBy(u"select * from t order  by id desc"_s), u"select * from t"_s);
    // An ORDER BY inside a sub-select or a literal is not the statement's own.
    EXPECT_EQ(fb::stripTrailingOrderBy(u"select (select first 1 a from x order by a) from t"_s),
              u"select (select first 1 a from x order by a) from t"_s);
    EXPECT_EQ(fb::stripTrailingOrderBy(u"select 'order by' from t"_s), u"select 'order by' from t"_s);
    // The letters order_by inside a longer word are no keyword.
    EXPECT_EQ(fb::stripTrailingOrderBy(u"select border_by from t"_s), u"select border_by from t"_s);
}

TEST(PlainIdentifier, AcceptsGeneratorNamesOnly)
{
    EXPECT_TRUE(fb::isPlainIdentifier(u"GEN_TEKLIF_ID"_s));
    // The whole text has to be an identifier; a good beginning is not enough.
    EXPECT_FALSE(fb::isPlainIdentifier(u"GEN_X, 1) FROM RDB$DATABASE; --"_s));
    // A digit is refused only as the first character here; an empty name is refused as well.
    EXPECT_FALSE(fb::isPlainIdentifier(u"1GEN"_s));
    EXPECT_FALSE(fb::isPlainIdentifier(QString()));
}

} // namespace
