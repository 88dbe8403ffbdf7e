/*
 * Turns RTF, or plain text when the data does not open as RTF, into the content of a QTextDocument
 * in one forward pass. The readers clear the document through load(), then Parser::run() splits
 * the input into braces, control words and text. Each open group has a State on a stack; control
 * words change the top one, and its destination decides where text goes. Document text waits in
 * m_bytes, then m_text, and flushText() inserts it, so it must run before the format changes or
 * the cursor position is used. Block and list formats are set once a paragraph ends.
 */
#include "rtf/RtfReader.h"

#include <QBuffer>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QUrl>
#include <algorithm>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// Deeper groups are read as if their braces were not there: no stack growth
// beyond this, whatever the input.
constexpr int kMaxDepth = 1000;
// The largest int. control() adds digits up in 64 bits and caps the value after each one, so
// neither the sum nor its negative can leave the range of the int handed to word().
constexpr qint64 kParamLimit = 2147483647;
constexpr qsizetype kMaxFieldInstruction = 4096;
// Counts waiting bytes and decoded UTF-16 units together; the test comes before each append.
constexpr qsizetype kMaxLabelText = 64;
// Not a real code page. It is negative because \cpg and \ansicpg are taken only when positive, and
// 0 already means "none given"; decode() handles it before it looks for a decoder.
constexpr int kSymbolCodePage = -2;
constexpr int kTwipsPerPixel = 15; // 1440 twips per inch at 96 pixels per inch
// Half an inch, or 48 pixels at the scale above. resolveList() divides \li by it to find a list's
// indent, and finishParagraph() takes it off \li again for each level.
constexpr int kTwipsPerListLevel = 720;

// What the text of a group is used for. A nested group inherits the value, so formatting groups
// inside a skipped destination are skipped with it.
enum class Dest : quint8
{
    Text,
    Skip,
    FontTable,
    ColorTable,
    Pict,
    ListFallback, // \pntext / \listtext: the label as plain text
    Pn,           // old-style list definition of the paragraph
    PnTextBefore, // \pntxtb inside \pn: the text before the number
    PnTextAfter,  // \pntxta inside \pn: the text after the number
    FieldInstruction,
    ListTable,
    List,
    ListLevel,
    ListOverrideTable,
    ListOverride
};

// Numbering styles shared by both list syntaxes. None makes finishParagraph() treat the paragraph
// as an ordinary one, even when it names a list.
enum class ListKind : quint8
{
    None,
    Bullet,
    Decimal,
    LowerAlpha,
    UpperAlpha,
    LowerRoman,
    UpperRoman
};

// resolveList() makes a list for Bullet and Numbered; a Continue paragraph comes out as an
// ordinary one.
enum class PnLevel : quint8
{
    None,
    Bullet,
    Numbered,
    Continue
};

// Other is the state before a type word is read as well as the type of formats that are not shown;
// hex data met in that state is dropped.
enum class PictType : quint8
{
    Other,
    Png,
    Jpeg
};

// Character formatting of a run. beginContent() compares the whole struct to decide whether a new
// run starts, so a field added here splits runs without further code.
struct CharProps
{
    int font = -1; // -1: the default font (\deff)
    // \fs counts half points, so 24 is 12 points; a bare \fs goes back to the same value.
    int halfPoints = 24;
    int fg = 0; // colour table index; 0 is the automatic colour
    int bg = 0;
    // Index into m_links, or -1 outside a hyperlink.
    int link = -1;
    // 1 for superscript, -1 for subscript, 0 for the base line.
    qint8 vAlign = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    // Hidden text is dropped by the append methods, not inserted with a format.
    bool hidden = false;
    bool operator==(const CharProps &) const = default;
};

// Paragraph formatting, reset as a whole by \pard. The values in force at \par count, not those at
// the start of the paragraph, because finishParagraph() is given the state at its end.
struct ParaProps
{
    quint8 align = 0; // left, centre, right, justify
    // In twips, clamped by word(): left, right and first-line indent, space above and below, line
    // spacing. finishParagraph() converts them to pixels.
    int li = 0, ri = 0, fi = 0, sb = 0, sa = 0, sl = 0;
    bool slMult = false;
    bool inTable = false;
    PnLevel pnLevel = PnLevel::None;
    ListKind pnStyle = ListKind::Decimal;
    // Outline level counted from 0: \pnlvl3 gives 2, which resolveList() turns into indent 3. At 0
    // the indent is worked out from \li instead.
    int pnOutline = 0;
    QString pnBefore, pnAfter; // label text around an old-style number
    // Number of a list override, looked up in m_overrideList; 0 means the paragraph names no list.
    int ls = 0;
    int ilvl = 0;
};

// Everything a closing brace must restore. push() copies the whole struct and pop() drops the
// copy, so a change made inside a group ends with it unless finishDest() hands it to the enclosing
// group.
struct State
{
    Dest dest = Dest::Text;
    Dest savedDest = Dest::Text; // where \ud and \result go back to
    bool hasSaved = false;
    bool destOwner = false; // this group opened dest
    int uc = 1;
    CharProps chr;
    ParaProps para;
};

// What word() does for a control word; several spellings may share a value, as \li and \lin do. A
// new value that opens a destination must also go into isDestinationWord(), or a \* in front of it
// would skip its group.
enum class Kw : quint8
{
    Ansi,
    Mac,
    Pc,
    Pca,
    AnsiCpg,
    Deff,
    Uc,
    U,
    Upr,
    Ud,
    FontTable,
    ColorTable,
    Pict,
    Pn,
    PnText,
    PnTxtB,
    PnTxtA,
    ListTable,
    List,
    ListLevel,
    ListOverrideTable,
    ListOverride,
    NoOpDest, // \field, \fldrslt, \shppict, \shp, \shprslt: their text is the result
    FieldInstruction,
    Object,
    Result,
    SkipDest,
    F,
    FCharset,
    Cpg,
    Red,
    Green,
    Blue,
    Plain,
    B,
    I,
    Ul,
    UlNone,
    Strike,
    Fs,
    Cf,
    Cb,
    Super,
    Sub,
    NoSuperSub,
    Hidden,
    Pard,
    Ql,
    Qc,
    Qr,
    Qj,
    Li,
    Ri,
    Fi,
    Sb,
    Sa,
    Sl,
    SlMult,
    InTbl,
    Ls,
    Ilvl,
    PnLvlBlt,
    PnLvlBody,
    PnLvlCont,
    PnLvl,
    PnDec,
    PnLcLtr,
    PnUcLtr,
    PnLcRm,
    PnUcRm,
    ListId,
    LevelNfc,
    PngBlip,
    JpegBlip,
    OtherBlip,
    PicWGoal,
    PicHGoal,
    PicScaleX,
    PicScaleY,
    Bin,
    Par,
    Line,
    Tab,
    Cell,
    Row,
    NestRow,
    Break, // \page, \sect: end the paragraph when it has text
    Char
};

// ch is set for Kw::Char entries and is the character they insert.
struct Word
{
    Kw kw;
    char16_t ch = 0;
};

using WordTable = std::unordered_map<std::string_view, Word>;

