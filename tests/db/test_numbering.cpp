// Quotation and order numbers from the counters of the settings row, over a
// real, empty company database.

#include "TestSupport.h"

#include "data/Numbering.h"
#include "data/datamodul.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Checks counter arithmetic on plain strings, then number issuing against the settings row of a
// temporary company database. The fixture's tests write a counter and its flag through
// setSettings, which posts and commits, build a DocumentNumbering over that same dataset, and
// compare what issue, pending and advance return with the row in memory. A second data module,
// opened by committed, tells a value that was only posted from one that was committed. The date
// comes from the fixture's today through a lambda, so a test can let the month change between
// issuing and saving.
TEST(IncrementCounter, CountsDigitsAndCapitalsWithCarry)
{
    // A digit wraps from 9 to 0 and a capital from Z to A, each carrying one place left: A9Z9
    // becomes B0A0. A carry past the leftmost place is dropped, which keeps the length. Lowercase
    // letters and Ş neither count nor absorb the carry, so a9 gives a0.
    const struct
    {
        QString in;
        QString out;
    } cases[] = {
        {u"000123"_s, u"000124"_s},
        {u"000199"_s, u"000200"_s},
        {u"AB09"_s, u"AB10"_s},
        {u"A9Z9"_s, u"B0A0"_s},
        {u"AZ"_s, u"BA"_s},
        {u"Y"_s, u"Z"_s},
        {u"999999"_s, u"000000"_s},
        {u"9Z9"_s, u"0A0"_s},
        {u"ZZ"_s, u"AA"_s},
        {u""_s, u""_s},
        // Other characters keep their place; the carry passes them.
        {u"12-9"_s, u"13-0"_s},
        {u"T/19"_s, u"T/20"_s},
        {u"Ş-99"_s, u"Ş-00"_s},
        {u"a9"_s, u"a0"_s},
        {u"9a"_s, u"0a"_s},
        {u"2024 09"_s, u"2024 10"_s},
    };
    for (const auto &c : cases)
        EXPECT_EQ(kv::incrementCounter(c.in), c.out) << c.in.toStdString();
}

class NumberingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        path = kvtest::makeCompanyDatabase(tmp.path());
        dm = std::make_unique<kv::TFrm_DataModule>();
        dm->connectToPath(kvtest::embedded(path));
        dm->Tbl_Tanimlar->open();
        // The tests write and read the current row without positioning, which needs exactly one
        // row here.
        ASSERT_EQ(dm->Tbl_Tanimlar->rowCount(), 1);
    }

    // Puts the counter and its prefix flag into the settings row and commits them.
    void setSettings(const QVariant &counter, const QVariant &flag,
                     const QString &counterColumn = u"TEKLIF_NO"_s,
                     const QString &flagColumn = u"TEKLIFNO_TARIHAY"_s)
    {
        kv::Dataset *s = dm->Tbl_Tanimlar;
        s->setValue(counterColumn, counter);
        s->setValue(flagColumn, flag);
        s->post();
        // Keeps the transaction going after the commit, so the dataset stays in use while another
        // connection can already see the row.
        dm->Tr_Tanim.commitRetaining();
    }

    kv::DocumentNumbering quotations()
    {
        // The lambda reads today when it is called, not when the numbering is built, so a later
        // change of today reaches an existing object. The object must not outlive the fixture.
        return {dm->Tbl_Tanimlar, u"TEKLIF_NO"_s, u"TEKLIFNO_TARIHAY"_s, [this] { return today; }};
    }

    QVariant setting(const QString &column) const { return dm->Tbl_Tanimlar->value(column); }

    // What another program sees: the committed settings row.
    QVariant committed(const QString &column) const
    {
        kv::TFrm_DataModule other;
        other.connectToPath(kvtest::embedded(path));
        other.Tbl_Tanimlar->open();
        return other.Tbl_Tanimlar->value(column);
    }

    kvtest::TempFolder tmp;
    QString path;
    // Declared after tmp, so it is destroyed first and the data module is gone before the folder
    // object is.
    std::unique_ptr<kv::TFrm_DataModule> dm;
    QDate today{2024, 11, 15};
};

TEST_F(NumberingTest, NullCounterStartsAtOneAndIsPostedButNotCommitted)
{
    setSettings(QVariant(), u"False"_s);
    auto numbering = quotations();
    EXPECT_EQ(numbering.issue(), u"000001"_s);
    EXPECT_EQ(numbering.pending(), u"000001"_s);
    // Issuing replaced the null with zeros, the value just before the first number. Browse state
    // shows the edit was posted, and the second connection still finds null.
    EXPECT_EQ(setting(u"TEKLIF_NO"_s).toString(), u"000000"_s);
    EXPECT_EQ(dm->Tbl_Tanimlar->state(), kv::Dataset::State::Browse);
    EXPECT_TRUE(committed(u"TEKLIF_NO"_s).isNull());
}

