#pragma once

#include <QString>

namespace kv {

// A whole number in Turkish words as commercial documents write it, each word
// capitalised and joined: 70738 -> "YetmişBinYediYüzOtuzSekiz"; "Bin", not "BirBin";
// 0 -> "Sıfır"; a negative number starts with "Eksi".
QString turkishNumberInWords(qint64 value);

// The name of a currency's hundredth part for its code ("Kuruş" for the lira,
// "Sent" for the dollar and the euro, ...); empty when we do not know it.
QString currencySubunitName(const QString &code);

// An amount in Turkish words with its currency, rounded to hundredths:
// 70738.31, "Türk Lirası", "Kuruş" -> "YetmişBinYediYüzOtuzSekiz Türk Lirası OtuzBir Kuruş".
// No hundredths: no subunit part. An unknown subunit writes the hundredths as "31/100".
QString turkishAmountInWords(double value, const QString &unitName, const QString &subunitName);

} // namespace kv
