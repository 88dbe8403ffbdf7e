/*
 * Turns a report object and its value into drawable items for a barcode, appended to the caller's
 * list. appendBarcode finds the table row for the bar type, and drawSymbol checks the digits, lets
 * zint encode them to vector shapes, and scales and turns those into the object's rectangle. No
 * item is added before encoding has succeeded, so the rectangle gets either the symbol or a
 * failure note, not parts of both. An empty returned string means there is nothing to report.
 */
#include "report/Barcode.h"

#include "report/LayoutXml.h"

#include <QImage>
#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <memory>
#include <zint.h>

using namespace Qt::StringLiterals;

namespace kv::report {

namespace {

// The defaults describe a symbology that takes any text, so such rows give only name, id and
// label. checkDigit with withCheck left at 0, as for ITF-14, makes drawSymbol compare the check
// digit itself instead of leaving that to zint.
struct Symbology
{
    const char16_t *barType; // as the layout names it
    int id;                  // zint's symbology
    const char16_t *label;   // as notes name it
    int digits = 0;          // EAN, UPC, ITF-14: the digits before the check digit; 0 = any text
    int withCheck = 0;       // the symbology that takes the check digit as well; 0 = none
    bool checkDigit = false; // the symbol ends in a check digit over the digits before it
    char numberSystem = 0;   // UPC-E: the number system the bar type fixes, put before the digits
    bool gs1 = false;        // the value holds GS1 application identifiers
};

// Several names share one zint id. BARCODE_EANX serves EAN-8, EAN-13 and both supplements, where
// the number of digits tells zint which to draw, so the digits column must be exact. Code 128 A
// and C both leave the choice of code sets to zint.
constexpr Symbology Symbologies[] = {
    {.barType = u"bcCode_2_5_interleaved", .id = BARCODE_C25INTER, .label = u"2/5 Interleaved"},
    {.barType = u"bcCode_2_5_industrial", .id = BARCODE_C25IND, .label = u"2/5 Industrial"},
    {.barType = u"bcCode_2_5_matrix", .id = BARCODE_C25STANDARD, .label = u"2/5 Matrix"},
    {.barType = u"bcCode39", .id = BARCODE_CODE39, .label = u"Code 39"},
    {.barType = u"bcCode39Extended", .id = BARCODE_EXCODE39, .label = u"Code 39 Extended"},
    {.barType = u"bcCode128", .id = BARCODE_CODE128, .label = u"Code 128"},
    {.barType = u"bcCode128A", .id = BARCODE_CODE128, .label = u"Code 128"},
    {.barType = u"bcCode128B", .id = BARCODE_CODE128B, .label = u"Code 128"},
    {.barType = u"bcCode128C", .id = BARCODE_CODE128, .label = u"Code 128"},
    {.barType = u"bcCode93", .id = BARCODE_CODE93, .label = u"Code 93"},
    {.barType = u"bcCode93Extended", .id = BARCODE_CODE93, .label = u"Code 93"},
    {.barType = u"bcCodeMSI", .id = BARCODE_MSI_PLESSEY, .label = u"MSI"},
    {.barType = u"bcCodePostNet", .id = BARCODE_POSTNET, .label = u"PostNet"},
    {.barType = u"bcCodeCodabar", .id = BARCODE_CODABAR, .label = u"Codabar"},
    {.barType = u"bcCodeEAN8",
     .id = BARCODE_EANX,
     .label = u"EAN-8",
     .digits = 7,
     .withCheck = BARCODE_EANX_CHK,
     .checkDigit = true},
    {.barType = u"bcCodeEAN13",
     .id = BARCODE_EANX,
     .label = u"EAN-13",
     .digits = 12,
     .withCheck = BARCODE_EANX_CHK,
     .checkDigit = true},
    {.barType = u"bcCodeUPC_A",
     .id = BARCODE_UPCA,
     .label = u"UPC-A",
     .digits = 11,
     .withCheck = BARCODE_UPCA_CHK,
     .checkDigit = true},
    {.barType = u"bcCodeUPC_E0",
     .id = BARCODE_UPCE,
     .label = u"UPC-E",
     .digits = 6,
     .withCheck = BARCODE_UPCE_CHK,
     .checkDigit = true,
     .numberSystem = '0'},
    {.barType = u"bcCodeUPC_E1",
     .id = BARCODE_UPCE,
     .label = u"UPC-E",
     .digits = 6,
     .withCheck = BARCODE_UPCE_CHK,
     .checkDigit = true,
     .numberSystem = '1'},
    {.barType = u"bcCodeITF14", .id = BARCODE_ITF14, .label = u"ITF-14", .digits = 13, .checkDigit = true},
    {.barType = u"bcCodeUPC_Supp2", .id = BARCODE_EANX, .label = u"EAN-2", .digits = 2},
    {.barType = u"bcCodeUPC_Supp5", .id = BARCODE_EANX, .label = u"EAN-5", .digits = 5},
    {.barType = u"bcCodeEAN128", .id = BARCODE_GS1_128, .label = u"GS1-128", .gs1 = true},
    {.barType = u"bcCodeEAN128A", .id = BARCODE_GS1_128, .label = u"GS1-128", .gs1 = true},
    {.barType = u"bcCodeEAN128B", .id = BARCODE_GS1_128, .label = u"GS1-128", .gs1 = true},
    {.barType = u"bcCodeEAN128C", .id = BARCODE_GS1_128, .label = u"GS1-128", .gs1 = true},
    {.barType = u"bcGS1Code128", .id = BARCODE_GS1_128, .label = u"GS1-128", .gs1 = true},
    {.barType = u"bcCodeUSPSIntelligentMail", .id = BARCODE_USPS_IMAIL, .label = u"USPS Intelligent Mail"},
    {.barType = u"bcCodeQR", .id = BARCODE_QRCODE, .label = u"QR"},
    {.barType = u"bcCodeDataMatrix", .id = BARCODE_DATAMATRIX, .label = u"Data Matrix"},
    {.barType = u"bcGS1DataMatrix", .id = BARCODE_DATAMATRIX, .label = u"GS1 Data Matrix", .gs1 = true},
    {.barType = u"bcCodePDF417", .id = BARCODE_PDF417, .label = u"PDF417"},
    {.barType = u"bcCodeAztec", .id = BARCODE_AZTEC, .label = u"Aztec"},
    {.barType = u"bcCodeMaxiCode", .id = BARCODE_MAXICODE, .label = u"MaxiCode"},
};

const Symbology *symbology(const QString &barType)
{
    // Whole names are compared without regard to case. The returned pointer refers to the constant
    // table, so it stays valid and nobody frees it.
    for (const Symbology &s : Symbologies)
        if (barType.compare(QString::fromUtf16(s.barType), Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

using Symbol = std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)>;

// zint's own colours of multi-colour symbols: cyan, blue, magenta, red, yellow, green, black, white.
constexpr unsigned ZintColours[] = {0xFF00FFFF, 0xFF0000FF, 0xFFFF00FF, 0xFFFF0000,
                                    0xFFFFFF00, 0xFF00FF00, 0xFF000000, 0xFFFFFFFF};

// Quarter turns counter-clockwise, from the layout's degrees.
int quarterTurns(const ReportObject &o)
{
    // Rounds to the nearest quarter and folds the result into 0 to 3, since % keeps the sign in
    // C++: -90 gives -1 and then 3, and 450 gives 5 and then 1.
    const long q = std::lround(parseNumber(o.property(u"Rotation"_s)) / 90.0);
    return int(((q % 4) + 4) % 4);
}

// From the symbol's own upright box (0,0 at its top-left, rect's size turned as the
// symbol is) to the page.
QTransform placement(const QRectF &rect, int turns)
{
    // Each matrix sends the symbol's top-left corner to the page corner where it lands after
    // turning. With one turn, (x, y) becomes (left + y, bottom - x), so the origin sits at the
    // bottom left and the text reads upwards.
    switch (turns) {
    case 1:
        return QTransform(0, -1, 1, 0, rect.left(), rect.bottom());
    case 2:
        return QTransform(-1, 0, 0, -1, rect.right(), rect.bottom());
    case 3:
        return QTransform(0, 1, -1, 0, rect.right(), rect.top());
    default:
        return QTransform::fromTranslate(rect.left(), rect.top());
    }
}

QString shown(const QString &value)
{
    // Keeps the note short: 25 characters become 23 and an ellipsis, 24 in all.
    return value.size() > 24 ? value.left(23) + u'…' : value;
}

QString zintReason(int rc)
{
    switch (rc) {
    case ZINT_ERROR_TOO_LONG:
        return u"uzunluk uygun değil"_s;
    case ZINT_ERROR_INVALID_DATA:
        return u"kodlanamayan karakter içeriyor"_s;
    case ZINT_ERROR_INVALID_CHECK:
        return u"kontrol basamağı yanlış"_s;
    // Also reached when zint reports no error but left no usable vector.
    default:
        return u"kodlanamadı"_s;
    }
}

PreparedItem box(const QRectF &rect, unsigned rgba)
{
    PreparedItem it;
    it.kind = PreparedItem::Box;
    it.rect = rect;
    it.fill = rgba;
    return it;
}

PreparedItem ellipse(const QRectF &rect, unsigned fill, unsigned ring, double ringWidth)
{
    PreparedItem it;
    it.kind = PreparedItem::Shape;
    it.shape = 2;
    it.rect = rect;
    it.fill = fill;
    // A ring of 0 means no outline. The alpha byte is masked off because the frame colour is built
    // from plain RGB.
    it.frame.color = ring ? fromRgb(ring & 0xFFFFFFu) : ColorNone;
    it.frame.width = ringWidth;
    return it;
}

// A text item at local (layout units in the symbol's upright box); turned, it becomes
// a picture of itself.
void appendText(const TextBlock &block, const QRectF &local, const QTransform &toPage, int turns,
                std::vector<PreparedItem> &items)
{
    PreparedItem t;
    t.kind = PreparedItem::Text;
    t.text = block;
    if (turns == 0) {
        t.rect = toPage.mapRect(local);
        items.push_back(std::move(t));
        return;
    }
    constexpr double PixelsPerUnit = 6; // about 580 dpi: sharp in print
    // At least one pixel each way, as a QImage of zero size cannot be painted on. A box of 40 by
    // 10 units becomes 240 by 60 pixels.
    QImage image(qMax(1, int(std::ceil(local.width() * PixelsPerUnit))),
                 qMax(1, int(std::ceil(local.height() * PixelsPerUnit))),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image is transformed below. The text is
        // painted upright at the origin, because the image covers just this block.
        QPainter p(&image);
        p.scale(PixelsPerUnit, PixelsPerUnit);
        t.rect = QRectF(QPointF(0, 0), local.size());
        paintItem(&p, t);
    }
    PreparedItem im;
    im.kind = PreparedItem::Image;
    im.rect = im.imageRect = toPage.mapRect(local);
    // Only the turning part of the matrix is used; the position is already in the item's
    // rectangle. The caller passes a matrix without scale, so the pixels are turned and not
    // resized.
    im.image = image.transformed(QTransform(toPage.m11(), toPage.m12(), toPage.m21(), toPage.m22(), 0, 0));
    items.push_back(std::move(im));
}

// The GS1 check digit (EAN, UPC-A, ITF-14) of digits: weights 3 and 1 from the right.
QChar gs1CheckDigit(const QString &digits)
{
    // For 1234567 the sum from the right is 21 + 6 + 15 + 4 + 9 + 2 + 3 = 60. The outer % 10 then
    // turns 10 - 0 into 0, where a plain subtraction would give the two-digit 10.
    int sum = 0;
    for (qsizetype i = 0; i < digits.size(); ++i)
        sum += (digits.at(digits.size() - 1 - i).unicode() - u'0') * (i % 2 ? 1 : 3);
    return QChar(u'0' + (10 - sum % 10) % 10);
}

// Draws the encoded symbol; empty when done, else why not (without the value).
QString drawSymbol(const ReportObject &o, const Symbology &sym, QString value, const QRectF &rect,
                   std::vector<PreparedItem> &items)
{
    int id = sym.id;
    // UPC-E traced for number system 0: an 8-digit value with a leading 0 loses it and counts as
    // six digits plus check digit. A 7-digit value is taken as those seven already, even if it
    // starts with 0.
    if (sym.digits > 0) {
        // UPC-E is often written whole, with its number system in front.
        if (sym.numberSystem && value.size() == sym.digits + 2 && value.front() == QLatin1Char(sym.numberSystem))
            value.remove(0, 1);
        const bool digitsOnly =
            std::all_of(value.begin(), value.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
        const bool fullLength = sym.checkDigit && value.size() == sym.digits + 1;
        // EAN-13 accepts 12 or 13 digits, while a supplement, having no check digit, accepts its
        // exact count alone.
        if (!digitsOnly || (value.size() != sym.digits && !fullLength)) {
            const QString count = sym.checkDigit ? u"%1 ya da %2"_s.arg(sym.digits).arg(sym.digits + 1)
                                                 : QString::number(sym.digits);
            return count + u" rakam olmalı"_s;
        }
        // As the layout format does: unless CalcCheckSum is off, the check digit is worked
        // out here, and a given one (right or wrong) gives way to it.
        const bool calcCheckSum =
            o.property(u"CalcCheckSum"_s, u"True"_s).compare(u"False"_s, Qt::CaseInsensitive) != 0;
        // Cut to the bare digits, so zint appends the check digit it works out.
        if (fullLength && calcCheckSum)
            value.chop(1);
        if (fullLength && !calcCheckSum) {
            if (sym.withCheck) {
                id = sym.withCheck; // zint checks it
            } else {
                // There is no checking id for this symbology, so the digit is compared here and
                // then dropped, because zint adds it again.
                if (gs1CheckDigit(value.left(sym.digits)) != value.back())
                    return u"kontrol basamağı yanlış"_s;
                value.chop(1);
            }
        }
        // Comes after the length tests, which count without the number system: 123456 under
        // bcCodeUPC_E0 is encoded as 0123456.
        if (sym.numberSystem)
            value.prepend(QChar::fromLatin1(sym.numberSystem));
    }
    const bool showText = o.property(u"ShowText"_s, u"True"_s).compare(u"False"_s, Qt::CaseInsensitive) != 0;
    Symbol s(ZBarcode_Create(), &ZBarcode_Delete);
    if (!s)
        return u"bellek yetmedi"_s;
    const QByteArray data = value.toUtf8();
    // Linear symbols run this twice, the second time with a height chosen from the first result.
    // ZBarcode_Clear frees the earlier output but keeps input settings such as that height;
    // pointers into the old vector are dead afterwards.
    const auto encode = [&] {
        ZBarcode_Clear(s.get());
        s->symbology = id;
        s->scale = 0.5f; // one vector unit per module
        s->show_hrt = showText ? 1 : 0;
        // zint expects application identifiers in square brackets unless told otherwise, so a
        // value such as (01)... needs the parentheses mode.
        s->input_mode = sym.gs1 ? GS1_MODE | (value.contains(u'(') ? GS1PARENS_MODE : 0) : UNICODE_MODE;
        const int rc = ZBarcode_Encode(s.get(), reinterpret_cast<const unsigned char *>(data.constData()),
                                       int(data.size()));
        // Codes below ZINT_ERROR are warnings and the symbol is still drawn. The vector is
        // requested unrotated, as placement does the turning.
        return rc >= ZINT_ERROR ? rc : ZBarcode_Buffer_Vector(s.get(), 0);
    };
    int rc = encode();
    if (rc >= ZINT_ERROR || !s->vector || s->vector->width <= 0 || s->vector->height <= 0)
        return zintReason(rc);

    const int turns = quarterTurns(o);
    // Sizes are worked out as if the symbol stood upright: a rectangle of 30 by 100 with one turn
    // offers 100 by 30.
    const QSizeF upright = turns % 2 ? rect.size().transposed() : rect.size();
    // Without an area there is no room for a note either, so this ends quietly as a success.
    if (upright.width() <= 0 || upright.height() <= 0)
        return {};
    double m; // layout units per module
    // Only a single-row symbol without a fixed ratio may have its bars stretched; stacked and
    // matrix symbols keep their proportions in the other branch.
    const bool linear = s->rows == 1 && !ZBarcode_Cap(id, ZINT_CAP_FIXED_RATIO);
    if (linear) {
        // Bars as tall as the rectangle leaves them after the text; the module as Zoom says.
        m = upright.width() / s->vector->width;
        // AutoSize counts as on when absent. With 200 units for 100 modules, a module could be 2
        // wide, but Zoom 1 holds it at 1; with AutoSize off it stays 2 and the symbol fills the
        // width.
        if (o.property(u"AutoSize"_s).compare(u"False"_s, Qt::CaseInsensitive) != 0) {
            const double zoom = parseNumber(o.property(u"Zoom"_s), 1);
            m = qMin(m, zoom > 0 ? zoom : 1.0);
        }
        // The vector's height includes the text, s->height just the bars, so the difference is
        // what the text needs, in modules.
        const double textExtra = s->vector->height - s->height;
        // Keeps at least one module of bar height. With height 8, text 9 and m = 1, the bars would
        // get -1; m becomes 8 / 10 = 0.8, and 8 / 0.8 - 9 leaves 1.
        if (upright.height() / m - textExtra < 1)
            m = upright.height() / (textExtra + 1);
        s->height = float(upright.height() / m - textExtra);
        rc = encode();
        if (rc >= ZINT_ERROR || !s->vector)
            return zintReason(rc);
    } else {
        // The smaller ratio fits both directions; space left over stays at the right or bottom of
        // the upright box.
        m = qMin(upright.width() / s->vector->width, upright.height() / s->vector->height);
    }

    const QTransform scale = QTransform::fromScale(m, m);
    const QTransform place = placement(rect, turns);
    // QTransform applies the left factor first: modules are scaled to layout units, then turned
    // and moved. Swapping them would scale the page position too.
    const QTransform toPage = scale * place;
    const QString barColor = o.property(u"ColorBar"_s);
    unsigned fg = barColor.isEmpty() ? 0xFF000000u : toRgba(parseInt(barColor, ColorBlack));
    // A colour that resolves to 0 is fully transparent and would leave the bars invisible, so
    // black takes its place.
    if (!fg)
        fg = 0xFF000000u;
    // zint numbers its colours from 1; anything outside 1 to 8 means the ordinary bar colour.
    const auto colourOf = [&](int zintColour) {
        return zintColour >= 1 && zintColour <= 8 ? ZintColours[zintColour - 1] : fg;
    };
    for (const zint_vector_rect *r = s->vector->rectangles; r; r = r->next)
        items.push_back(box(toPage.mapRect(QRectF(r->x, r->y, r->width, r->height)), colourOf(r->colour)));
    // MaxiCode's hexagons as round modules; its bullseye as rings.
    for (const zint_vector_hexagon *h = s->vector->hexagons; h; h = h->next) {
        const QRectF local(h->x - h->diameter / 2, h->y - h->diameter / 2, h->diameter, h->diameter);
        items.push_back(ellipse(toPage.mapRect(local), fg, 0, 0));
    }
    for (const zint_vector_circle *c = s->vector->circles; c; c = c->next) {
        // A non-zero colour marks a circle in the background colour, drawn white over the ones
        // before it, so the list order has to be kept.
        const unsigned colour = c->colour ? 0xFFFFFFFFu : fg;
        // The outline is centred on the diameter, so the outer size adds half its width on both
        // sides: 10 with width 2 gives 12. The frame width is multiplied by m separately, because
        // mapRect scales just the rectangle.
        const double d = c->diameter + c->width;
        const QRectF local(c->x - d / 2, c->y - d / 2, d, d);
        items.push_back(c->width > 0 ? ellipse(toPage.mapRect(local), 0, colour, c->width * m)
                                     : ellipse(toPage.mapRect(local), colour, 0, 0));
    }
    for (const zint_vector_string *t = s->vector->strings; t; t = t->next) {
        TextBlock b;
        b.text = QString::fromUtf8(reinterpret_cast<const char *>(t->text), t->length);
        b.font = o.font;
        // A negative height gives the size of the characters rather than of the line; the minimum
        // of 1 keeps tiny symbols from asking for size 0.
        b.font.height = -qMax(1, int(std::lround(t->fsize * m)));
        b.hAlign = t->halign == 1 ? HAlign::Left : t->halign == 2 ? HAlign::Right : HAlign::Center;
        b.wordWrap = false;
        b.gapX = b.gapY = 0;
        // One font size of slack guards against clipping when the page font runs wider than
        // zint's. Without a width from zint, each character counts as one font size: 13 characters
        // at 8 give 104 + 8 = 112.
        const double w = (t->width > 0 ? t->width : t->fsize * t->length) + t->fsize;
        const double left = t->halign == 1 ? t->x : t->halign == 2 ? t->x - w : t->x - w / 2;
        // y is the baseline; the line box starts an ascent above it.
        appendText(b, scale.mapRect(QRectF(left, t->y - t->fsize, w, t->fsize * 1.25)), place, turns, items);
    }
    return {};
}

void drawFailure(const ReportObject &o, const QString &reason, const QRectF &rect,
                 std::vector<PreparedItem> &items)
{
    PreparedItem note;
    note.kind = PreparedItem::Text;
    note.rect = rect;
    note.text.text = u"Barkod çizilemedi: "_s + reason;
    note.text.font.name = o.font.name;
    // A third of the height, held between 6 and 11: a height of 30 gives 10, 12 gives 6 and 90
    // gives 11.
    note.text.font.height = -qBound(6, int(rect.height() / 3), 11);
    note.text.font.color = 0x0000B0; // dark red
    note.text.hAlign = HAlign::Center;
    note.text.vAlign = VAlign::Center;
    items.push_back(std::move(note));
    // An object with its own frame keeps it; otherwise one is added so that the failed area can be
    // seen on the page.
    if (!o.frame.sides) {
        PreparedItem frame;
        frame.kind = PreparedItem::Box;
        frame.rect = rect;
        frame.frame.sides = Frame::Left | Frame::Right | Frame::Top | Frame::Bottom;
        frame.frame.color = 0x0000B0;
        items.push_back(std::move(frame));
    }
}

} // namespace

QString appendBarcode(const ReportObject &o, const QString &value, const QRectF &rect,
                      std::vector<PreparedItem> &items)
{
    // An empty value is no failure: neither symbol nor note is drawn.
    if (value.isEmpty())
        return {};
    // The class name only picks the default; a BarType in the layout wins over it.
    const bool twoDimensional = o.className.contains(u"2D"_s, Qt::CaseInsensitive);
    const QString barType = o.property(u"BarType"_s, twoDimensional ? u"bcCodeQR"_s : u"bcCode39"_s);
    const Symbology *sym = symbology(barType);
    if (!sym) {
        const QString reason = u"'%1' barkod türü tanınmıyor"_s.arg(barType.left(40));
        drawFailure(o, reason, rect.normalized(), items);
        return reason;
    }
    const QString why = drawSymbol(o, *sym, value, rect.normalized(), items);
    if (why.isEmpty())
        return {};
    // The page shows the value; the reason given back leaves it out, so that one note
    // serves every row the symbology refuses for the same reason.
    const QString label = QString::fromUtf16(sym->label);
    // The three texts go in with one arg call, which replaces them in a single pass; chained calls
    // would also replace a %3 that happens to stand in the value.
    drawFailure(o, u"%1 '%2': %3"_s.arg(label, shown(value), why), rect.normalized(), items);
    return label + u": "_s + why;
}

} // namespace kv::report