// Built on the first call and shared afterwards. The keys are views of string literals, so they
// stay valid, and a lookup can use a view straight into the input without copying the name.
const WordTable &words()
{
    static const WordTable table = [] {
        WordTable t;
        const std::pair<std::string_view, Kw> plain[] = {
            {"ansi", Kw::Ansi},
            {"mac", Kw::Mac},
            {"pc", Kw::Pc},
            {"pca", Kw::Pca},
            {"ansicpg", Kw::AnsiCpg},
            {"deff", Kw::Deff},
            {"uc", Kw::Uc},
            {"u", Kw::U},
            {"upr", Kw::Upr},
            {"ud", Kw::Ud},
            {"fonttbl", Kw::FontTable},
            {"colortbl", Kw::ColorTable},
            {"pict", Kw::Pict},
            {"pn", Kw::Pn},
            {"pntext", Kw::PnText},
            {"pntxtb", Kw::PnTxtB},
            {"pntxta", Kw::PnTxtA},
            {"listtext", Kw::PnText},
            {"listtable", Kw::ListTable},
            {"list", Kw::List},
            {"listlevel", Kw::ListLevel},
            {"listoverridetable", Kw::ListOverrideTable},
            {"listoverride", Kw::ListOverride},
            {"field", Kw::NoOpDest},
            {"fldrslt", Kw::NoOpDest},
            {"shppict", Kw::NoOpDest},
            {"shp", Kw::NoOpDest},
            {"shprslt", Kw::NoOpDest},
            // Holds a nested row's definition; some writers put the cells' text in it too.
            {"nesttableprops", Kw::NoOpDest},
            {"fldinst", Kw::FieldInstruction},
            {"object", Kw::Object},
            {"result", Kw::Result},
            {"f", Kw::F},
            {"fcharset", Kw::FCharset},
            {"cpg", Kw::Cpg},
            {"red", Kw::Red},
            {"green", Kw::Green},
            {"blue", Kw::Blue},
            {"plain", Kw::Plain},
            {"b", Kw::B},
            {"i", Kw::I},
            {"ul", Kw::Ul},
            {"uld", Kw::Ul},
            {"uldb", Kw::Ul},
            {"uldash", Kw::Ul},
            {"uldashd", Kw::Ul},
            {"uldashdd", Kw::Ul},
            {"ulhwave", Kw::Ul},
            {"ulth", Kw::Ul},
            {"ulw", Kw::Ul},
            {"ulwave", Kw::Ul},
            {"ulnone", Kw::UlNone},
            {"strike", Kw::Strike},
            {"striked", Kw::Strike},
            {"fs", Kw::Fs},
            {"cf", Kw::Cf},
            {"cb", Kw::Cb},
            {"highlight", Kw::Cb},
            {"chcbpat", Kw::Cb},
            {"super", Kw::Super},
            {"sub", Kw::Sub},
            {"nosupersub", Kw::NoSuperSub},
            {"v", Kw::Hidden},
            {"pard", Kw::Pard},
            {"ql", Kw::Ql},
            {"qc", Kw::Qc},
            {"qr", Kw::Qr},
            {"qj", Kw::Qj},
            {"qd", Kw::Qj},
            {"li", Kw::Li},
            {"lin", Kw::Li},
            {"ri", Kw::Ri},
            {"rin", Kw::Ri},
            {"fi", Kw::Fi},
            {"sb", Kw::Sb},
            {"sa", Kw::Sa},
            {"sl", Kw::Sl},
            {"slmult", Kw::SlMult},
            {"intbl", Kw::InTbl},
            {"ls", Kw::Ls},
            {"ilvl", Kw::Ilvl},
            {"pnlvlblt", Kw::PnLvlBlt},
            {"pnlvlbody", Kw::PnLvlBody},
            {"pnlvlcont", Kw::PnLvlCont},
            {"pnlvl", Kw::PnLvl},
            {"pndec", Kw::PnDec},
            {"pncard", Kw::PnDec},
            {"pnord", Kw::PnDec},
            {"pnordt", Kw::PnDec},
            {"pnlcltr", Kw::PnLcLtr},
            {"pnucltr", Kw::PnUcLtr},
            {"pnlcrm", Kw::PnLcRm},
            {"pnucrm", Kw::PnUcRm},
            {"listid", Kw::ListId},
            {"levelnfc", Kw::LevelNfc},
            {"levelnfcn", Kw::LevelNfc},
            {"pngblip", Kw::PngBlip},
            {"jpegblip", Kw::JpegBlip},
            {"wmetafile", Kw::OtherBlip},
            {"emfblip", Kw::OtherBlip},
            {"macpict", Kw::OtherBlip},
            {"dibitmap", Kw::OtherBlip},
            {"wbitmap", Kw::OtherBlip},
            {"pmmetafile", Kw::OtherBlip},
            {"picwgoal", Kw::PicWGoal},
            {"pichgoal", Kw::PicHGoal},
            {"picscalex", Kw::PicScaleX},
            {"picscaley", Kw::PicScaleY},
            {"bin", Kw::Bin},
            {"par", Kw::Par},
            {"line", Kw::Line},
            {"tab", Kw::Tab},
            {"cell", Kw::Cell},
            {"nestcell", Kw::Cell},
            {"row", Kw::Row},
            {"nestrow", Kw::NestRow},
            {"page", Kw::Break},
            {"sect", Kw::Break},
        };
        // emplace() keeps the first entry for a name, so a word listed above wins over the same
        // word in the lists below.
        for (const auto &[name, kw] : plain)
            t.emplace(name, Word{kw});
        // Destinations whose text is never document text.
        const std::string_view skipped[] = {
            "info",      "stylesheet",   "header",       "headerl",      "headerr",    "headerf",
            "footer",    "footerl",      "footerr",      "footerf",      "footnote",   "annotation",
            "atnid",     "atnauthor",    "atndate",      "atnref",       "xe",         "tc",
            "txe",       "rxe",          "template",     "revtbl",       "filetbl",    "nonshppict",
            "leveltext", "levelnumbers", "listname", "ftnsep",
            "ftnsepc",   "ftncn",        "aftnsep",      "aftnsepc",     "aftncn",     "objdata",
            "objclass",  "objname",      "bkmkstart",    "bkmkend",      "datafield",  "fldtype",
            "shpinst",   "pnseclvl",     "picprop",      "blipuid",      "themedata",  "colorschememapping",
            "datastore", "latentstyles", "generator",    "xmlnstbl",     "rsidtbl",    "mmathPr",
            "userprops", "docvar",       "pgdsctbl",     "listpicture",  "background", "do",
            "formfield", "private",      "nonesttables",
        };
        // These words need an entry because word() ignores an unknown word but keeps reading its
        // group. Without one, and without a \* in front, the group's text would show up in the
        // document.
        for (std::string_view name : skipped)
            t.emplace(name, Word{Kw::SkipDest});
        const std::pair<std::string_view, char16_t> chars[] = {
            {"emdash", 0x2014},    {"endash", 0x2013},    {"emspace", 0x2003}, {"enspace", 0x2002},
            {"qmspace", 0x2005},   {"bullet", 0x2022},    {"lquote", 0x2018},  {"rquote", 0x2019},
            {"ldblquote", 0x201C}, {"rdblquote", 0x201D}, {"zwj", 0x200D},     {"zwnj", 0x200C},
            {"ltrmark", 0x200E},   {"rtlmark", 0x200F},   {"zwbo", 0x200B},
        };
        for (const auto &[name, ch] : chars)
            t.emplace(name, Word{Kw::Char, ch});
        return t;
    }();
    return table;
}

// Tells which known words may follow \*. In {\*\fldinst ...} the group is read as a field
// instruction, whereas \* before a formatting word such as \b makes word() skip the group.
bool isDestinationWord(Kw kw)
{
    switch (kw) {
    case Kw::Upr:
    case Kw::Ud:
    case Kw::FontTable:
    case Kw::ColorTable:
    case Kw::Pict:
    case Kw::Pn:
    case Kw::PnText:
    case Kw::PnTxtB:
    case Kw::PnTxtA:
    case Kw::ListTable:
    case Kw::List:
    case Kw::ListLevel:
    case Kw::ListOverrideTable:
    case Kw::ListOverride:
    case Kw::NoOpDest:
    case Kw::FieldInstruction:
    case Kw::Object:
    case Kw::Result:
    case Kw::SkipDest:
        return true;
    default:
        return false;
    }
}

// Windows code page of an RTF \fcharset; 0 means "the document's code page".
int charsetCodePage(int charset)
{
    switch (charset) {
    case 0:
        return 1252;
    case 2:
        return kSymbolCodePage;
    case 77:
        return 10000;
    case 128:
        return 932;
    case 129:
        return 949;
    case 130:
        return 1361;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    case 255:
        return 437;
    // Charsets not listed, such as 1 (the default charset), leave the choice to the document's own
    // code page.
    default:
        return 0;
    }
}

// Maps the number of \levelnfc. Formats without a case of their own become decimal, so such a
// paragraph still gets a number.
ListKind listKindOfNfc(int nfc)
{
    switch (nfc) {
    case 1:
        return ListKind::UpperRoman;
    case 2:
        return ListKind::LowerRoman;
    case 3:
        return ListKind::UpperAlpha;
    case 4:
        return ListKind::LowerAlpha;
    case 23:
        return ListKind::Bullet;
    case 255:
        return ListKind::None;
    default:
        return ListKind::Decimal;
    }
}

QTextListFormat::Style listStyle(ListKind kind)
{
    switch (kind) {
    case ListKind::Decimal:
        return QTextListFormat::ListDecimal;
    case ListKind::LowerAlpha:
        return QTextListFormat::ListLowerAlpha;
    case ListKind::UpperAlpha:
        return QTextListFormat::ListUpperAlpha;
    case ListKind::LowerRoman:
        return QTextListFormat::ListLowerRoman;
    case ListKind::UpperRoman:
        return QTextListFormat::ListUpperRoman;
    // Bullet ends up here, and so does None, whose style is never used because finishParagraph()
    // creates no list for it.
    default:
        return QTextListFormat::ListDisc;
    }
}

