/*
 * Turns a text document into RTF made of ASCII bytes alone. The body is built first, block by
 * block, because fonts and colours receive their table numbers when a run first uses them; the
 * header with the finished tables is then put in front of it. Paragraph and character formatting
 * become strings of control words, and document text, font names, list labels and link addresses
 * all pass through one escaping function. A writer object serves a single run, since nothing
 * clears its body and tables.
 */
#include "rtf/RtfWriter.h"

#include <QBuffer>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QList>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextList>
#include <QUrl>
#include <algorithm>
#include <unordered_map>
#include <utility>

namespace kv {

namespace {

// A 200 pixel margin or picture width thus becomes 3000 twips.
constexpr int kTwipsPerPixel = 15; // the reader's scale: 96 pixels per inch
constexpr int kTwipsPerListLevel = 720;

// Windows-1254, bytes 0x80-0xFF; 0 where the code page has no character.
constexpr char16_t kCp1254High[128] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152,
    0,      0,      0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122,
    0x0161, 0x203A, 0x0153, 0,      0,      0x0178, 0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6,
    0x00A7, 0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF, 0x00B0, 0x00B1, 0x00B2, 0x00B3,
    0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF, 0x00C0,
    0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7, 0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD,
    0x00CE, 0x00CF, 0x011E, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7, 0x00D8, 0x00D9, 0x00DA,
    0x00DB, 0x00DC, 0x0130, 0x015E, 0x00DF, 0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7,
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF, 0x011F, 0x00F1, 0x00F2, 0x00F3, 0x00F4,
    0x00F5, 0x00F6, 0x00F7, 0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x0131, 0x015F, 0x00FF,
};

// Reverse lookup of the table above, built once on the first call. 0 can stand for "not in the
// code page" because the mapped bytes start at 0x80; U+20AC, the first entry, gives 0x80.
uchar cp1254Byte(char16_t ch)
{
    static const std::unordered_map<char16_t, uchar> table = [] {
        std::unordered_map<char16_t, uchar> t;
        // The gaps must stay out of the map, or U+0000 would be found as a character.
        for (int i = 0; i < 128; ++i)
            if (kCp1254High[i] != 0)
                t.emplace(kCp1254High[i], static_cast<uchar>(0x80 + i));
        return t;
    }();
    const auto it = table.find(ch);
    return it == table.end() ? 0 : it->second;
}

void appendText(QByteArray &out, QStringView text)
{
    static const char hex[] = "0123456789abcdef";
    for (const QChar qc : text) {
        const char16_t u = qc.unicode();
        switch (u) {
        case u'\\':
            out += "\\\\";
            continue;
        case u'{':
            out += "\\{";
            continue;
        case u'}':
            out += "\\}";
            continue;
        // The space ends the control word and is swallowed by the reader; without it a following
        // "x" would make the unknown word \tabx.
        case u'\t':
            out += "\\tab ";
            continue;
        // Separators inside a block break the line only; the paragraph itself is ended by
        // writeBlock.
        case 0x2028:
        case 0x2029:
            out += "\\line ";
            continue;
        case 0x00A0:
            out += "\\~";
            continue;
        case 0x00AD:
            out += "\\-";
            continue;
        case 0x2011:
            out += "\\_";
            continue;
        default:
            break;
        }
        // Other control characters, line feeds included, are dropped.
        if (u < 0x20)
            continue;
        if (u < 0x80) {
            out += static_cast<char>(u);
        } else if (const uchar b = cp1254Byte(u)) {
            // Two hex digits, high half first: byte 0x80 becomes \'80.
            out += "\\'";
            out += hex[b >> 4];
            out += hex[b & 15];
        } else {
            // Signed 16-bit as readers expect; surrogate pairs go unit by unit.
            out += "\\u" + QByteArray::number(static_cast<qint16>(u)) + '?';
        }
    }
}

QByteArray num(qint64 v)
{
    return QByteArray::number(v);
}

bool isBullet(QTextListFormat::Style style)
{
    return style == QTextListFormat::ListDisc || style == QTextListFormat::ListCircle ||
           style == QTextListFormat::ListSquare;
}

class Writer
{
public:
    explicit Writer(const QTextDocument *doc) : m_doc(doc)
    {
        const QFont font = doc->defaultFont();
        // A font sized in pixels reports a point size of -1, hence the fallback to 12.
        m_defaultFamily = font.family().isEmpty() ? QStringLiteral("Arial") : font.family();
        m_defaultSize = font.pointSizeF() > 0 ? font.pointSizeF() : 12.0;
        // Registered before any text so that the default family is font 0, which \deff0 in the
        // header and the \f0 of list labels rely on.
        fontIndex(m_defaultFamily);
    }

