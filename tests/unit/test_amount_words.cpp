// The total in words of the printed templates.

#include "words/AmountInWords.h"
#include "words/TurkishWords.h"

#include <QHash>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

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

// Our layouts' Turkish amount in words, as Turkish commercial documents write it.

namespace {

struct TurkishCase
{
    double value;
    const char *code;
    const char *words;
};

TEST(TurkishAmountInWords, NumbersCurrenciesAndHundredths)
{
    const TurkishCase cases[] = {
        {70738.31, "TL", "YetmişBinYediYüzOtuzSekiz Türk Lirası OtuzBir Kuruş"},
        {1000, "TL", "Bin Türk Lirası"},                        // not "BirBin"; no hundredths, no Kuruş
        {1100.05, "USD", "BinYüz ABD Doları Beş Sent"},           // not "BirYüz"
        {2001001, "EUR", "İkiMilyonBinBir Euro"},
        {1000000, "EUR", "BirMilyon Euro"},
        {0.99, "GBP", "Sıfır İngiliz Sterlini DoksanDokuz Peni"},
        {999999.995, "TL", "BirMilyon Türk Lirası"},               // rounded to the hundredth first
        {0.1 + 0.2, "CHF", "Sıfır İsviçre Frangı Otuz Santim"},   // no binary noise: 30, not 29
        {-12.5, "TL", "EksiOnİki Türk Lirası Elli Kuruş"},
        {45.07, "XYZ", "KırkBeş XYZ 07/100"},                      // a subunit we do not know
        {610000000000.0, "TL", "AltıYüzOnMilyar Türk Lirası"},
    };
    const auto unitOf = [](const QString &code) {
        static const QHash<QString, QString> units = {{u"TL"_s, u"Türk Lirası"_s},
                                                      {u"USD"_s, u"ABD Doları"_s},
                                                      {u"EUR"_s, u"Euro"_s},
                                                      {u"GBP"_s, u"İngiliz Sterlini"_s},
                                                      {u"CHF"_s, u"İsviçre Frangı"_s}};
        return units.value(code, code);
    };
    for (const TurkishCase &c : cases) {
        const QString code = QString::fromLatin1(c.code);
        EXPECT_EQ(kv::turkishAmountInWords(c.value, unitOf(code), kv::currencySubunitName(code)).toStdString(),
                  c.words)
            << c.value;
    }
}

} // namespace