// Returns -1 for anything but a hex digit. Callers test for that: control() drops the escape, and
// picture data skips the character.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// ASCII letters alone, whatever the locale, so a byte of 0x80 or more ends a control word instead
// of joining it.
bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Characters a document must not receive as text: they would split blocks or
// stand for objects that are not there.
void sanitize(QString &text)
{
    const qsizetype n = text.size();
    // Compacts in place: out never passes i, so no character is overwritten before it is read.
    QChar *d = text.data();
    qsizetype out = 0;
    for (qsizetype i = 0; i < n; ++i) {
        QChar c = d[i];
        const char16_t u = c.unicode();
        // Tabs stay because they are document text here, also standing between table cells.
        if (u < 0x20 && u != u'\t')
            continue;
        // U+2029 would start a new block, so it becomes a line separator. U+FFFC is what Qt uses
        // for an inline object such as an image, so a stray one becomes the replacement character.
        if (u == 0x2029 || u == 0xFFFC)
            c = QChar(u == 0x2029 ? 0x2028 : 0xFFFD);
        else if (c.isHighSurrogate()) {
            if (i + 1 < n && d[i + 1].isLowSurrogate()) {
                d[out++] = c;
                d[out++] = d[++i];
                continue;
            }
            c = QChar(QChar::ReplacementCharacter);
        } else if (c.isLowSurrogate())
            c = QChar(QChar::ReplacementCharacter);
        d[out++] = c;
    }
    text.truncate(out);
}

// Holds the state of one read. Nothing resets the tables, counters and flags, so an object serves
// a single run(), and it points into the caller's bytes, which must outlive that call.
class Parser
{
public:
    Parser(QTextDocument *doc, bool rawUtf8) : m_doc(doc), m_cursor(doc), m_rawUtf8(rawUtf8) {}

    bool run(const QByteArray &data, QString *warning);

private:
    // A charset of -1 and a cpg of 0 mean "not given"; when both are given, cpg wins.
    struct Font
    {
        QString name;
        int charset = -1;
        int cpg = 0;
    };
    // One \list group. resolveList() picks from levels by \ilvl, so their order is the order of
    // the \listlevel groups.
    struct ListDef
    {
        int id = 0;
        std::vector<int> levels; // number format per level
    };

    // The stack is never empty while parsing: run() pushes the outermost state and pop() leaves it
    // there. The reference is void after a push() or pop().
    State &top() { return m_stack.back(); }
    // True where text is inserted as it is read. List labels count, since they are removed later
    // if the paragraph becomes a real list.
    bool textLike() const
    {
        const Dest d = m_stack.back().dest;
        return d == Dest::Text || d == Dest::ListFallback;
    }

    void push();
    void pop();
    void control();
    void word(std::string_view name, bool hasParam, int param);
    void text(const char *s, qsizetype n);
    void textByte(char c);
    void setDest(Dest d)
    {
        // Marking the group as owner makes finishDest() run once, when this group closes, and not
        // for nested groups that merely inherited the destination.
        top().dest = d;
        top().destOwner = true;
    }
    void finishDest(const State &popped);
    void appendPnBytes(const char *s, qsizetype n);
    void appendPnChar(char32_t ch); // 0 only decodes the waiting bytes

    void beginContent();
    void appendBytes(const char *s, qsizetype n);
    void appendChar(char32_t ch);
    void appendString(const QString &s);
    void flushBytes();
    void flushText();
    QString decode(int codePage, const QByteArray &bytes);
    int codePageOf(int font);
    QString fontName(int font) const;
    QColor color(int index) const;
    QTextCharFormat charFormat(const CharProps &p) const;

    void ensureBlock();
    void endParagraph();
    void finishParagraph(const ParaProps &para, const CharProps &chr);
    // The list a paragraph belongs to: its kind, and its format and run key unless None.
    ListKind resolveList(const ParaProps &para, QTextListFormat *format, quint64 *key) const;
    void finishFontEntry();
    void finishPicture();
    void finishField();
    void skipBinary(qint64 count);

    QTextDocument *m_doc;
    QTextCursor m_cursor;
    bool m_rawUtf8;
    const char *m_p = nullptr;
    const char *m_end = nullptr;

    // m_stack[0] is the outermost state; each open group up to kMaxDepth adds one entry.
    std::vector<State> m_stack;
    int m_overflow = 0; // groups opened beyond kMaxDepth and not yet closed
    bool m_depthExceeded = false;
    int m_strayClose = 0;
    // A \* was just read. The next control word uses it up; a brace or another escape clears it.
    bool m_star = false;
    int m_ucSkip = 0;

    int m_ansiCpg = 1252;
    int m_deff = 0;
    QHash<int, Font> m_fonts;
    // Number of the font table entry being read, or -1 between entries.
    int m_fontEntry = -1;
    QByteArray m_fontNameBytes;
    // INT_MIN marks the cache as empty. -1 would not do, as it stands for the default font, and
    // control() never yields a number below -2147483647.
    int m_cpFont = INT_MIN; // cache of codePageOf
    int m_cpValue = 0;
    std::vector<QColor> m_colors;
    int m_red = 0, m_green = 0, m_blue = 0;
    // Tells an entry with no components, the automatic colour, from black, as both leave the three
    // values at 0.
    bool m_colorSet = false;

    std::vector<ListDef> m_listDefs;
    QHash<int, int> m_listById;     // \listid -> index in m_listDefs
    QHash<int, int> m_overrideList; // \ls -> \listid
    int m_overrideLs = 0, m_overrideId = 0;
    bool m_inOverride = false;
    QHash<quint64, QTextList *> m_runLists; // lists of the current run of list paragraphs

    QByteArray m_pnBytes; // \pntxta / \pntxtb text not yet decoded
    QString m_pnText;
    QByteArray m_fieldInstruction;
    QStringList m_links;

    QByteArray m_pict;
    // First hex digit of a byte whose second has not come yet, or -1. It outlives a call of text()
    // because line breaks may fall between the two digits.
    int m_pictNibble = -1;
    PictType m_pictType = PictType::Other;
    int m_picWGoal = 0, m_picHGoal = 0, m_picScaleX = 100, m_picScaleY = 100;
    int m_imageCount = 0;

    // Text waiting to go into the document with m_runProps.
    QByteArray m_bytes;
    // Code page of every byte waiting in m_bytes; appendBytes() flushes before it changes.
    int m_bytesCp = 0;
    QString m_text;
    CharProps m_runProps;
    // A null pointer records a code page that has no decoder, so the search is not repeated.
    std::unordered_map<int, std::unique_ptr<QStringDecoder>> m_decoders;

    bool m_pendingPar = false; // a \par was read; the next content opens a block
    // The current block has received content. run() and \page use it to leave an untouched block
    // alone.
    bool m_blockTouched = false;
    // Formatting at the latest content. The last paragraph may lack a \par, and by the time run()
    // finishes it the groups that held its formatting are closed.
    ParaProps m_blockPara;
    CharProps m_blockChar;
    // Cell ends read since the last content; beginContent() writes one tab for each.
    int m_cellSeps = 0;
    // Document positions around the label text of the current paragraph; -1 when there is none, or
    // for the end while its group is still open.
    int m_fallbackStart = -1, m_fallbackEnd = -1;
};

// Returns true when the input needed no repair. On false the document still holds all that could
// be read, and the warning, if asked for, says what was wrong.
bool Parser::run(const QByteArray &data, QString *warning)
{
    m_p = data.constData();
    m_end = m_p + data.size();
    m_stack.reserve(64);
    m_stack.push_back(State{});
    // One edit block: Qt otherwise redoes per-insert work over the whole paragraph,
    // which is quadratic in the number of runs of a long paragraph.
    m_cursor.beginEditBlock();

    while (m_p < m_end) {
        const char c = *m_p;
        switch (c) {
        case '{':
            ++m_p;
            push();
            break;
        case '}':
            ++m_p;
            pop();
            break;
        case '\\':
            control();
            break;
        // Raw line breaks only wrap the source and are no text. They do not count as fallback
        // characters either.
        case '\r':
        case '\n':
            ++m_p;
            break;
        case '\t':
            ++m_p;
            if (m_ucSkip > 0)
                --m_ucSkip;
            else if (textLike())
                appendChar(u'\t');
            break;
        default: {
            // The first byte is none of the special ones, since the cases above took those, so the
            // span has at least one byte and the loop moves on.
            const char *start = m_p;
            while (m_p < m_end) {
                const char d = *m_p;
                if (d == '\\' || d == '{' || d == '}' || d == '\r' || d == '\n' || d == '\t')
                    break;
                ++m_p;
            }
            text(start, m_p - start);
        }
        }
    }

    // Must be worked out before the loop below empties the stack.
    const bool unclosed = m_stack.size() > 1 || m_overflow > 0;
    while (m_stack.size() > 1) {
        // Closes open groups as if their braces were there, so a picture or label cut off by the
        // end of the data is still finished. The state is popped first because finishDest() works
        // on the enclosing one.
        const State popped = m_stack.back();
        m_stack.pop_back();
        if (popped.destOwner)
            finishDest(popped);
    }
    // The outermost state is never popped, so a font entry opened there is finished here, before
    // flushText() looks up font names.
    if (m_fontEntry >= 0)
        finishFontEntry();
    flushText();
    // A paragraph closed by \par is already formatted. Since its successor is opened only on
    // demand, "a\par" at the end of a file gives one block, not a second empty one.
    if (!m_pendingPar && m_blockTouched)
        finishParagraph(m_blockPara, m_blockChar);
    m_cursor.endEditBlock();

    QStringList problems;
    if (m_depthExceeded)
        problems << u"Çok derin iç içe gruplar düzleştirildi."_s;
    if (m_strayClose > 0)
        problems << u"Fazladan kapanan gruplar atlandı."_s;
    if (unclosed)
        problems << u"Belge eksik: kapanmamış gruplar var."_s;
    if (warning)
        *warning = problems.join(u' ');
    return problems.isEmpty();
}