    QByteArray run()
    {
        // Must come before the header is put together: writing the blocks is what fills m_fonts
        // and m_colors.
        for (QTextBlock b = m_doc->begin(); b.isValid(); b = b.next())
            writeBlock(b);
        QByteArray out = "{\\rtf1\\ansi\\ansicpg1254\\deff0\\deflang1055\\uc1\n{\\fonttbl";
        for (qsizetype i = 0; i < m_fonts.size(); ++i) {
            out += "{\\f" + num(i) + "\\fnil\\fcharset162 ";
            appendText(out, m_fonts[i]);
            out += ";}";
        }
        // The lone ';' is the empty entry 0, the automatic colour, so the first colour in m_colors
        // is number 1.
        out += "}\n{\\colortbl ;";
        for (const QColor &c : std::as_const(m_colors))
            out += "\\red" + num(c.red()) + "\\green" + num(c.green()) + "\\blue" + num(c.blue()) + ';';
        out += "}\n{\\*\\generator Kavrin Velvora;}\\viewkind4\n";
        out += m_body;
        out += "}\n";
        return out;
    }

private:
    // Returns the \f number of a family, adding it to the table on first use. Names are compared
    // exactly, so two spellings in different case take two entries.
    int fontIndex(const QString &family)
    {
        const auto it = m_fontIndex.constFind(family);
        if (it != m_fontIndex.constEnd())
            return *it;
        m_fonts << family;
        return m_fontIndex[family] = static_cast<int>(m_fonts.size() - 1);
    }

    int colorIndex(const QColor &c)
    {
        // The key carries no transparency: a translucent colour shares the entry of its opaque
        // form.
        const QRgb rgb = c.toRgb().rgb();
        const auto it = m_colorIndex.constFind(rgb);
        if (it != m_colorIndex.constEnd())
            return *it;
        m_colors << QColor::fromRgb(rgb);
        return m_colorIndex[rgb] = static_cast<int>(m_colors.size()); // entry 0 is "automatic"
    }

    // Lists the full formatting of a run, but only switches things on. The caller must open a
    // group before it, since the closing brace is what turns bold, colour and the rest off again.
    // It may also add to the font and colour tables.
    QByteArray charProps(const QTextCharFormat &f)
    {
        // Only the first family is kept; value(0) is empty when the format names none.
        QString family = f.fontFamilies().toStringList().value(0);
        if (family.isEmpty())
            family = m_defaultFamily;
        const double pt = f.fontPointSize() > 0 ? f.fontPointSize() : m_defaultSize;
        // \fs counts half points, so 10.5 pt becomes \fs21; the limits keep it between 1 and 1638
        // pt.
        QByteArray p = "\\f" + num(fontIndex(family)) + "\\fs" + num(std::clamp(qRound(pt * 2), 2, 3276));
        // RTF bold is on or off, so weights from DemiBold up count as bold.
        if (f.fontWeight() >= QFont::DemiBold)
            p += "\\b";
        if (f.fontItalic())
            p += "\\i";
        if (f.fontUnderline())
            p += "\\ul";
        if (f.fontStrikeOut())
            p += "\\strike";
        // Text without a colour of its own gets no \cf and stays automatic.
        if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
            p += "\\cf" + num(colorIndex(f.foreground().color()));
        if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
            p += "\\highlight" + num(colorIndex(f.background().color()));
        if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript)
            p += "\\super";
        else if (f.verticalAlignment() == QTextCharFormat::AlignSubScript)
            p += "\\sub";
        return p;
    }

