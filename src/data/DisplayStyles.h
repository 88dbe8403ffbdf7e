#pragma once

#include <QString>
#include <QVariant>
#include <Qt>

namespace kv {

// Formats a number with an office-program style pattern, in Turkish separators
// ("." thousands, "," decimals):
//   0 / #   required / optional digit; a "," in the number asks for thousands groups
//   .       decimal point; the digits after it give the decimals shown
//   ;       separates the positive, negative and (optional) zero sections
//   '..' / ".."  literal text; any other character is shown as it stands
// The negative section shows the value without a sign of its own (it brings its
// own "-" if it wants one); without a negative section a "-" leads the output.
// Rounding is half away from zero on the shortest decimal form of the value, so
// 2.675 shown with 2 decimals is 2,68 as the user typed it. A value that rounds
// to zero uses the zero section, or else the positive one (never "-0,00").
// An empty pattern gives the general form with up to 15 significant digits.
QString formatNumber(double value, const QString &pattern);

// An exchange rate as stored: every decimal it has (up to ten), Turkish separators.
inline QString formatRate(double value) { return formatNumber(value, QStringLiteral(",0.##########")); }

// A unit price shows the decimals it has, at least two and at most four, so that a
// shown line adds up as shown: 12 × 0,4825 = 5,79, never 12 × 0,48 = 5,79. Every grid,
// list and shipped layout that shows a unit price uses this one pattern.
inline const QString UnitPricePattern = QStringLiteral(",0.00##");
inline QString formatUnitPrice(double value) { return formatNumber(value, UnitPricePattern); }

// One shared numeric editor style: decimals, display and edit formats.
struct NumberStyle
{
    int decimals = 0;
    QString displayFormat;
    QString editFormat;
    QString currency; // document currency code shown in the formats; empty otherwise
    Qt::Alignment alignment = Qt::AlignRight | Qt::AlignVCenter;

    QString display(double value) const { return formatNumber(value, displayFormat); }
    QString edit(double value) const { return formatNumber(value, editFormat); }
};

// The money, quantity and document-currency styles every amount field uses,
// and the operations that set them from the settings.
class DisplayStyles
{
public:
    static constexpr int MaxMoneyDecimals = 6;
    static constexpr int MaxQuantityDecimals = 4;

    DisplayStyles();

    NumberStyle money;
    NumberStyle quantity;
    NumberStyle documentCurrency;

    // PARA_ONDALIK -> money style.
    void Para_Ondalik(const QVariant &paraOndalik);
    // MIKTAR_ONDALIK -> quantity style.
    void Miktar_Ondalik(const QVariant &miktarOndalik);
    // PARA_ONDALIK and the open quotation's PARA_BIRIMI -> document-currency style.
    void Para_Doviz_Ondalik(const QVariant &paraOndalik, const QString &currency);
    // The same for the open order.
    void Para_Doviz_OndalikSP(const QVariant &paraOndalik, const QString &currency);

    // ",0 ;-,0 " for 0 decimals, ",0.00 ;-,0.00 " for 2.
    static QString formatPattern(int decimals);
    // ",0;-,0" for 0 decimals, else the same as formatPattern.
    static QString editPattern(int decimals);
    // ",0.00 USD ;-,0.00 USD" for 2 decimals and USD.
    static QString currencyPattern(int decimals, const QString &currency);
    // UnitPricePattern with the currency code after it: ",0.00## USD ;-,0.00## USD".
    static QString unitPricePattern(const QString &currency);
    // ",0.00 USD ;-,0.00 ": negative amounts are edited without the code.
    static QString currencyEditPattern(int decimals, const QString &currency);

private:
    static void setPlain(NumberStyle &style, const QVariant &setting, int maxDecimals);
};

} // namespace kv