void Parser::push()
{
    m_star = false;
    m_ucSkip = 0;
    // The stack holds the outermost state and up to 1000 groups; the 1001st group is merely
    // counted. Its content is read in the state of the group around it, and formatting set there
    // lasts until that group closes.
    if (m_overflow > 0 || static_cast<int>(m_stack.size()) > kMaxDepth) {
        ++m_overflow;
        m_depthExceeded = true;
        return;
    }
    State s = m_stack.back();
    s.destOwner = false;
    m_stack.push_back(s);
}

void Parser::pop()
{
    m_star = false;
    m_ucSkip = 0;
    // Counted groups are the innermost ones, so closing braces belong to them first.
    if (m_overflow > 0) {
        --m_overflow;
        return;
    }
    if (m_stack.size() <= 1) {
        ++m_strayClose; // read on in the outermost state
        return;
    }
    const State popped = m_stack.back();
    m_stack.pop_back();
    if (popped.destOwner)
        finishDest(popped);
}

// Entered with m_p on a backslash; leaves it behind the escape, including a parameter and the
// space that ends it. Handles control words, \'hh bytes and single-character symbols.
void Parser::control()
{
    ++m_p; // the backslash
    if (m_p >= m_end)
        return;
    const char c = *m_p;
    if (isLetter(c)) {
        const char *start = m_p;
        while (m_p < m_end && isLetter(*m_p))
            ++m_p;
        const std::string_view name(start, static_cast<size_t>(m_p - start));
        bool negative = false;
        bool hasParam = false;
        qint64 value = 0;
        // A minus sign belongs to the word only if a digit follows: in "\b-x" the word is \b and
        // "-x" is text.
        if (m_p + 1 < m_end && *m_p == '-' && isDigit(m_p[1])) {
            negative = true;
            ++m_p;
        }
        while (m_p < m_end && isDigit(*m_p)) {
            hasParam = true;
            // Caps instead of wrapping: \fs99999999999 arrives in word() as 2147483647, which is
            // then clamped to 3276.
            value = std::min<qint64>(value * 10 + (*m_p - '0'), kParamLimit);
            ++m_p;
        }
        // A single space ends the word and is not text; a second space is.
        if (m_p < m_end && *m_p == ' ')
            ++m_p;
        word(name, hasParam, static_cast<int>(negative ? -value : value));
        return;
    }

    ++m_p;
    if (c == '*') {
        m_star = true;
        return;
    }
    m_star = false;
    if (c == '\'') {
        if (m_p + 1 >= m_end || hexValue(m_p[0]) < 0 || hexValue(m_p[1]) < 0)
            return; // a broken escape is dropped
        // \'fd gives 15 * 16 + 13 = 253, which is a dotless ı when the font's code page is 1254.
        const char byte = static_cast<char>(hexValue(m_p[0]) * 16 + hexValue(m_p[1]));
        m_p += 2;
        if (m_ucSkip > 0) {
            --m_ucSkip;
            return;
        }
        // The byte does not go through text(): with m_rawUtf8 that would take it for UTF-8 when it
        // belongs to a code page, and an escaped ';' would end a font name.
        switch (top().dest) {
        case Dest::Text:
        case Dest::ListFallback:
            appendBytes(&byte, 1);
            break;
        case Dest::FontTable:
            if (m_fontEntry >= 0)
                m_fontNameBytes.append(byte);
            break;
        case Dest::FieldInstruction:
            if (m_fieldInstruction.size() < kMaxFieldInstruction)
                m_fieldInstruction.append(byte);
            break;
        case Dest::PnTextBefore:
        case Dest::PnTextAfter:
            appendPnBytes(&byte, 1);
            break;
        default:
            break;
        }
        return;
    }
    // An escaped brace or backslash is ordinary text, so text() handles its destination and any
    // fallback count.
    if (c == '\\' || c == '{' || c == '}') {
        text(&c, 1);
        return;
    }
    if (m_ucSkip > 0) {
        --m_ucSkip;
        return;
    }
    switch (c) {
    case '~':
        if (textLike())
            appendChar(0x00A0);
        break;
    case '-':
        if (textLike())
            appendChar(0x00AD);
        break;
    case '_':
        if (textLike())
            appendChar(0x2011);
        break;
    // A backslash before a line break means \par. After a CR the LF is left in the input, where
    // run() passes over it.
    case '\r':
    case '\n':
        word("par", false, 0);
        break;
    default:
        break;
    }
}

