// The total in words of the printed templates.

#include "words/AmountInWords.h"

#include <gtest/gtest.h>

namespace {

struct Case
{
    double value;
    const char *words;
};

TEST(AmountInWords, GroupsScalesAndDecimals)
{
    const Case cases[] = {
        {1234.56, "one thousand two hundred thirty four %56"},
        {21000, "twenty one thousand %00"},
        {101000, "one hundred one thousand %00"},
        {1001000, "one million one thousand %00"},
        {1000000, "one million %00"}, // a group of zeros gives no scale word
        {0, "zero %00"},
        {-7.25, "minus seven %25"},
        {2.999, "two %00"}, // truncated whole part, decimals rounded on their own
        {0.45, "zero %45"},
        {-0.5, "zero %50"},
        {15, "fifteen %00"},
        {110, "one hundred ten %00"},
        {90, "ninety %00"},
        {2147483647, "two billion one hundred forty seven million four hundred eighty three thousand six "
                     "hundred forty seven %00"},
        {2147483648.0, "two billion one hundred forty seven million four hundred eighty three thousand six "
                       "hundred forty eight %00"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(kv::amountInWords(c.value).toStdString(), c.words) << c.value;
}

} // namespace