TEST_F(NumberingTest, PrefixUnlessTheFlagIsExactlyFalse)
{
    // The flag is compared as exact text, so null, empty and lowercase false all keep the prefix.
    // It is month, two-digit year and a slash: 31 January 2009 gives 0109/.
    const struct
    {
        QVariant flag;
        QDate date;
        QString expected;
    } cases[] = {
        {QVariant(), {2024, 11, 15}, u"1124/000124"_s}, {u""_s, {2024, 11, 15}, u"1124/000124"_s},
        {u"True"_s, {2009, 1, 31}, u"0109/000124"_s},   {u"false"_s, {2030, 12, 1}, u"1230/000124"_s},
        {u"False"_s, {2024, 11, 15}, u"000124"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.flag.toString().toStdString());
        setSettings(u"000123"_s, c.flag);
        today = c.date;
        auto numbering = quotations();
        EXPECT_EQ(numbering.issue(), c.expected);
        // The pending value is the bare counter without the prefix, the same form the settings row
        // stores.
        EXPECT_EQ(numbering.pending(), u"000124"_s);
    }
}

TEST_F(NumberingTest, IssuingReadsTheRowInMemoryAndLeavesTheCounter)
{
    setSettings(u"000123"_s, u"False"_s);
    auto numbering = quotations();
    EXPECT_EQ(numbering.issue(), u"000124"_s);
    // A second issue repeats the number because only advance moves the counter; an abandoned
    // document uses none up.
    EXPECT_EQ(numbering.issue(), u"000124"_s);
    EXPECT_EQ(setting(u"TEKLIF_NO"_s).toString(), u"000123"_s);

    // An unsaved edit of the settings row counts; the database is not re-read.
    dm->Tbl_Tanimlar->setValue(u"TEKLIF_NO"_s, u"000500"_s);
    EXPECT_EQ(numbering.issue(), u"000501"_s);
    EXPECT_EQ(committed(u"TEKLIF_NO"_s).toString(), u"000123"_s);
}

TEST_F(NumberingTest, SavingWithTheIssuedNumberAdvancesAndCommits)
{
    // Orders: the order columns move, the quotation counter stays.
    setSettings(u"000123"_s, QVariant(), u"SIPARIS_NO"_s, u"SIPARISNO_TARIHAY"_s);
    kv::DocumentNumbering orders(dm->Tbl_Tanimlar, u"SIPARIS_NO"_s, u"SIPARISNO_TARIHAY"_s,
                                 [this] { return today; });
    const QString number = orders.issue();
    ASSERT_EQ(number, u"1124/000124"_s);

    EXPECT_TRUE(orders.advance(number));
    EXPECT_EQ(setting(u"SIPARIS_NO"_s).toString(), u"000124"_s);
    EXPECT_EQ(dm->Tbl_Tanimlar->state(), kv::Dataset::State::Browse);
    EXPECT_EQ(committed(u"SIPARIS_NO"_s).toString(), u"000124"_s);
    // The quotation counter still has the four zeros a new company database starts with.
    EXPECT_EQ(committed(u"TEKLIF_NO"_s).toString(), u"0000"_s);
    EXPECT_EQ(orders.issue(), u"1124/000125"_s);
}

TEST_F(NumberingTest, SavingWithAnotherNumberLeavesTheCounter)
{
    const struct
    {
        const char *why;
        bool keepsIssued; // the editor saves the number it was given
        QString saved;
        QDate saveDate;
    } cases[] = {
        {"typed by hand", false, u"1124/000999"_s, {2024, 11, 30}},
        {"prefix removed", false, u"000124"_s, {2024, 11, 30}},
        {"month changed before saving", true, {}, {2024, 12, 1}},
        {"no number", false, {}, {2024, 11, 30}},
    };
    // Written once for all cases: each must leave the counter at 000123 for the next one.
    setSettings(u"000123"_s, u"True"_s);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        today = {2024, 11, 30};
        auto numbering = quotations();
        const QString issued = numbering.issue();
        // Issued on 30 November the number is 1124/000124. On 1 December the prefix would be
        // 1224/, so the issued number no longer matches and the counter stays.
        today = c.saveDate;
        const QString saved = c.keepsIssued ? issued : c.saved;
        EXPECT_FALSE(numbering.advance(saved));
        EXPECT_EQ(setting(u"TEKLIF_NO"_s).toString(), u"000123"_s);
    }
    EXPECT_EQ(committed(u"TEKLIF_NO"_s).toString(), u"000123"_s);
}

TEST_F(NumberingTest, CounterWrapsWithoutGrowing)
{
    setSettings(u"999999"_s, u"False"_s);
    auto numbering = quotations();
    const QString number = numbering.issue();
    EXPECT_EQ(number, u"000000"_s);
    // The wrapped number counts as issued like any other, so zeros are committed over the nines.
    EXPECT_TRUE(numbering.advance(number));
    EXPECT_EQ(committed(u"TEKLIF_NO"_s).toString(), u"000000"_s);
}

TEST_F(NumberingTest, EmptyCounterStaysEmpty)
{
    setSettings(u""_s, QVariant());
    // Null and empty must stay distinct in the row: null starts the counter at zeros, while empty
    // has no digits to count and leaves the prefix alone as the number.
    ASSERT_FALSE(setting(u"TEKLIF_NO"_s).isNull());
    auto numbering = quotations();
    EXPECT_EQ(numbering.issue(), u"1124/"_s);
    EXPECT_EQ(numbering.pending(), u""_s);
    EXPECT_EQ(setting(u"TEKLIF_NO"_s).toString(), u""_s);

    setSettings(u""_s, u"False"_s);
    EXPECT_EQ(numbering.issue(), u""_s);
    // An empty number is never "saved with the issued number".
    EXPECT_FALSE(numbering.advance(u""_s));
}

} // namespace