void Parser::word(std::string_view name, bool hasParam, int param)
{
    const WordTable &table = words();
    const auto it = table.find(name);
    const bool star = m_star;
    m_star = false;
    if (m_ucSkip > 0) {
        // A control word may be (part of) the fallback of \uN.
        --m_ucSkip;
        // The raw bytes after \bin have to be stepped over even in a dropped fallback, or their
        // braces and backslashes would be parsed as RTF.
        if (it != table.end() && it->second.kw == Kw::Bin && hasParam)
            skipBinary(param);
        return;
    }
    // An unknown word is ignored and the text after it kept, unless \* says that the whole group
    // may be skipped.
    if (it == table.end()) {
        if (star)
            setDest(Dest::Skip);
        return;
    }
    const Word w = it->second;
    if (star && !isDestinationWord(w.kw)) {
        setDest(Dest::Skip);
        return;
    }
    State &s = top();
    if (s.dest == Dest::Skip) {
        if (w.kw == Kw::Bin && hasParam)
            skipBinary(param);
        else if ((w.kw == Kw::Ud || w.kw == Kw::Result) && s.hasSaved) {
            s.dest = s.savedDest;
            s.hasSaved = false;
            s.destOwner = true;
        }
        return;
    }

    // \b and \b1 switch on, \b0 switches off.
    const bool on = !hasParam || param != 0;
    // 31680 twips are 22 inches. The clamp also keeps later sums and divisions of these values far
    // from overflow.
    const auto twips = [param](int low) { return std::clamp(param, low, 31680); };
    switch (w.kw) {
    case Kw::Ansi:
        m_ansiCpg = 1252;
        // The cached value may have come from the document's code page, so each change of that
        // empties the cache.
        m_cpFont = INT_MIN;
        break;
    case Kw::Mac:
        m_ansiCpg = 10000;
        m_cpFont = INT_MIN;
        break;
    case Kw::Pc:
        m_ansiCpg = 437;
        m_cpFont = INT_MIN;
        break;
    case Kw::Pca:
        m_ansiCpg = 850;
        m_cpFont = INT_MIN;
        break;
    case Kw::AnsiCpg:
        if (param > 0)
            m_ansiCpg = param;
        m_cpFont = INT_MIN;
        break;
    case Kw::Deff:
        m_deff = param;
        // Text without an \f uses the default font, so its cached code page may no longer hold.
        m_cpFont = INT_MIN;
        break;
    case Kw::Uc:
        s.uc = std::max(0, param);
        break;
    case Kw::U: {
        int code = param;
        if (code < 0)
            code += 65536;
        if (code >= 0 && code <= 0x10FFFF) {
            if (textLike())
                appendChar(static_cast<char32_t>(code));
            else if (s.dest == Dest::PnTextBefore || s.dest == Dest::PnTextAfter)
                appendPnChar(static_cast<char32_t>(code));
            else if (s.dest == Dest::FieldInstruction && m_fieldInstruction.size() < kMaxFieldInstruction) {
                const char32_t c32 = static_cast<char32_t>(code);
                m_fieldInstruction.append(QString::fromUcs4(&c32, 1).toUtf8());
            }
        }
        m_ucSkip = s.uc;
        break;
    }
    case Kw::Upr:
    case Kw::Object:
        s.savedDest = s.dest;
        s.hasSaved = true;
        setDest(Dest::Skip);
        break;
    // In a skipped group these were dealt with above. Anywhere else there is nothing to restore,
    // and the text stays with the destination of the group around it.
    case Kw::Ud:
    case Kw::Result:
    case Kw::NoOpDest:
        break;
    case Kw::FontTable:
        setDest(Dest::FontTable);
        m_fontEntry = -1;
        m_fontNameBytes.clear();
        break;
    case Kw::ColorTable:
        setDest(Dest::ColorTable);
        m_colorSet = false;
        m_red = m_green = m_blue = 0;
        break;
    case Kw::Pict:
        // Where no text may go, a picture is skipped as well. The resets keep type, size and scale
        // of the previous picture from leaking into this one.
        if (textLike()) {
            setDest(Dest::Pict);
            m_pict.clear();
            m_pictNibble = -1;
            m_pictType = PictType::Other;
            m_picWGoal = m_picHGoal = 0;
            m_picScaleX = m_picScaleY = 100;
        } else {
            setDest(Dest::Skip);
        }
        break;
    case Kw::Pn:
        if (s.dest == Dest::Text) {
            setDest(Dest::Pn);
            // Starts from a clean definition; finishDest() then replaces the one of the enclosing
            // group as a whole.
            s.para.pnLevel = PnLevel::None;
            s.para.pnStyle = ListKind::Decimal;
            s.para.pnOutline = 0;
            s.para.pnBefore.clear();
            s.para.pnAfter.clear();
        } else {
            setDest(Dest::Skip);
        }
        break;
    case Kw::PnTxtB:
    case Kw::PnTxtA:
        if (s.dest == Dest::Pn) {
            setDest(w.kw == Kw::PnTxtB ? Dest::PnTextBefore : Dest::PnTextAfter);
            m_pnBytes.clear();
            m_pnText.clear();
        } else {
            setDest(Dest::Skip);
        }
        break;
    case Kw::PnText:
        if (s.dest == Dest::Text) {
            // The label is kept as text unless the paragraph turns out to be a list.
            ensureBlock();
            // Both steps must come before the position is taken: ensureBlock() may open a new
            // block and reset the label range, and text still waiting would otherwise land inside
            // the label.
            flushText();
            m_fallbackStart = m_cursor.position();
            m_fallbackEnd = -1;
            setDest(Dest::ListFallback);
        } else if (s.dest != Dest::ListFallback) {
            setDest(Dest::Skip);
        }
        break;
    case Kw::ListTable:
        setDest(Dest::ListTable);
        break;
    case Kw::List:
        if (s.dest == Dest::ListTable) {
            setDest(Dest::List);
            // The id is still unknown, as \listid may come after the levels; finishDest() enters
            // the list in m_listById when the group closes.
            m_listDefs.push_back(ListDef{});
        }
        break;
    case Kw::ListLevel:
        if (s.dest == Dest::List && !m_listDefs.empty()) {
            setDest(Dest::ListLevel);
            // 0 stands for decimal numbers until a \levelnfc in this group says otherwise.
            m_listDefs.back().levels.push_back(0);
        }
        break;
    case Kw::ListOverrideTable:
        setDest(Dest::ListOverrideTable);
        break;
    case Kw::ListOverride:
        if (s.dest == Dest::ListOverrideTable) {
            setDest(Dest::ListOverride);
            m_overrideLs = 0;
            m_overrideId = 0;
        }
        break;
    case Kw::FieldInstruction:
        if (textLike()) {
            setDest(Dest::FieldInstruction);
            m_fieldInstruction.clear();
        } else {
            setDest(Dest::Skip);
        }
        break;
    case Kw::SkipDest:
        setDest(Dest::Skip);
        break;
    case Kw::F:
        if (s.dest == Dest::FontTable) {
            // An entry that lacks its closing ';' ends at the next \f.
            finishFontEntry();
            m_fontEntry = param;
            m_fonts[param];
            m_cpFont = INT_MIN;
        } else {
            s.chr.font = param;
        }
        break;
    case Kw::FCharset:
        if (s.dest == Dest::FontTable && m_fontEntry >= 0) {
            m_fonts[m_fontEntry].charset = param;
            m_cpFont = INT_MIN;
        }
        break;
    case Kw::Cpg:
        if (s.dest == Dest::FontTable && m_fontEntry >= 0) {
            m_fonts[m_fontEntry].cpg = param;
            m_cpFont = INT_MIN;
        }
        break;
    case Kw::Red:
    case Kw::Green:
    case Kw::Blue:
        if (s.dest == Dest::ColorTable) {
            const int v = std::clamp(param, 0, 255);
            (w.kw == Kw::Red ? m_red : w.kw == Kw::Green ? m_green : m_blue) = v;
            m_colorSet = true;
        }
        break;
    case Kw::Plain: {
        const int link = s.chr.link; // a field's link is not character formatting
        s.chr = CharProps{};
        s.chr.link = link;
        break;
    }
    case Kw::B:
        s.chr.bold = on;
        break;
    case Kw::I:
        s.chr.italic = on;
        break;
    case Kw::Ul:
        s.chr.underline = on;
        break;
    case Kw::UlNone:
        s.chr.underline = false;
        break;
    case Kw::Strike:
        s.chr.strike = on;
        break;
    case Kw::Hidden:
        s.chr.hidden = on;
        break;
    case Kw::Fs:
        // A size of 0 or less is ignored, and others are kept between 1 and 1638 points.
        if (!hasParam)
            s.chr.halfPoints = 24;
        else if (param > 0)
            s.chr.halfPoints = std::clamp(param, 2, 3276);
        break;
    case Kw::Cf:
        // Without a number the index is -1, for which color() returns an invalid colour, so
        // charFormat() sets none.
        s.chr.fg = hasParam ? std::max(0, param) : -1;
        break;
    case Kw::Cb:
        s.chr.bg = hasParam ? std::max(0, param) : -1;
        break;
    case Kw::Super:
        s.chr.vAlign = 1;
        break;
    case Kw::Sub:
        s.chr.vAlign = -1;
        break;
    case Kw::NoSuperSub:
        s.chr.vAlign = 0;
        break;
    case Kw::Pard:
        // This also takes the paragraph out of its list and its table.
        s.para = ParaProps{};
        break;
    case Kw::Ql:
        s.para.align = 0;
        break;
    case Kw::Qc:
        s.para.align = 1;
        break;
    case Kw::Qr:
        s.para.align = 2;
        break;
    case Kw::Qj:
        s.para.align = 3;
        break;
    case Kw::Li:
        s.para.li = twips(-31680);
        break;
    case Kw::Ri:
        s.para.ri = twips(-31680);
        break;
    case Kw::Fi:
        s.para.fi = twips(-31680);
        break;
    case Kw::Sb:
        s.para.sb = twips(0);
        break;
    case Kw::Sa:
        s.para.sa = twips(0);
        break;
    case Kw::Sl:
        s.para.sl = twips(-31680);
        break;
    case Kw::SlMult:
        s.para.slMult = on;
        break;
    case Kw::InTbl:
        s.para.inTable = true;
        break;
    case Kw::Ls:
        // The same word names an override while that is being defined and picks one for a
        // paragraph everywhere else.
        if (s.dest == Dest::ListOverride)
            m_overrideLs = param;
        else
            s.para.ls = param;
        break;
    case Kw::Ilvl:
        // Nine levels. The limit also keeps the value inside the low 8 bits of the key that
        // resolveList() builds.
        s.para.ilvl = std::clamp(param, 0, 8);
        break;
    case Kw::PnLvlBlt:
        s.para.pnLevel = PnLevel::Bullet;
        break;
    case Kw::PnLvlBody:
        s.para.pnLevel = PnLevel::Numbered;
        break;
    case Kw::PnLvlCont:
        s.para.pnLevel = PnLevel::Continue;
        break;
    case Kw::PnLvl:
        s.para.pnLevel = PnLevel::Numbered;
        s.para.pnOutline = std::clamp(param - 1, 0, 8);
        break;
    case Kw::PnDec:
        s.para.pnStyle = ListKind::Decimal;
        break;
    case Kw::PnLcLtr:
        s.para.pnStyle = ListKind::LowerAlpha;
        break;
    case Kw::PnUcLtr:
        s.para.pnStyle = ListKind::UpperAlpha;
        break;
    case Kw::PnLcRm:
        s.para.pnStyle = ListKind::LowerRoman;
        break;
    case Kw::PnUcRm:
        s.para.pnStyle = ListKind::UpperRoman;
        break;
    case Kw::ListId:
        if (s.dest == Dest::List && !m_listDefs.empty())
            m_listDefs.back().id = param;
        else if (s.dest == Dest::ListOverride)
            m_overrideId = param;
        break;
    case Kw::LevelNfc:
        if (s.dest == Dest::ListLevel && !m_listDefs.empty() && !m_listDefs.back().levels.empty())
            m_listDefs.back().levels.back() = param;
        break;
    case Kw::PngBlip:
    case Kw::JpegBlip:
    case Kw::OtherBlip:
        if (s.dest == Dest::Pict)
            m_pictType = w.kw == Kw::PngBlip    ? PictType::Png
                         : w.kw == Kw::JpegBlip ? PictType::Jpeg
                                                : PictType::Other;
        break;
    case Kw::PicWGoal:
        m_picWGoal = twips(0);
        break;
    case Kw::PicHGoal:
        m_picHGoal = twips(0);
        break;
    case Kw::PicScaleX:
        m_picScaleX = std::clamp(param, 1, 1000);
        break;
    case Kw::PicScaleY:
        m_picScaleY = std::clamp(param, 1, 1000);
        break;
    case Kw::Bin:
        if (hasParam)
            skipBinary(param);
        break;
    case Kw::Par:
        // A \par inside a label or a table of definitions ends no paragraph.
        if (s.dest != Dest::Text)
            break;
        if (s.para.inTable)
            appendChar(0x2028); // several paragraphs in one cell stay in the row's paragraph
        else
            endParagraph();
        break;
    case Kw::Line:
        if (textLike())
            appendChar(0x2028);
        break;
    case Kw::Tab:
        if (textLike())
            appendChar(u'\t');
        break;
    case Kw::Cell:
        if (s.dest == Dest::Text)
            ++m_cellSeps; // written before the next cell's text, so empty trailing cells vanish
        break;
    case Kw::Row:
        // Cell ends that no text followed are forgotten: "a\cell b\cell\cell\row" becomes a, one
        // tab and b.
        if (s.dest == Dest::Text) {
            m_cellSeps = 0;
            endParagraph();
        }
        break;
    case Kw::NestRow:
        if (s.dest == Dest::Text) {
            // A nested row turns into one line of the outer row's paragraph, without tabs for its
            // empty last cells.
            m_cellSeps = 0;
            appendChar(0x2028);
        }
        break;
    case Kw::Break:
        if (s.dest == Dest::Text && m_blockTouched && !m_pendingPar)
            endParagraph();
        break;
    case Kw::Char:
        if (textLike())
            appendChar(w.ch);
        break;
    }
}

