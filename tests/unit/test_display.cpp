// Number patterns in Turkish separators and the shared money / quantity styles.

#include "data/DisplayStyles.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Checks how numbers become Turkish-style text, with '.' between thousands and ',' before
// decimals, and how the shared styles build the patterns for it. The FormatNumber tests feed rows
// of value, pattern and expected text through one helper into kv::formatNumber. The DisplayStyles
// tests change decimals or currency through setters, then look at both the stored patterns and the
// text that display() and edit() give. Each test builds its own DisplayStyles, so no style state
// passes between tests, but within a test the order of the setter calls matters.
struct FormatCase
{
    double value;
    // Up to three sections split by ';': positive, negative, zero. Text in single or double quotes
    // is literal, so a ';' inside quotes does not split.
    QString pattern;
    QString expected;
};

void expectFormats(const std::vector<FormatCase> &cases)
{
    // A mismatch does not stop the loop, so the remaining rows still run. The failure is reported
    // at this shared line, so the message has to carry the value and pattern to identify the row.
    for (const FormatCase &c : cases)
        EXPECT_EQ(kv::formatNumber(c.value, c.pattern), c.expected)
            << "value " << c.value << " pattern \"" << c.pattern.toStdString() << '"';
}

// A comma in the pattern turns grouping on, and spaces are literal text. A value of 1234.56 with
// ",0.00 ;-,0.00 " therefore ends in a space that belongs to the expected result. A negative
// section is given the number without its sign, so it must write its own minus or brackets.
TEST(FormatNumber, SeparatorsSectionsAndLiterals)
{
    expectFormats({
        {1234.56, u",0.00 ;-,0.00 "_s, u"1.234,56 "_s},
        {-1234.56, u",0.00 ;-,0.00 "_s, u"-1.234,56 "_s},
        {1234567, u",0 ;-,0 "_s, u"1.234.567 "_s},
        {-1234567, u",0;-,0"_s, u"-1.234.567"_s},
        {1234, u"0"_s, u"1234"_s}, // no "," no groups
        {1234, u"#,##0"_s, u"1.234"_s},
        {999, u",0"_s, u"999"_s},
        {1e9, u",0 ;-,0 "_s, u"1.000.000.000 "_s},
        {123456789012345.0, u",0.00"_s, u"123.456.789.012.345,00"_s},
        {1e20, u",0"_s, u"100.000.000.000.000.000.000"_s},
        {1234567.891, u",0.00"_s, u"1.234.567,89"_s},
        {1234.5, u",0.00 USD ;-,0.00 USD"_s, u"1.234,50 USD "_s},
        {-1234.5, u",0.00 USD ;-,0.00 USD"_s, u"-1.234,50 USD"_s},
        {-1234.5, u",0.00 USD ;,0.00 USD-"_s, u"1.234,50 USD-"_s}, // the section brings its own sign
        {12.5, u",0.00 %"_s, u"12,50 %"_s},
        {-12.5, u",0.00 %"_s, u"-12,50 %"_s}, // no negative section: a leading minus
        {-12.5, u",0.00;"_s, u"-12,50"_s},    // an empty negative section counts as none
        {1234.5, u",0.00 T.L."_s, u"1.234,50 T.L."_s},
        {5, u"'Toplam: '0.00' TL'"_s, u"Toplam: 5,00 TL"_s},
        {1234, u"0 '#.0;'"_s, u"1234 #.0;"_s}, // quoted placeholders and ";" stay text
        {3, u"0\" adet\""_s, u"3 adet"_s},
        {1234.5, QString(), u"1234,5"_s},
    });
}

TEST(FormatNumber, DecimalsAndOptionalDigits)
{
    expectFormats({
        {1.23456, u",0.0000;-,0.0000"_s, u"1,2346"_s},
        {2.5, u"0"_s, u"3"_s},
        {-2.5, u"0"_s, u"-3"_s},
        {0.5, u",0 ;-,0 "_s, u"1 "_s},
        {-0.5, u",0 ;-,0 "_s, u"-1 "_s},
        {1.5, u"0.##"_s, u"1,5"_s},
        {1, u"0.##"_s, u"1"_s},
        {1.234, u"0.0#"_s, u"1,23"_s},
        {1.2, u"0.0#"_s, u"1,2"_s},
        {0.5, u"#.##"_s, u",5"_s},
        {7, u"000"_s, u"007"_s},
        {999.995, u",0.00"_s, u"1.000,00"_s}, // carry into a new group
        {9.9996, u"0.000"_s, u"10,000"_s},
        {0.30000000000000004, u"0.00"_s, u"0,30"_s},
        {5e-7, u"0.000000"_s, u"0,000001"_s},
    });
}