    // Builds the paragraph's control words as one string. writeBlock compares that string with the
    // previous one to detect a change, so whatever distinguishes two paragraphs has to appear in
    // it.
    QByteArray paraProps(const QTextBlock &b)
    {
        const QTextBlockFormat bf = b.blockFormat();
        const QTextList *list = b.textList();
        QByteArray p;
        switch (bf.alignment() & Qt::AlignHorizontal_Mask) {
        case Qt::AlignHCenter:
            p += "\\qc";
            break;
        case Qt::AlignRight:
            p += "\\qr";
            break;
        case Qt::AlignJustify:
            p += "\\qj";
            break;
        default:
            p += "\\ql";
        }
        const auto twips = [](double px) { return qRound(px * kTwipsPerPixel); };
        // List levels are added on top of the block's own indent: level 2 with no margin gives
        // 1440.
        int li = twips(bf.leftMargin() + bf.indent() * m_doc->indentWidth());
        int fi = twips(bf.textIndent());
        if (list) {
            // The reader takes each 720 twips of \li as one list level.
            li += std::max(1, list->format().indent()) * kTwipsPerListLevel;
            // The negative first-line indent hangs the label to the left of the text and replaces
            // the block's own text indent.
            fi = -360;
        }
        // Zero values can be left out because \pard, written before these properties, resets them.
        if (li)
            p += "\\li" + num(li);
        if (const int ri = twips(bf.rightMargin()))
            p += "\\ri" + num(ri);
        if (fi)
            p += "\\fi" + num(fi);
        if (const int sb = twips(bf.topMargin()))
            p += "\\sb" + num(sb);
        if (const int sa = twips(bf.bottomMargin()))
            p += "\\sa" + num(sa);
        // 240 stands for a single line, so 150 percent becomes \sl360; other line height types are
        // not carried over.
        if (bf.lineHeightType() == QTextBlockFormat::ProportionalHeight && bf.lineHeight() > 0 &&
            qRound(bf.lineHeight()) != 100)
            p += "\\sl" + num(qRound(bf.lineHeight() * 240 / 100)) + "\\slmult1";
        if (list) {
            // Stays null for every style that is not numbered, which selects the bullet form
            // below.
            const char *style = nullptr;
            switch (list->format().style()) {
            case QTextListFormat::ListDecimal:
                style = "\\pndec";
                break;
            case QTextListFormat::ListLowerAlpha:
                style = "\\pnlcltr";
                break;
            case QTextListFormat::ListUpperAlpha:
                style = "\\pnucltr";
                break;
            case QTextListFormat::ListLowerRoman:
                style = "\\pnlcrm";
                break;
            case QTextListFormat::ListUpperRoman:
                style = "\\pnucrm";
                break;
            default:
                break;
            }
            if (style) {
                p += QByteArray("{\\*\\pn\\pnlvlbody\\pnf0\\pnindent0\\pnstart1") + style;
                // The text around the number as the list shows it: "(1)", "a)".
                const QTextListFormat lf = list->format();
                // Qt shows "." after the number while the list sets no suffix.
                const QString suffix =
                    lf.hasProperty(QTextFormat::ListNumberSuffix) ? lf.numberSuffix() : QStringLiteral(".");
                // \pntxtb is the text before the number, \pntxta the text after it.
                for (const auto &[word, text] :
                     {std::pair{"{\\pntxtb ", lf.numberPrefix()}, std::pair{"{\\pntxta ", suffix}}) {
                    if (text.isEmpty())
                        continue;
                    p += word;
                    appendText(p, text);
                    p += '}';
                }
                p += '}';
            } else {
                p += "{\\*\\pn\\pnlvlblt\\pnf0\\pnindent0{\\pntxtb\\'95}}";
            }
        }
        return p;
    }