void Parser::text(const char *s, qsizetype n)
{
    if (m_ucSkip > 0) {
        const qsizetype k = std::min<qsizetype>(n, m_ucSkip);
        s += k;
        n -= k;
        m_ucSkip -= static_cast<int>(k);
    }
    if (n <= 0)
        return;
    switch (top().dest) {
    case Dest::Text:
    case Dest::ListFallback:
        // Cuts the span into stretches of one kind: a control byte that is dropped, raw UTF-8, or
        // bytes of the font's code page. j starts behind i, so every round moves on.
        for (qsizetype i = 0; i < n;) {
            qsizetype j = i + 1;
            const auto b = static_cast<uchar>(s[i]);
            if (b < 0x20) {
                // control bytes are not text
            } else if (m_rawUtf8 && b >= 0x80) {
                // Takes all neighbouring high bytes at once, so that no multi-byte sequence is cut
                // in two.
                while (j < n && static_cast<uchar>(s[j]) >= 0x80)
                    ++j;
                appendString(QString::fromUtf8(s + i, j - i));
            } else {
                while (j < n && static_cast<uchar>(s[j]) >= 0x20 &&
                       !(m_rawUtf8 && static_cast<uchar>(s[j]) >= 0x80))
                    ++j;
                appendBytes(s + i, j - i);
            }
            i = j;
        }
        break;
    case Dest::FontTable:
        // A ';' ends the entry. Bytes outside an entry, before any \f, are dropped.
        for (qsizetype i = 0; i < n; ++i) {
            if (s[i] == ';')
                finishFontEntry();
            else if (m_fontEntry >= 0 && static_cast<uchar>(s[i]) >= 0x20)
                m_fontNameBytes.append(s[i]);
        }
        break;
    case Dest::ColorTable:
        for (qsizetype i = 0; i < n; ++i) {
            if (s[i] != ';')
                continue;
            // Each ';' adds an entry, even an empty one, so that \cf indexes match. From
            // ";\red255\green0\blue0;" index 0 is an invalid colour, meaning automatic, and index
            // 1 is red.
            m_colors.push_back(m_colorSet ? QColor(m_red, m_green, m_blue) : QColor());
            m_colorSet = false;
            m_red = m_green = m_blue = 0;
        }
        break;
    case Dest::Pict:
        if (m_pictType == PictType::Other)
            break; // pictures we cannot show are not kept
        // Two digits make a byte: "89" gives 8 * 16 + 9 = 137. Spaces and other characters between
        // them are passed over.
        for (qsizetype i = 0; i < n; ++i) {
            const int h = hexValue(s[i]);
            if (h < 0)
                continue;
            if (m_pictNibble < 0) {
                m_pictNibble = h;
            } else {
                m_pict.append(static_cast<char>(m_pictNibble * 16 + h));
                m_pictNibble = -1;
            }
        }
        break;
    case Dest::FieldInstruction:
        m_fieldInstruction.append(s, std::min(n, kMaxFieldInstruction - m_fieldInstruction.size()));
        break;
    case Dest::PnTextBefore:
    case Dest::PnTextAfter:
        for (qsizetype i = 0; i < n; ++i)
            if (static_cast<uchar>(s[i]) >= 0x20)
                appendPnBytes(s + i, 1);
        break;
    default:
        break;
    }
}

// A label's text is a few characters; hostile input must not grow it without end.
void Parser::appendPnBytes(const char *s, qsizetype n)
{
    if (m_pnBytes.size() + m_pnText.size() < kMaxLabelText)
        m_pnBytes.append(s, std::min(n, kMaxLabelText));
}

void Parser::appendPnChar(char32_t ch)
{
    // Waiting bytes are decoded first to keep the order of the label, using the document's code
    // page because no font is looked up for it.
    if (!m_pnBytes.isEmpty()) {
        m_pnText += decode(m_ansiCpg, m_pnBytes);
        m_pnBytes.clear();
    }
    if (ch != 0 && m_pnText.size() < kMaxLabelText)
        m_pnText += QString::fromUcs4(&ch, 1);
}

// Runs once for each group that opened a destination, after that group left the stack. So popped
// is the closed group and top() the one around it, which receives the results.
void Parser::finishDest(const State &popped)
{
    switch (popped.dest) {
    case Dest::FontTable:
        finishFontEntry();
        break;
    case Dest::ColorTable:
        // The last colour counts even without its ';'.
        if (m_colorSet)
            m_colors.push_back(QColor(m_red, m_green, m_blue));
        m_colorSet = false;
        break;
    case Dest::Pict:
        finishPicture();
        break;
    case Dest::ListFallback:
        // The label has to be in the document before its end position can be taken.
        flushText();
        if (m_fallbackStart >= 0)
            m_fallbackEnd = m_cursor.position();
        break;
    case Dest::Pn: {
        // The definition is a group of its own but describes the enclosing paragraph.
        ParaProps &p = top().para;
        p.pnLevel = popped.para.pnLevel;
        p.pnStyle = popped.para.pnStyle;
        p.pnOutline = popped.para.pnOutline;
        p.pnBefore = popped.para.pnBefore;
        p.pnAfter = popped.para.pnAfter;
        break;
    }
    case Dest::PnTextBefore:
    case Dest::PnTextAfter:
        appendPnChar(0); // decodes the bytes still waiting
        (popped.dest == Dest::PnTextBefore ? top().para.pnBefore : top().para.pnAfter) = m_pnText;
        break;
    case Dest::FieldInstruction:
        finishField();
        break;
    case Dest::List:
        // When an id occurs twice, the later list replaces the earlier one.
        if (!m_listDefs.empty())
            m_listById.insert(m_listDefs.back().id, static_cast<int>(m_listDefs.size() - 1));
        break;
    case Dest::ListOverride:
        // An override without an \ls number cannot be referred to and is left out.
        if (m_overrideLs != 0)
            m_overrideList.insert(m_overrideLs, m_overrideId);
        break;
    default:
        break;
    }
}

// Must come before anything is added to the buffers or the document. It opens the waiting
// paragraph, starts a new run if the formatting changed, writes the tabs for finished cells and
// notes the formatting for run().
void Parser::beginContent()
{
    ensureBlock();
    const CharProps &c = top().chr;
    if (!(c == m_runProps)) {
        // The waiting text belongs to the old formatting, so it goes out before m_runProps
        // changes.
        flushText();
        m_runProps = c;
    }
    if (m_cellSeps > 0) {
        // Bytes read before the cell ended have to come before its tab.
        flushBytes();
        m_text.append(QString(m_cellSeps, u'\t'));
        m_cellSeps = 0;
    }
    m_blockTouched = true;
    m_blockPara = top().para;
    m_blockChar = c;
}

void Parser::appendBytes(const char *s, qsizetype n)
{
    // Tested before beginContent(), so hidden text neither opens a paragraph nor writes cell tabs.
    if (top().chr.hidden)
        return;
    beginContent();
    const int cp = codePageOf(top().chr.font);
    if (cp != m_bytesCp)
        flushBytes();
    m_bytesCp = cp;
    // Bytes are collected, not decoded one by one, because a character may arrive as two escapes:
    // \'82\'a0 is a single あ in code page 932.
    m_bytes.append(s, n);
}

void Parser::appendChar(char32_t ch)
{
    if (top().chr.hidden)
        return;
    beginContent();
    flushBytes();
    if (ch > 0xFFFF)
        m_text.append(QString::fromUcs4(&ch, 1));
    else
        m_text.append(QChar(static_cast<char16_t>(ch)));
}