// The double for 1.005 lies slightly below it, so rounding the stored value would give 1,00
// instead of 1,01. The 1.0049999 row guards the other side: a correction that is too generous
// would push it up to 1,01.
TEST(FormatNumber, HalfwayValuesRoundAwayFromZero)
{
    // Binary doubles sit just below or above these; the typed value decides.
    expectFormats({
        {0.125, u"0.00"_s, u"0,13"_s},
        {2.675, u"0.00"_s, u"2,68"_s},
        {1.005, u"0.00"_s, u"1,01"_s},
        {1.015, u"0.00"_s, u"1,02"_s},
        {-2.675, u",0.00;-,0.00"_s, u"-2,68"_s},
        {-1.005, u"0.00"_s, u"-1,01"_s},
        {1.0049999, u"0.00"_s, u"1,00"_s},
    });
}

// The section is chosen from the rounded value, not the raw one. With two decimals -0.004 becomes
// zero, so it shows no minus, and 0.001 takes the zero section when there is one.
TEST(FormatNumber, ZeroAndValuesThatRoundToZero)
{
    expectFormats({
        {-0.004, u",0.00 ;-,0.00 "_s, u"0,00 "_s},
        {-0.004, u"0.00"_s, u"0,00"_s},
        {-0.0, u",0.00 ;-,0.00 "_s, u"0,00 "_s},
        {-0.4, u",0 ;-,0 "_s, u"0 "_s},
        {0, u",0.00;-,0.00;'yok'"_s, u"yok"_s},
        {0.001, u",0.00;-,0.00;'yok'"_s, u"yok"_s},
        {-0.001, u",0.00;-,0.00;'yok'"_s, u"yok"_s},
        {5, u",0.00;-,0.00;'yok'"_s, u"5,00"_s},
        {-5, u",0.00;(,0.00);'yok'"_s, u"(5,00)"_s},
        {0, u",0.00;-,0.00;"_s, u"0,00"_s}, // empty zero section: the positive one
    });
}

// A style must be usable before any setter has run. Money's edit text keeps the trailing space,
// while quantity's, at zero decimals, has none.
TEST(DisplayStyles, StateBeforeTheFirstSetUp)
{
    const kv::DisplayStyles s;
    EXPECT_EQ(s.money.decimals, 3);
    EXPECT_EQ(s.money.display(1234.5), u"1.234,500 "_s);
    EXPECT_EQ(s.money.edit(-1234.5), u"-1.234,500 "_s);
    EXPECT_EQ(s.quantity.decimals, 0);
    EXPECT_EQ(s.quantity.display(1234), u"1.234 "_s);
    EXPECT_EQ(s.quantity.edit(1234), u"1.234"_s);
    EXPECT_EQ(s.documentCurrency.display(1234.5), u"1.234,500 "_s);
    EXPECT_TRUE(s.documentCurrency.currency.isEmpty());
}

TEST(DisplayStyles, MoneyAndQuantityFormatsByDecimals)
{
    struct Case
    {
        int decimals;
        QString display;
        QString edit;
    };
    // At zero decimals the edit pattern drops the trailing space that the display pattern has;
    // from one decimal up the two are the same.
    const std::vector<Case> cases{
        {0, u",0 ;-,0 "_s, u",0;-,0"_s},
        {1, u",0.0 ;-,0.0 "_s, u",0.0 ;-,0.0 "_s},
        {2, u",0.00 ;-,0.00 "_s, u",0.00 ;-,0.00 "_s},
        {4, u",0.0000 ;-,0.0000 "_s, u",0.0000 ;-,0.0000 "_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.decimals);
        kv::DisplayStyles s;
        s.Para_Ondalik(c.decimals);
        s.Miktar_Ondalik(c.decimals);
        for (const kv::NumberStyle *style : {&s.money, &s.quantity}) {
            EXPECT_EQ(style->decimals, c.decimals);
            EXPECT_EQ(style->displayFormat, c.display);
            EXPECT_EQ(style->editFormat, c.edit);
        }
    }
    kv::DisplayStyles s;
    s.Para_Ondalik(6);
    EXPECT_EQ(s.money.display(-1.5), u"-1,500000 "_s);
    s.Para_Ondalik(2);
    EXPECT_EQ(s.money.display(1.005), u"1,01 "_s); // shown rounded, stored as typed elsewhere
}