    void writeBlock(const QTextBlock &b)
    {
        // Paragraph properties are written only where they change, so that the
        // items of one list stay one list for every reader.
        const QByteArray props = paraProps(b);
        // Compared by identity as well, so that two neighbouring lists of the same format still
        // get a fresh \pard between them.
        QTextList *list = b.textList();
        if (props != m_prevProps || list != m_prevList || m_first) {
            m_body += "\\pard" + props;
            m_prevProps = props;
            m_prevList = list;
            m_first = false;
        }
        if (list) {
            // The label as text, for readers that do not number lists themselves.
            m_body += "{\\pntext\\f0 ";
            if (isBullet(list->format().style()))
                m_body += "\\'95";
            else
                appendText(m_body, list->itemText(b));
            m_body += "\\tab}";
        }
        // The length includes the block's end mark, so 1 means no text.
        if (b.length() <= 1) {
            // An empty paragraph keeps the size of its mark.
            m_body += '{' + charProps(b.charFormat()) + "\\par}\n";
            return;
        }
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (!frag.isValid())
                continue;
            const QTextCharFormat f = frag.charFormat();
            if (f.isImageFormat()) {
                // Equal pictures in a row form one fragment with one placeholder character each,
                // so the picture is repeated by length.
                for (qsizetype i = 0; i < frag.length(); ++i)
                    writeImage(f.toImageFormat());
                continue;
            }
            const QString href = f.isAnchor() ? f.anchorHref() : QString();
            // An anchor that is only a named target has no address and is written as ordinary
            // text.
            if (!href.isEmpty()) {
                m_body += "{\\field{\\*\\fldinst HYPERLINK \"";
                appendText(m_body, href);
                // Leaves two groups open around the run, the field and its result; the "}}" after
                // the text closes both.
                m_body += "\"}{\\fldrslt ";
            }
            // The space ends the last control word. Without it, 12 pt text starting with "5" would
            // turn \fs24 into \fs245.
            m_body += '{' + charProps(f) + ' ';
            appendText(m_body, frag.text());
            m_body += '}';
            if (!href.isEmpty())
                m_body += "}}";
        }
        m_body += "\\par\n";
    }

    void writeImage(const QTextImageFormat &f)
    {
        // The resource may be held as encoded file bytes or as a decoded image; a picture that
        // yields neither is left out.
        const QVariant res = m_doc->resource(QTextDocument::ImageResource, QUrl(f.name()));
        QImage image =
            res.typeId() == QMetaType::QByteArray ? QImage::fromData(res.toByteArray()) : res.value<QImage>();
        if (image.isNull())
            return;
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "PNG"))
            return;
        // A missing width or height falls back to the image's own pixels, each independently of
        // the other.
        const double w = f.width() > 0 ? f.width() : image.width();
        const double h = f.height() > 0 ? f.height() : image.height();
        // \picw and \pich give the pixel size, the goal values the shown size in twips. The line
        // break at the end is needed: it separates the last number from the hex digits.
        m_body += "{\\pict\\pngblip\\picw" + num(image.width()) + "\\pich" + num(image.height()) +
                  "\\picwgoal" + num(qRound(w * kTwipsPerPixel)) + "\\pichgoal" +
                  num(qRound(h * kTwipsPerPixel)) + '\n';
        const QByteArray hex = png.toHex();
        // Readers skip line breaks within the data, so it is cut into lines of 64 bytes each.
        for (qsizetype i = 0; i < hex.size(); i += 128)
            m_body += hex.mid(i, 128) + '\n';
        m_body += '}';
    }

    // Not owned; it must outlive the call to run.
    const QTextDocument *m_doc;
    QString m_defaultFamily;
    double m_defaultSize = 12;
    // The position in this list is the \f number, so entries may only be appended.
    QStringList m_fonts;
    QHash<QString, int> m_fontIndex;
    // The position plus one is the \cf and \highlight number.
    QList<QColor> m_colors;
    QHash<QRgb, int> m_colorIndex;
    QByteArray m_body;
    // Formatting and list of the last \pard written, which stay in force until the next one.
    QByteArray m_prevProps;
    const QTextList *m_prevList = nullptr;
    bool m_first = true;
};

} // namespace

// A null document gives an empty array, while an empty one still gives a complete RTF file holding
// one empty paragraph.
QByteArray writeRtf(const QTextDocument *doc)
{
    if (!doc)
        return {};
    return Writer(doc).run();
}

} // namespace kv