void Parser::appendString(const QString &s)
{
    if (top().chr.hidden)
        return;
    beginContent();
    flushBytes();
    m_text.append(s);
}

void Parser::flushBytes()
{
    if (m_bytes.isEmpty())
        return;
    m_text.append(decode(m_bytesCp, m_bytes));
    m_bytes.clear();
}

void Parser::flushText()
{
    flushBytes();
    if (m_text.isEmpty())
        return;
    // May leave nothing, if the text was made of control characters alone, hence the second test.
    sanitize(m_text);
    if (!m_text.isEmpty())
        m_cursor.insertText(m_text, charFormat(m_runProps));
    m_text.clear();
}

// Converts bytes with a cached decoder for the code page. An unknown code page falls back to 1252,
// and if that has no decoder either, to Latin-1, so the recursion is one step deep.
QString Parser::decode(int codePage, const QByteArray &bytes)
{
    if (codePage == kSymbolCodePage) {
        QString s = QString::fromLatin1(bytes);
        s.replace(QChar(0xB7), QChar(0x2022)); // the Symbol font's bullet
        return s;
    }
    auto it = m_decoders.find(codePage);
    if (it == m_decoders.end()) {
        QByteArray name;
        switch (codePage) {
        case 437:
        case 850:
            name = "IBM" + QByteArray::number(codePage);
            break;
        case 10000:
            name = "macintosh";
            break;
        case 65001:
            name = "UTF-8";
            break;
        default:
            name = "windows-" + QByteArray::number(codePage);
        }
        auto decoder = std::make_unique<QStringDecoder>(name.constData());
        if (!decoder->isValid())
            decoder.reset(); // an unknown code page reads as Windows-1252 below
        it = m_decoders.emplace(codePage, std::move(decoder)).first;
    }
    if (!it->second)
        return codePage == 1252 ? QString::fromLatin1(bytes) : decode(1252, bytes);
    // The decoder is shared by unrelated pieces of text; a sequence cut off at the end of one must
    // not affect the next.
    it->second->resetState();
    return it->second->decode(bytes);
}

// The font's \cpg comes first, then its \fcharset, then the document's code page: \fcharset162
// gives 1254, while \fcharset1 or a font not in the table gives m_ansiCpg. The last answer is
// cached, so code that changes fonts or the default must set m_cpFont to INT_MIN.
int Parser::codePageOf(int font)
{
    if (font == m_cpFont)
        return m_cpValue;
    int cp = 0;
    const auto it = m_fonts.constFind(font < 0 ? m_deff : font);
    if (it != m_fonts.constEnd()) {
        if (it->cpg > 0)
            cp = it->cpg;
        else if (it->charset >= 0)
            cp = charsetCodePage(it->charset);
    }
    if (cp == 0)
        cp = m_ansiCpg;
    m_cpFont = font;
    m_cpValue = cp;
    return cp;
}

QString Parser::fontName(int font) const
{
    const auto it = m_fonts.constFind(font < 0 ? m_deff : font);
    return it != m_fonts.constEnd() ? it->name : QString();
}

QColor Parser::color(int index) const
{
    // An index outside the table, -1 included, gives an invalid colour, which callers take as "not
    // set".
    if (index < 0 || static_cast<size_t>(index) >= m_colors.size())
        return {};
    return m_colors[static_cast<size_t>(index)];
}

QTextCharFormat Parser::charFormat(const CharProps &p) const
{
    QTextCharFormat f;
    const QString family = fontName(p.font);
    if (!family.isEmpty())
        f.setFontFamilies(QStringList{family});
    // Dividing by 2.0 keeps half sizes: \fs21 is 10.5 points.
    f.setFontPointSize(p.halfPoints / 2.0);
    f.setFontWeight(p.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(p.italic);
    f.setFontUnderline(p.underline);
    f.setFontStrikeOut(p.strike);
    if (const QColor c = color(p.fg); c.isValid())
        f.setForeground(c);
    if (const QColor c = color(p.bg); c.isValid())
        f.setBackground(c);
    if (p.vAlign != 0)
        f.setVerticalAlignment(p.vAlign > 0 ? QTextCharFormat::AlignSuperScript
                                            : QTextCharFormat::AlignSubScript);
    if (p.link >= 0 && p.link < m_links.size()) {
        f.setAnchor(true);
        f.setAnchorHref(m_links.at(p.link));
    }
    return f;
}

// Opens the block that a \par announced. It waits for content or another \par, so a final \par
// leaves no empty block, and it clears what was noted about the previous block.
void Parser::ensureBlock()
{
    if (!m_pendingPar)
        return;
    flushText();
    // A plain block: the previous paragraph's list and formats must not carry over.
    m_cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    m_pendingPar = false;
    m_blockTouched = false;
    m_fallbackStart = m_fallbackEnd = -1;
}

void Parser::endParagraph()
{
    // A second \par in a row first opens the block announced by the first, so "a\par\par b" gives
    // three blocks with an empty one in the middle.
    ensureBlock();
    finishParagraph(top().para, top().chr);
    m_pendingPar = true;
}

// Formats the current block once its text is complete, then joins it to a list or ends the run of
// lists.
void Parser::finishParagraph(const ParaProps &para, const CharProps &chr)
{
    flushText();
    QTextListFormat lf;
    quint64 key = 0;
    const ListKind kind = resolveList(para, &lf, &key);
    const int indent = kind == ListKind::None ? 0 : lf.indent();

    QTextBlockFormat bf;
    static constexpr Qt::Alignment aligns[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight,
                                               Qt::AlignJustify};
    bf.setAlignment(aligns[para.align & 3]);
    // A list's own indent stands for the first levels of \li; its label hangs.
    const int li = kind == ListKind::None ? para.li : std::max(0, para.li - indent * kTwipsPerListLevel);
    // For a list at indent 1, \li1440 leaves 1440 - 720 = 720 twips, a margin of 48 pixels on top
    // of the list's own indent.
    bf.setLeftMargin(li / double(kTwipsPerPixel));
    bf.setRightMargin(para.ri / double(kTwipsPerPixel));
    bf.setTextIndent(kind == ListKind::None ? para.fi / double(kTwipsPerPixel) : 0.0);
    bf.setTopMargin(para.sb / double(kTwipsPerPixel));
    bf.setBottomMargin(para.sa / double(kTwipsPerPixel));
    // With \slmult1 the spacing counts in 240ths of a line: \sl360 gives 150 percent. Other
    // spacing is not applied.
    if (para.slMult && para.sl > 0)
        bf.setLineHeight(para.sl * 100.0 / 240.0, QTextBlockFormat::ProportionalHeight);
    m_cursor.setBlockFormat(bf);
    if (m_cursor.block().length() <= 1)
        m_cursor.setBlockCharFormat(charFormat(chr)); // an empty line keeps its height

    if (kind == ListKind::None) {
        // An ordinary paragraph ends all lists, so the next list paragraph starts a new one at its
        // first number.
        m_runLists.clear();
    } else {
        // The paragraph is a list after all, and QTextList draws its own label, so the label
        // inserted as text is removed to avoid showing both.
        if (m_fallbackStart >= 0 && m_fallbackEnd > m_fallbackStart) {
            QTextCursor label(m_doc);
            label.setPosition(m_fallbackStart);
            label.setPosition(m_fallbackEnd, QTextCursor::KeepAnchor);
            label.removeSelectedText();
        }
        // Lists of other levels stay in the map, so an outer list goes on counting after a nested
        // one. Prefix and suffix are compared as well because the key does not include them; a
        // change in either starts a new list.
        QTextList *list = m_runLists.value(key);
        if (list && list->format().numberPrefix() == lf.numberPrefix() &&
            list->format().numberSuffix() == lf.numberSuffix())
            list->add(m_cursor.block());
        else
            m_runLists.insert(key, m_cursor.createList(lf));
    }
    m_cellSeps = 0;
    m_fallbackStart = m_fallbackEnd = -1;
}

// Tries \ls first, then an old-style \pn definition, which also serves when the \ls number leads
// to no list. The key's top bits keep the two kinds apart, and its low 8 bits hold the level or
// indent, so paragraphs share a list when these and the override number or style agree.
ListKind Parser::resolveList(const ParaProps &para, QTextListFormat *format, quint64 *key) const
{
    if (para.ls > 0) {
        // Two lookups: the override number gives a list id, and the id gives the index in
        // m_listDefs. If either is missing, the paragraph has no list of this kind.
        const auto o = m_overrideList.constFind(para.ls);
        const auto d = o != m_overrideList.constEnd() ? m_listById.constFind(*o) : m_listById.constEnd();
        if (d != m_listById.constEnd()) {
            const ListDef &def = m_listDefs[static_cast<size_t>(*d)];
            // A level beyond those defined uses the last one: with a single level, \ilvl5 reads
            // min(5, 0) = 0. A list without levels counts as decimal.
            const int nfc = def.levels.empty()
                                ? 0
                                : def.levels[std::min(static_cast<size_t>(para.ilvl), def.levels.size() - 1)];
            const ListKind kind = listKindOfNfc(nfc);
            format->setStyle(listStyle(kind));
            format->setIndent(para.ilvl + 1);
            *key = (quint64(1) << 63) | (quint64(quint32(para.ls)) << 8) | quint64(para.ilvl);
            return kind;
        }
    }
    if (para.pnLevel == PnLevel::Bullet || para.pnLevel == PnLevel::Numbered) {
        const ListKind kind = para.pnLevel == PnLevel::Bullet ? ListKind::Bullet : para.pnStyle;
        // Without an outline level the indent follows \li: 1440 / 720 gives 2, while \li360 gives
        // 0 and is raised to 1.
        const int indent = para.pnOutline > 0 ? para.pnOutline + 1 : std::clamp(para.li / kTwipsPerListLevel, 1, 9);
        format->setStyle(listStyle(kind));
        format->setIndent(indent);
        if (kind != ListKind::Bullet) {
            // The label is exactly the text around the number: none when \pn gives none.
            format->setNumberPrefix(para.pnBefore);
            format->setNumberSuffix(para.pnAfter);
        }
        *key = (quint64(1) << 62) | (quint64(kind) << 8) | quint64(indent);
        return kind;
    }
    return ListKind::None;
}

// Does nothing when no entry is open, so ';', the next \f and the end of the table can all call
// it.
void Parser::finishFontEntry()
{
    if (m_fontEntry < 0)
        return;
    Font &f = m_fonts[m_fontEntry];
    int cp = f.cpg > 0 ? f.cpg : f.charset >= 0 ? charsetCodePage(f.charset) : 0;
    if (cp == 0)
        cp = m_ansiCpg;
    // The name is decoded with the entry's own charset, which therefore has to come before the
    // ';'. An empty name leaves an earlier one in place.
    const QString name = decode(cp, m_fontNameBytes).trimmed();
    if (!name.isEmpty())
        f.name = name;
    m_fontNameBytes.clear();
    m_fontEntry = -1;
}

void Parser::finishPicture()
{
    QByteArray data;
    // Takes the bytes without copying them and leaves m_pict empty for the next picture.
    data.swap(m_pict);
    const PictType type = m_pictType;
    m_pictType = PictType::Other;
    m_pictNibble = -1;
    // The group of the picture is already closed, so these tests ask whether the text around it is
    // shown.
    if (type == PictType::Other || data.isEmpty() || !textLike() || top().chr.hidden)
        return;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, type == PictType::Png ? "png" : "jpeg");
    const QImage image = reader.read();
    // Data that cannot be decoded is left out, and the text goes on without a gap or a warning.
    if (image.isNull())
        return;
    const QString name = u"rtf-image-%1"_s.arg(++m_imageCount);
    m_doc->addResource(QTextDocument::ImageResource, QUrl(name), image);
    QTextImageFormat f;
    f.setName(name);
    // The wanted size is in twips; without one the image's own pixels count. \picwgoal1500 with
    // \picscalex50 gives 100 * 50 / 100 = 50 pixels.
    const double w = m_picWGoal > 0 ? m_picWGoal / double(kTwipsPerPixel) : image.width();
    const double h = m_picHGoal > 0 ? m_picHGoal / double(kTwipsPerPixel) : image.height();
    f.setWidth(w * m_picScaleX / 100.0);
    f.setHeight(h * m_picScaleY / 100.0);
    // Opens the paragraph and puts waiting text and cell tabs into the document, so that the image
    // lands behind them.
    beginContent();
    flushText();
    m_cursor.insertImage(f);
}