TEST(DisplayStyles, OutOfRangeKeepsTheStyleAndNullCountsAsZero)
{
    kv::DisplayStyles s;
    s.Para_Ondalik(2);
    s.Miktar_Ondalik(2);
    s.Para_Doviz_Ondalik(2, u"USD"_s);
    // These are copies, not references, so they keep the accepted state to compare with after the
    // rejected calls.
    const kv::NumberStyle money = s.money, quantity = s.quantity, doc = s.documentCurrency;

    // Alignment is moved away on purpose; otherwise the checks below would pass even if the
    // setters never touched it.
    s.money.alignment = Qt::AlignLeft;
    s.quantity.alignment = Qt::AlignLeft;
    s.documentCurrency.alignment = Qt::AlignLeft;
    // Just above the money limit, below zero, and text that is no number. QVariant::toInt() gives
    // 0 for such text too, so the result alone cannot tell it from a valid zero.
    for (const QVariant &bad : {QVariant(7), QVariant(-1), QVariant(u"iki"_s)}) {
        SCOPED_TRACE(bad.toString().toStdString());
        s.Para_Ondalik(bad);
        s.Para_Doviz_Ondalik(bad, u"EUR"_s);
        EXPECT_EQ(s.money.decimals, 2);
        EXPECT_EQ(s.money.displayFormat, money.displayFormat);
        EXPECT_EQ(s.money.editFormat, money.editFormat);
        EXPECT_EQ(s.documentCurrency.displayFormat, doc.displayFormat);
        // A rejected decimal count must also leave the currency alone, so EUR is not taken over.
        EXPECT_EQ(s.documentCurrency.currency, u"USD"_s);
    }
    s.Miktar_Ondalik(5); // money may have 6, quantities only 4
    EXPECT_EQ(s.quantity.decimals, 2);
    EXPECT_EQ(s.quantity.displayFormat, quantity.displayFormat);
    // Alignment is set back to right even when nothing else changes.
    EXPECT_EQ(s.money.alignment, Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_EQ(s.quantity.alignment, Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_EQ(s.documentCurrency.alignment, Qt::AlignRight | Qt::AlignVCenter);

    s.Miktar_Ondalik(4);
    EXPECT_EQ(s.quantity.decimals, 4);
    // Null is accepted as zero decimals, unlike the unreadable text above, which changes nothing.
    s.Para_Ondalik(QVariant());
    s.Miktar_Ondalik(QVariant());
    EXPECT_EQ(s.money.decimals, 0);
    EXPECT_EQ(s.money.displayFormat, u",0 ;-,0 "_s);
    EXPECT_EQ(s.quantity.editFormat, u",0;-,0"_s);
}

TEST(DisplayStyles, DocumentCurrencyShowsTheCodeExceptWhileEditingNegatives)
{
    kv::DisplayStyles s;
    s.Para_Ondalik(4); // the document style follows its own call only
    s.Para_Doviz_Ondalik(2, u"USD"_s);
    // A reference, so the checks after the second setter call below see the updated style.
    const kv::NumberStyle &d = s.documentCurrency;
    EXPECT_EQ(d.decimals, 2);
    EXPECT_EQ(d.currency, u"USD"_s);
    EXPECT_EQ(d.displayFormat, u",0.00 USD ;-,0.00 USD"_s);
    // Only the negative edit section leaves out the code; it ends in a space instead.
    EXPECT_EQ(d.editFormat, u",0.00 USD ;-,0.00 "_s);
    EXPECT_EQ(d.display(1234.56), u"1.234,56 USD "_s);
    EXPECT_EQ(d.display(-1234.56), u"-1.234,56 USD"_s);
    EXPECT_EQ(d.edit(1234.56), u"1.234,56 USD "_s);
    EXPECT_EQ(d.edit(-1234.56), u"-1.234,56 "_s);

    // Writes the same document style as Para_Doviz_Ondalik, here with null decimals, so -1234.5
    // rounds away from zero to -1.235.
    s.Para_Doviz_OndalikSP(QVariant(), u"EUR"_s);
    EXPECT_EQ(d.decimals, 0);
    EXPECT_EQ(d.displayFormat, u",0 EUR ;-,0 EUR"_s);
    EXPECT_EQ(d.editFormat, u",0 EUR ;-,0 "_s);
    EXPECT_EQ(d.display(-1234.5), u"-1.235 EUR"_s);
    // Independence holds the other way too: setting the document style leaves money at its four
    // decimals.
    EXPECT_EQ(s.money.decimals, 4);
}

// A unit price shows the decimals it has, at least two and at most four, whatever the
// money decimals of the settings, with or without the document's currency after it.
TEST(DisplayStyles, UnitPricesShowTheDecimalsTheyHave)
{
    const auto withCode = [](double v) { return kv::formatNumber(v, kv::DisplayStyles::unitPricePattern(u"EUR"_s)); };
    const struct
    {
        double value;
        QString plain;
        QString withCurrency;
    } cases[] = {
        {0.4825, u"0,4825"_s, u"0,4825 EUR "_s},
        {12.5, u"12,50"_s, u"12,50 EUR "_s},
        {3, u"3,00"_s, u"3,00 EUR "_s},
        {2.125, u"2,125"_s, u"2,125 EUR "_s},
        {1234.56789, u"1.234,5679"_s, u"1.234,5679 EUR "_s}, // four at most, rounded
        {0.00005, u"0,0001"_s, u"0,0001 EUR "_s},            // half away from zero
        {0.00004, u"0,00"_s, u"0,00 EUR "_s},
        {0, u"0,00"_s, u"0,00 EUR "_s},
        {-0.4825, u"-0,4825"_s, u"-0,4825 EUR"_s},
    };
    // Both forms must round alike. 0.00004 becomes zero at four decimals, and the two optional
    // digits then fall away, leaving 0,00.
    for (const auto &c : cases) {
        EXPECT_EQ(kv::formatUnitPrice(c.value), c.plain) << c.value;
        EXPECT_EQ(withCode(c.value), c.withCurrency) << c.value;
    }
    // With no currency the builder must return the plain pattern itself, with no stray space or
    // code.
    EXPECT_EQ(kv::DisplayStyles::unitPricePattern(QString()), kv::UnitPricePattern);
}

} // namespace