void Parser::finishField()
{
    const QByteArray inst = m_fieldInstruction.trimmed();
    m_fieldInstruction.clear();
    // Other kinds of field need nothing here: their result is read as ordinary text.
    if (!inst.toUpper().startsWith("HYPERLINK") || !textLike())
        return;
    const QByteArray rest = inst.mid(9).trimmed();
    QByteArray target;
    if (rest.startsWith('"')) {
        // If the closing quote is missing, everything after the opening one is the target.
        const qsizetype close = rest.indexOf('"', 1);
        target = rest.mid(1, close < 0 ? -1 : close - 1);
    } else {
        target = rest.left(rest.indexOf(' '));
    }
    if (target.isEmpty())
        return;
    m_links << QString::fromUtf8(target);
    // Set on the group around the instruction, so the \fldrslt group that follows inherits the
    // link and it ends when the field closes.
    top().chr.link = static_cast<int>(m_links.size() - 1);
}

void Parser::skipBinary(qint64 count)
{
    // A count beyond the data stops at its end, and a negative one skips nothing.
    const qint64 n = std::clamp<qint64>(count, 0, m_end - m_p);
    if (top().dest == Dest::Pict && m_pictType != PictType::Other)
        m_pict.append(m_p, n);
    m_p += n;
}

// Text that is not RTF, without the control characters a document cannot show.
QString plainText(QString text)
{
    text.removeIf([](QChar c) { return c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r'; });
    return text;
}

// UTF-8 is tried first because text in a single-byte code page rarely passes as valid UTF-8.
// Otherwise the text is read as Windows-1254, or as Latin-1 when Qt has no decoder for that.
QString plainTextOf(const QByteArray &data)
{
    QStringDecoder utf8(QStringConverter::Utf8);
    QString s = utf8.decode(data);
    if (!utf8.hasError())
        return plainText(s);
    QStringDecoder turkish("windows-1254");
    return plainText(turkish.isValid() ? QString(turkish.decode(data)) : QString::fromLatin1(data));
}

// The frame shared by both readers: it clears the warning and the old content, runs the given
// reader and restores the undo setting. A null document gives false with no warning text.
template <class Run> bool load(QTextDocument *doc, QString *warning, Run run)
{
    if (warning)
        warning->clear();
    if (!doc)
        return false;
    const bool undo = doc->isUndoRedoEnabled();
    doc->setUndoRedoEnabled(false); // a load is not an edit to undo, and is faster without
    doc->clear();
    const bool ok = run();
    doc->setUndoRedoEnabled(undo);
    return ok;
}

const QString kNotRtf = u"Metin RTF biçiminde değil; düz metin olarak alındı."_s;

// Raw (unescaped) bytes above ASCII are code-page text in RTF files, but RTF that
// went through a UTF-8 text column or editor carries UTF-8: valid UTF-8 is taken as such.
bool rawBytesAreUtf8(const QByteArray &data)
{
    // With nothing above ASCII both readings agree, so there is no need to decode.
    if (std::none_of(data.begin(), data.end(), [](char c) { return static_cast<uchar>(c) >= 0x80; }))
        return false;
    QStringDecoder utf8(QStringConverter::Utf8);
    const QString decoded = utf8.decode(data); // decoding is lazy until converted
    return !utf8.hasError();
}

} // namespace

// Looks at the start alone, past a UTF-8 byte order mark and white space; nothing is said about
// whether the rest is well formed.
bool isRtf(const QByteArray &data)
{
    qsizetype i = data.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (i < data.size() && (data[i] == ' ' || data[i] == '\t' || data[i] == '\r' || data[i] == '\n'))
        ++i;
    return QByteArrayView(data).sliced(i).startsWith("{\\rtf");
}

bool readRtf(const QByteArray &rtf, QTextDocument *doc, QString *warning)
{
    return load(doc, warning, [&] {
        if (isRtf(rtf))
            return Parser(doc, rawBytesAreUtf8(rtf)).run(rtf, warning);
        // Plain text counts as a successful read: the result is true, and the warning tells the
        // caller what happened. Empty input gives an empty document without a warning.
        doc->setPlainText(plainTextOf(rtf));
        if (warning && !rtf.isEmpty())
            *warning = kNotRtf;
        return true;
    });
}

bool readRtf(const QString &rtf, QTextDocument *doc, QString *warning)
{
    return load(doc, warning, [&] {
        const QStringView text = QStringView(rtf).trimmed();
        // The string is handed over as UTF-8, so raw bytes above ASCII are known to be UTF-8 and
        // need no test. The temporary byte array lives until run() returns, which the parser's
        // pointers rely on.
        if (text.startsWith(u"{\\rtf"))
            return Parser(doc, true).run(rtf.toUtf8(), warning);
        doc->setPlainText(plainText(rtf));
        if (warning && !rtf.isEmpty())
            *warning = kNotRtf;
        return true;
    });
}

// Goes through a whole document, so the same rules for skipped groups, hidden text and labels
// apply. Labels of real lists are missing from the result, as the list draws them and they are not
// text; the result and warning of the read are not passed on.
QString rtfToPlainText(const QByteArray &rtf)
{
    QTextDocument doc;
    readRtf(rtf, &doc);
    return doc.toPlainText();
}

} // namespace kv
