// Rich text: reading real-world RTF, writing it back, hostile input, and LibreOffice
// reading what we write.

#include "TestSupport.h"
#include "rtf/RtfReader.h"
#include "rtf/RtfWriter.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextList>
#include <QUrl>
#include <functional>
#include <memory>
#include <random>

#include <gtest/gtest.h>

#include <ostream>

using namespace Qt::StringLiterals;

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to sit in the namespace of
// QString, which these macros open when Qt is built with one. Without it a failed comparison would
// not show the string as readable text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

// A file that can't be opened is recorded as a failure, but the caller still gets an empty array
// and runs on. ASSERT_TRUE can't be used here because it returns without a value.
QByteArray fixture(const QString &name)
{
    QFile f(kvtest::sharedFixtures() + u"/rtf/"_s + name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    return f.readAll();
}

// The document is returned even when readRtf reports failure, so that tests on damaged input can
// look at the text that was recovered. The caller owns it. ok and warning may be left out when a
// test does not need them.
std::unique_ptr<QTextDocument> read(const QByteArray &rtf, bool *ok = nullptr, QString *warning = nullptr)
{
    auto doc = std::make_unique<QTextDocument>();
    const bool result = kv::readRtf(rtf, doc.get(), warning);
    if (ok)
        *ok = result;
    return doc;
}

// Paragraphs joined by '\n'; line breaks stay U+2028, tabs stay tabs.
QString textOf(const QTextDocument &doc)
{
    // Block texts are joined by hand because toPlainText turns U+2028 into '\n' as well, which
    // would hide whether the reader made a line break or a new paragraph.
    QStringList blocks;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        blocks << b.text();
    return blocks.join(u'\n');
}

// Gives the first paragraph that contains the text. On a miss the test is marked as failed and an
// invalid block comes back; its format is the default one and its textList() is null, so callers
// that go on to use the list check it with ASSERT first.
QTextBlock blockWith(const QTextDocument &doc, const QString &text)
{
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        if (b.text().contains(text))
            return b;
    ADD_FAILURE() << "no paragraph holds " << text.toStdString();
    return {};
}

// The format of the first character of text.
QTextCharFormat formatOf(const QTextDocument &doc, const QString &text)
{
    // The search starts at the top of the document and ignores case, so the first match counts. A
    // search text must therefore be distinct enough not to turn up earlier.
    const QTextCursor found = doc.find(text);
    if (found.isNull()) {
        ADD_FAILURE() << "text not found: " << text.toStdString();
        return {};
    }
    // QTextCursor takes only a non-const document. The cast is sound here because the cursor is
    // just moved and read.
    QTextCursor c(const_cast<QTextDocument *>(&doc));
    // charFormat() describes the character before the cursor. Standing at selectionStart() would
    // give the format of the preceding run, so the cursor goes one further: for a match at 5 it
    // stands at 6 and reports character 5.
    c.setPosition(found.selectionStart() + 1);
    return c.charFormat();
}

QString family(const QTextCharFormat &f)
{
    // The property holds a list of families. value(0) gives an empty string when no family is set,
    // which signature uses as its cue to fall back on the default font.
    return f.fontFamilies().toStringList().value(0);
}
QString colorName(const QBrush &b)
{
    // A missing brush gives a null string instead of the black that its default colour would
    // report, so "no colour" and "black" stay apart.
    return b.style() == Qt::NoBrush ? QString() : b.color().name();
}
bool bold(const QTextCharFormat &f)
{
    // A threshold, not equality with Bold, so a semi-bold weight counts as bold too.
    return f.fontWeight() >= QFont::DemiBold;
}

// What a reader sees of a run of text: one line per run of equal formatting.
QString signature(const QTextDocument &doc, const QTextCharFormat &f)
{
    // An image is described by its shown size and by the pixel size of the stored resource. Its
    // name is left out, so a copy may store the picture under another name. A resource that can't
    // be found shows up as 0x0.
    if (f.isImageFormat()) {
        const QTextImageFormat img = f.toImageFormat();
        const QImage image = doc.resource(QTextDocument::ImageResource, QUrl(img.name())).value<QImage>();
        return u"image %1x%2 of %3x%4"_s.arg(img.width())
            .arg(img.height())
            .arg(image.width())
            .arg(image.height());
    }
    // A run without its own family or size is shown with the document's default font. This lets a
    // run that relies on the default compare equal to one that spells out the same font, as long
    // as both look the same.
    QString fam = family(f);
    if (fam.isEmpty())
        fam = doc.defaultFont().family();
    // fontPointSize() is 0 when no size is set, hence the test for a positive value.
    const double size = f.fontPointSize() > 0 ? f.fontPointSize() : doc.defaultFont().pointSizeF();
    QStringList s{fam, QString::number(size)};
    if (bold(f))
        s << u"bold"_s;
    if (f.fontItalic())
        s << u"italic"_s;
    if (f.fontUnderline())
        s << u"underline"_s;
    if (f.fontStrikeOut())
        s << u"strike"_s;
    // The property itself is tested, so text with an explicit black differs from text that has no
    // colour set.
    if (f.hasProperty(QTextFormat::ForegroundBrush))
        s << u"fg"_s + colorName(f.foreground());
    if (f.hasProperty(QTextFormat::BackgroundBrush))
        s << u"bg"_s + colorName(f.background());
    if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        s << u"super"_s;
    if (f.verticalAlignment() == QTextCharFormat::AlignSubScript)
        s << u"sub"_s;
    if (f.isAnchor())
        s << u"link "_s + f.anchorHref();
    return s.join(u' ');
}

QString paragraphSignature(const QTextBlock &b)
{
    const QTextBlockFormat f = b.blockFormat();
    QString align = u"left"_s;
    // The mask removes the vertical flags. Left alignment and no horizontal flag at all both end
    // in the default branch and read as "left".
    switch (f.alignment() & Qt::AlignHorizontal_Mask) {
    case Qt::AlignHCenter:
        align = u"centre"_s;
        break;
    case Qt::AlignRight:
        align = u"right"_s;
        break;
    case Qt::AlignJustify:
        align = u"justify"_s;
        break;
    default:
        break;
    }
    // Margins are rounded to whole pixels because RTF stores whole twips, 15 to a pixel, and small
    // conversion differences should not count. A margin of 200 twips is 13.33 pixels and is shown
    // as 13.
    QString s = u"%1 margins %2 %3 %4 %5 indent %6"_s.arg(align)
                    .arg(qRound(f.leftMargin()))
                    .arg(qRound(f.rightMargin()))
                    .arg(qRound(f.topMargin()))
                    .arg(qRound(f.bottomMargin()))
                    .arg(qRound(f.textIndent()));
    // Other line height types add nothing to the signature, so a paragraph with none set and one
    // with single spacing of another type read the same.
    if (f.lineHeightType() == QTextBlockFormat::ProportionalHeight)
        s += u" line %1%"_s.arg(qRound(f.lineHeight()));
    // itemText gives the label as it is displayed, number included, so a list that restarts or
    // counts on wrongly changes the signature even where the style is right.
    if (const QTextList *list = b.textList()) {
        s += u" list %1 level %2 label '%3'"_s.arg(list->format().style())
                 .arg(list->format().indent())
                 .arg(list->itemText(b));
        // List pointers can't be compared between two documents. Recording whether the paragraph
        // shares its list with the one before it keeps that link comparable, and shows when one
        // list has been split in two.
        if (b.previous().isValid() && b.previous().textList() == list)
            s += u" continued"_s;
    }
    return s;
}

// Every paragraph's text, paragraph format, and runs of character format.
QStringList describe(const QTextDocument &doc)
{
    // Each paragraph gives one line starting with ¶, followed by one line per run of characters.
    // Comparing two such lists compares the documents, and a mismatch can be read directly in the
    // test output.
    QStringList out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        out << u"¶ "_s + paragraphSignature(b);
        QString runText, runSig;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const QString sig = signature(doc, frag.charFormat());
            // Fragments are merged while their signature stays the same, since two documents may
            // cut equal text differently. "a" and "b", both bold, give the single run "ab" however
            // they were inserted.
            if (sig != runSig && !runText.isEmpty()) {
                out << runText + u" ⟨"_s + runSig + u'⟩';
                runText.clear();
            }
            runSig = sig;
            runText += frag.text();
        }
        // The last run has no following change of format to push it out. An empty paragraph has no
        // run and leaves only its ¶ line.
        if (!runText.isEmpty())
            out << runText + u" ⟨"_s + runSig + u'⟩';
    }
    return out;
}

// ---------------------------------------------------------------------------
// Real-world files

struct FixtureText
{
    const char *file;
    QStringList inOrder; // each appears in the text, after the one before it
    // Strings that must not reach the text, such as font names, the generator's name or the
    // fallback labels of lists.
    QStringList absent;
    // -1 leaves the number of paragraphs unchecked, for the files whose case gives no count.
    int blocks = -1;
};

TEST(RtfFixtures, TextOfEveryFile)
{
    // In the expected strings this marks a break inside a paragraph, while '\n' marks the end of
    // one. utf8.rtf shows the difference: it has several lines, yet counts as 1 block.
    const QString ls = QString(QChar(0x2028));
    const FixtureText cases[] = {
        {"testTurkishEncoding.rtf", {u"Turkish Encoding."_s}, {u"Riched20"_s, u"Segoe"_s}, 1},
        {"testSpecialChars.rtf",
         {u"Tab A\tB\nTab A\tB\nCR A\nB\nLF A\nB\n"_s,
          u"This is a line break."_s + ls + u"Here is the new line.\n"_s,
          u"Emdash: \u2014\nEndash: \u2013\nEmspace: \u2003\nEnspace: \u2002\nQmspace: \u2005\n"_s,
          u"Bullet: \u2022\nLquote: \u2018\nRquote: \u2019\nLdblquote: \u201C\nRdblquote: \u201D"_s},
         {u"Msftedit"_s},
         17},
        {"utf8.rtf",
         {u"English text: Hello world"_s + ls,
          u"Lithuanian text: Lietuviškos raidės ąčęėįšųūžĄČĘĖĮŠŲŪŽ"_s + ls,
          u"Russian text: русский техт."_s + ls, u"French text: le code à côté de"_s + ls, u"Symbol: ■"_s},
         {u"Times"_s},
         1},
        {"List.rtf",
         {u"Paragraph\nBullet\nBullet 2\nParagraph 2\nList 1\nList 2"_s},
         {u"·"_s, u"•"_s, u"1."_s},
         6},
        {"lisans.rtf",
         {u"GVZ Sistem YAZILIM LİSANSI SÖZLEŞMESİ ve GARANTİ BELGESİ\n\nUYARI:\n"_s,
          u"Üsküdar - İstanbul, Türkiye'de kurulu GVZ Ses Teknolojileri Yazılım Hizmetleri A.Ş. tarafından "
          "geliştirilmiş olan GVZ Sistem yazılımının kullanımını lisanslamak"_s,
          u"\nAMAÇ:\n"_s, u"ğ"_s, u"ı"_s},
         {u"garo"_s, u"Normal"_s, u"Times New Roman"_s, u"Default Paragraph Font"_s}},
        {"deneme.rtf",
         {u"Weekly Self-Assessment Plan\n\nDate:\n"_s,
          u"\n\tMonday\tmin\tTuesday\tmin\tWednesday\tmin\tThursday\tmin\tFriday\tmin\tSaturday\tmin\tSunday\tmin\n"_s,
          u"\nExtra\tExtra1\t\tExtra2\t\tExtra3\t\tExtra4\t\tExtra5\t\tExtra6\t\tExtra7"_s,
          u"\nComment\tThis week, I\u2026\n"_s},
         {u"Riched20"_s, u"Helvetica"_s}},
        {"tables.rtf",
         {u"Cell 1:1\tCell 1:2\tCell 1:3\tCell 1:4\nCell 2:1\tCell 2:2\tCell 2:3\tCell 2:4\n"_s,
          u"\nCell 5:1\tCell 5:2\tCell 5:3\tCell 5:4\n"_s,
          u"\ncell 5:1 (with left padding)\tcell 5:2 (with right padding)\tcell 5:3 (with top padding)\t"
          "cell 5:4 (with bottom padding)"_s},
         {}},
        {"Issue34.rtf", {u"У Х В А Л А"_s, u"Б.І. Гулько"_s, u"М.Є.Червинська"_s, u"В.А.Черненко"_s}, {}},
        {"paragraphs_fonts.rtf",
         {u"Paragraphs, fonts and other\n"_s, u"\nTimes New Roman, 9pt, Red\n"_s,
          u"\nAlignment: center"_s + ls + u"Indent Left: 10"_s + ls + u"BackColor: #99ccff\n"_s,
          u"\nOfficial phpRtf site.\n"_s,
          u"\nBold text.ItalicUnderline text.\t.Current date- . Bullet \u2022"_s + ls + u'\n',
          u"$sum = $a + $b;"_s},
         {u"HYPERLINK"_s, u"php.lt\""_s, u"Arial"_s}},
    };
    for (const FixtureText &c : cases) {
        SCOPED_TRACE(c.file);
        bool ok = false;
        QString warning;
        const auto doc = read(fixture(QString::fromLatin1(c.file)), &ok, &warning);
        EXPECT_TRUE(ok) << warning.toStdString();
        const QString text = textOf(*doc);
        // Start of the next search. It moves to the end of each part that is found, so a later
        // part can't match text that comes before or overlaps an earlier one.
        qsizetype from = 0;
        for (const QString &part : c.inOrder) {
            const qsizetype at = text.indexOf(part, from);
            EXPECT_GE(at, 0) << "missing or out of order: " << part.toStdString() << "\nin:\n"
                             << text.toStdString();
            // After a miss the position stays where it was. Moving it to -1 plus the length would
            // spoil the checks of the remaining parts.
            if (at >= 0)
                from = at + part.size();
        }
        for (const QString &part : c.absent)
            EXPECT_FALSE(text.contains(part)) << part.toStdString();
        if (c.blocks >= 0) {
            EXPECT_EQ(doc->blockCount(), c.blocks);
        }
    }
}

TEST(RtfFixtures, TurkishFileKeepsFontSizeBoldAndColour)
{
    const auto doc = read(fixture(u"lisans.rtf"_s));
    const QTextCharFormat title = formatOf(*doc, u"LİSANSI"_s);
    EXPECT_EQ(family(title), u"Times New Roman"_s);
    EXPECT_EQ(title.fontPointSize(), 10.0);
    EXPECT_TRUE(bold(title));
    EXPECT_EQ(colorName(title.foreground()), u"#ff6600"_s); // \cf17
    const QTextCharFormat body = formatOf(*doc, u"Üsküdar"_s);
    EXPECT_FALSE(bold(body));
    // The property has to be absent, not merely black: a colour set for the title must not run on
    // into the body.
    EXPECT_FALSE(body.hasProperty(QTextFormat::ForegroundBrush));
    EXPECT_TRUE(bold(formatOf(*doc, u"AMAÇ:"_s)));

    const auto small = read(fixture(u"testTurkishEncoding.rtf"_s));
    EXPECT_EQ(family(formatOf(*small, u"Turkish"_s)), u"Segoe UI"_s);
    EXPECT_EQ(formatOf(*small, u"Turkish"_s).fontPointSize(), 10.0);
}

TEST(RtfFixtures, ListsBecomeTextListsWithoutTheirFallbackLabels)
{
    const auto doc = read(fixture(u"List.rtf"_s));
    ASSERT_EQ(doc->blockCount(), 6);
    // Blocks are fetched by number because the order matters here: paragraph, two bullets,
    // paragraph, two numbered items.
    auto block = [&](int i) { return doc->findBlockByNumber(i); };
    EXPECT_EQ(block(0).textList(), nullptr);
    ASSERT_NE(block(1).textList(), nullptr);
    // The same pointer means that both items belong to one list. Two separate lists would look
    // alike for bullets but would number each item 1.
    EXPECT_EQ(block(1).textList(), block(2).textList());
    EXPECT_EQ(block(1).textList()->format().style(), QTextListFormat::ListDisc);
    EXPECT_EQ(block(3).textList(), nullptr);
    ASSERT_NE(block(4).textList(), nullptr);
    EXPECT_EQ(block(4).textList(), block(5).textList());
    EXPECT_EQ(block(4).textList()->format().style(), QTextListFormat::ListDecimal);
    // The label is worked out by QTextList from the item's position, so it proves that the second
    // item is counted and not that a label was copied from the file.
    EXPECT_EQ(block(4).textList()->itemText(block(5)), u"2."_s);
    // \sa200 \sl276\slmult1
    EXPECT_NEAR(block(0).blockFormat().bottomMargin(), 200 / 15.0, 0.01);
    EXPECT_EQ(block(0).blockFormat().lineHeightType(), int(QTextBlockFormat::ProportionalHeight));
    // With \slmult1 the value of \sl is a multiple of 240, which is single spacing: 276 / 240 =
    // 1.15, or 115 percent. \sa is in twips, of which 15 make a pixel at 96 dpi.
    EXPECT_NEAR(block(0).blockFormat().lineHeight(), 115.0, 0.01);
    EXPECT_EQ(family(formatOf(*doc, u"Bullet 2"_s)), u"Calibri"_s);
    EXPECT_EQ(formatOf(*doc, u"Bullet 2"_s).fontPointSize(), 11.0);
}

TEST(RtfFixtures, FontsColoursAlignmentIndentsAndLinks)
{
    const auto doc = read(fixture(u"paragraphs_fonts.rtf"_s));
    struct Run
    {
        QString text, family;
        double size;
        // Left empty when the run must have no colour of its own.
        QString fg, bg;
    };
    const Run runs[] = {
        {u"Paragraphs, fonts"_s, u"Arial"_s, 14, {}, {}},
        {u"Times New Roman, 9pt, Red"_s, u"Times New Roman"_s, 9, u"#ff0000"_s, {}},
        {u"Times New Roman, 10pt, Red, Pattern Yellow"_s, u"Times New Roman"_s, 10, u"#ff0000"_s,
         u"#ffff00"_s},
        {u"Tahoma, 10pt, Blue"_s, u"Tahoma"_s, 10, u"#0000ff"_s, {}},
        {u"Verdana, 8pt, Green"_s, u"Verdana"_s, 8, u"#00cc00"_s, {}},
        {u"//sample php code"_s, u"Courier New"_s, 11, u"#ff8800"_s, {}},
    };
    for (const Run &r : runs) {
        SCOPED_TRACE(r.text.toStdString());
        const QTextCharFormat f = formatOf(*doc, r.text);
        EXPECT_EQ(family(f), r.family);
        EXPECT_EQ(f.fontPointSize(), r.size);
        // An absent property becomes a null string, which equals the empty fg or bg of the table.
        // Any brush that is set gives a "#rrggbb" name and fails such a row.
        EXPECT_EQ(f.hasProperty(QTextFormat::ForegroundBrush) ? colorName(f.foreground()) : QString(), r.fg);
        EXPECT_EQ(f.hasProperty(QTextFormat::BackgroundBrush) ? colorName(f.background()) : QString(), r.bg);
    }

    const QTextBlockFormat indented = blockWith(*doc, u"Tahoma, 10pt"_s).blockFormat();
    // Indents are in twips: 2835 / 15 is exactly 189 pixels, and 284 / 15 is about 18.93. The
    // fraction is kept, so the comparison needs a tolerance but no rounding.
    EXPECT_NEAR(indented.leftMargin(), 2835 / 15.0, 0.01);
    EXPECT_NEAR(indented.rightMargin(), 284 / 15.0, 0.01);
    EXPECT_EQ(blockWith(*doc, u"Alignment: center"_s).blockFormat().alignment() & Qt::AlignHorizontal_Mask,
              Qt::AlignHCenter);
    EXPECT_EQ(blockWith(*doc, u"Alignment: right"_s).blockFormat().alignment() & Qt::AlignHorizontal_Mask,
              Qt::AlignRight);
    const QTextBlockFormat heading = blockWith(*doc, u"Various fonts"_s).blockFormat();
    EXPECT_NEAR(heading.topMargin(), 60 / 15.0, 0.01);
    EXPECT_NEAR(heading.bottomMargin(), 160 / 15.0, 0.01);

    const QTextCharFormat link = formatOf(*doc, u"Official phpRtf"_s);
    EXPECT_TRUE(link.isAnchor());
    EXPECT_EQ(link.anchorHref(), u"http://www.php.lt"_s);
    EXPECT_EQ(colorName(link.foreground()), u"#0000cc"_s);
    EXPECT_FALSE(formatOf(*doc, u"Using tags"_s).isAnchor()); // the link ends with its field

    EXPECT_TRUE(bold(formatOf(*doc, u"Bold text."_s)));
    EXPECT_TRUE(formatOf(*doc, u"Italic"_s).fontItalic());
    EXPECT_FALSE(formatOf(*doc, u"Italic"_s).fontUnderline());
    const QTextCharFormat both = formatOf(*doc, u"Underline text."_s);
    // The run has both properties at once, while the word before it is italic only. Switching
    // underline on must therefore leave italic as it is.
    EXPECT_TRUE(both.fontItalic() && both.fontUnderline());
    EXPECT_FALSE(bold(both));
    EXPECT_FALSE(formatOf(*doc, u".Current date"_s).fontItalic());
}

TEST(RtfFixtures, TableRowsAndCentredBoldHeadings)
{
    const auto tables = read(fixture(u"tables.rtf"_s));
    // The cells of a table row are joined by tabs into one paragraph, so the row has a single
    // alignment, taken here from the block that holds its first cell.
    EXPECT_EQ(blockWith(*tables, u"Cell 1:1"_s).blockFormat().alignment() & Qt::AlignHorizontal_Mask,
              Qt::AlignHCenter);

    const auto deneme = read(fixture(u"deneme.rtf"_s));
    const QTextBlock title = blockWith(*deneme, u"Weekly Self-Assessment Plan"_s);
    EXPECT_EQ(title.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_TRUE(bold(formatOf(*deneme, u"Weekly"_s)));
    EXPECT_EQ(formatOf(*deneme, u"Weekly"_s).fontPointSize(), 12.0);
    EXPECT_FALSE(bold(formatOf(*deneme, u"Date:"_s)));

    const auto cyrillic = read(fixture(u"Issue34.rtf"_s));
    const QTextCharFormat f = formatOf(*cyrillic, u"У Х В"_s);
    EXPECT_TRUE(bold(f));
    EXPECT_EQ(f.fontPointSize(), 20.0);
    EXPECT_EQ(blockWith(*cyrillic, u"У Х В"_s).blockFormat().alignment() & Qt::AlignHorizontal_Mask,
              Qt::AlignHCenter);
}

// ---------------------------------------------------------------------------
// Reader details

struct Snippet
{
    const char *name;
    QByteArray rtf;
    // What rtfToPlainText should give. Paragraph ends and line breaks both appear as '\n' in it,
    // unlike in textOf.
    QString text;
};

TEST(RtfReader, EncodingsEscapesAndDestinations)
{
    const Snippet cases[] = {
        // Unicode and its fallback
        {"\\u with one fallback", R"({\rtf1\uc1 Tu\u287?\u351?e})", u"Tuğşe"_s},
        {"\\uc2 skips two", R"({\rtf1\uc2 a\u351xyb})", u"aşb"_s},
        {"\\uc0 skips none", R"({\rtf1\uc0 \u351\u287 b})", u"şğb"_s},
        {"\\uc is kept per group", R"({\rtf1{\uc2 \u351xx}\u287?})", u"şğ"_s},
        {"a control word is a fallback", R"({\rtf1\uc1\u8226\'95 x})", u"\u2022 x"_s},
        {"negative \\u", R"({\rtf1 \u-3913?})", QString(QChar(0xF0B7))},
        {"surrogate pair", R"({\rtf1 \u-10179?\u-8704?})", u"😀"_s},
        {"lone surrogate", R"({\rtf1 a\u-10179?b})", u"a\uFFFDb"_s},
        // Code pages: the document's, and each font's \fcharset
        {"\\ansicpg1254", R"({\rtf1\ansi\ansicpg1254 \'fd\'f0\'fe\'dd\'de\'d0})", u"ığşİŞĞ"_s},
        {"no code page is 1252", R"({\rtf1\ansi \'fd\'e9\'80})", u"ýé€"_s},
        {"font charset wins",
         R"({\rtf1\ansi\ansicpg1252{\fonttbl{\f0\fcharset0 A;}{\f1\fcharset162 B;}}\f1\'fd\f0\'fd})",
         u"ıý"_s},
        {"161 Greek", R"({\rtf1{\fonttbl{\f0\fcharset161 G;}}\f0\'e1\'e2})", u"αβ"_s},
        {"204 Cyrillic", R"({\rtf1{\fonttbl{\f0\fcharset204 C;}}\f0\'e0\'e1})", u"аб"_s},
        {"238 Central European", R"({\rtf1{\fonttbl{\f0\fcharset238 E;}}\f0\'b9\'e8})", u"ąč"_s},
        {"186 Baltic", R"({\rtf1{\fonttbl{\f0\fcharset186 B;}}\f0\'e0})", u"ą"_s},
        {"177 Hebrew", R"({\rtf1{\fonttbl{\f0\fcharset177 H;}}\f0\'e0})", u"א"_s},
        {"178 Arabic", R"({\rtf1{\fonttbl{\f0\fcharset178 A;}}\f0\'c7})", u"ا"_s},
        {"222 Thai", R"({\rtf1{\fonttbl{\f0\fcharset222 T;}}\f0\'a1})", u"ก"_s},
        {"128 Japanese pairs", R"({\rtf1{\fonttbl{\f0\fcharset128 J;}}\f0\'82\'a0\'93\'fa\'96\'7b})",
         u"あ日本"_s},
        {"134 Simplified Chinese", R"({\rtf1{\fonttbl{\f0\fcharset134 S;}}\f0\'c4\'e3})", u"你"_s},
        {"129 Korean", R"({\rtf1{\fonttbl{\f0\fcharset129 K;}}\f0\'c7\'d1})", u"한"_s},
        {"136 Traditional Chinese", R"({\rtf1{\fonttbl{\f0\fcharset136 T;}}\f0\'a4\'a4})", u"中"_s},
        {"raw UTF-8 bytes", "{\\rtf1\\ansicpg1254 Özel şartlar \\'fe}", u"Özel şartlar ş"_s},
        {"raw code-page bytes", "{\\rtf1\\ansicpg1254 \xd6zel \xfe}", u"Özel ş"_s},
        {"\\deff font's charset", R"({\rtf1\ansi\deff1{\fonttbl{\f1\fcharset162 T;}}\'fe})", u"ş"_s},
        // Escapes and special characters
        {"escaped symbols", R"({\rtf1 a\\b\{c\}d\~e\-f\_g})", u"a\\b{c}d e\u00ADf\u2011g"_s},
        {"raw line ends are not text", "{\\rtf1 a\r\nb\nc}", u"abc"_s},
        {"escaped line end is a paragraph", "{\\rtf1 a\\\nb}", u"a\nb"_s},
        {"line and tab", R"({\rtf1 a\line b\tab c})", u"a\nb\tc"_s},
        // What is not text
        {"hidden text", R"({\rtf1 a{\v gizli}b\v x\v0 c})", u"abc"_s},
        {"unknown \\* destination", R"({\rtf1 a{\*\xyz hidden {nested} text}b})", u"ab"_s},
        {"unknown control words", R"({\rtf1 a\foo123 b\bar-5 c\baz})", u"abc"_s},
        {"ignorable destinations",
         R"({\rtf1{\info{\title T}{\author A}}{\stylesheet{\s0 Normal;}}{\header H}{\footer F}{\*\generator G;}a})",
         u"a"_s},
        {"\\upr keeps the Unicode part", R"({\rtf1{\upr{ansi}{\*\ud{unicode}}}})", u"unicode"_s},
        {"field keeps its result", R"({\rtf1{\field{\*\fldinst HYPERLINK "http://x"}{\fldrslt link}} z})",
         u"link z"_s},
        {"object keeps its result", R"({\rtf1{\object{\*\objdata 0102}{\result shown}}})", u"shown"_s},
        {"\\bin data is skipped", "{\\rtf1 a\\bin4 {}\\}b}", u"ab"_s},
        {"\\bin in a skipped group", "{\\rtf1 a{\\*\\blob\\bin2 }}}b}", u"ab"_s},
        {"wmf picture is skipped", R"({\rtf1 a{\pict\wmetafile8 0102030405}b})", u"ab"_s},
        {"paragraphs", R"({\rtf1 a\par b\par\par c\par})", u"a\nb\n\nc"_s},
        // Not RTF at all
        {"plain UTF-8", "düz metin\nikinci", u"düz metin\nikinci"_s},
        {"plain Windows-1254", "\xfe\xfd\xf0", u"şığ"_s},
        {"empty", "", u""_s},
    };
    // A byte means what the current font's charset says, and the document's code page only where
    // that gives none: \'fd is ı under charset 162 and ý under code page 1252. Input that doesn't
    // start as RTF is taken as plain text, as UTF-8 if it is valid and otherwise as Windows-1254,
    // which is how the bytes fe fd f0 become "şığ".
    for (const Snippet &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kv::rtfToPlainText(c.rtf), c.text);
    }
}

TEST(RtfReader, OneTrailingParagraphMarkAddsNoEmptyParagraph)
{
    EXPECT_EQ(read(R"({\rtf1 a\par})")->blockCount(), 1);
    // The first \par ends "a" and the second ends an empty paragraph, so two remain. Only the
    // block that would follow the last \par is left out.
    EXPECT_EQ(read(R"({\rtf1 a\par\par})")->blockCount(), 2);
    EXPECT_EQ(read(R"({\rtf1 a})")->blockCount(), 1);
}

TEST(RtfReader, ParagraphFormatBelongsToItsParagraph)
{
    // \par closes a paragraph with the settings in force at that moment. \pard returns "b" to the
    // defaults after the centred "a", and the words that follow b's \par apply to "c" alone.
    const auto doc = read(R"({\rtf1\pard\qc a\par\pard b\par\qr\li300\fi-150\sb45\sa90 c\par})");
    ASSERT_EQ(doc->blockCount(), 3);
    EXPECT_EQ(doc->findBlockByNumber(0).blockFormat().alignment() & Qt::AlignHorizontal_Mask,
              Qt::AlignHCenter);
    EXPECT_EQ(doc->findBlockByNumber(1).blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    const QTextBlockFormat c = doc->findBlockByNumber(2).blockFormat();
    EXPECT_EQ(c.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    // Twips divided by 15: \li300 is 20 pixels, \fi-150 is -10, \sb45 is 3 and \sa90 is 6. The
    // negative first-line indent hangs the first line to the left of the margin.
    EXPECT_EQ(c.leftMargin(), 20.0);
    EXPECT_EQ(c.textIndent(), -10.0);
    EXPECT_EQ(c.topMargin(), 3.0);
    EXPECT_EQ(c.bottomMargin(), 6.0);
}

TEST(RtfReader, CharacterFormattingAndPlain)
{
    // The colour table opens with a bare semicolon, which is entry 0, the automatic colour. \cf1
    // is therefore red and \highlight2 blue. The run "all" has all the properties switched on, so
    // that \plain has something to clear.
    const auto doc = read(
        R"({\rtf1{\fonttbl{\f0 Arial;}{\f1 Courier New;}}{\colortbl;\red255\green0\blue0;\red0\green0\blue255;})"
        R"(\f1\fs30\b\i\ul\strike\cf1\highlight2 all\plain plain \ul u\ulnone n\b b\b0 x\super s\nosupersub)"
        R"(\cb2 bg\cf0 auto})");
    const QTextCharFormat all = formatOf(*doc, u"all"_s);
    EXPECT_EQ(family(all), u"Courier New"_s);
    // \fs counts half points, so \fs30 is 15 points.
    EXPECT_EQ(all.fontPointSize(), 15.0);
    EXPECT_TRUE(bold(all) && all.fontItalic() && all.fontUnderline() && all.fontStrikeOut());
    EXPECT_EQ(colorName(all.foreground()), u"#ff0000"_s);
    EXPECT_EQ(colorName(all.background()), u"#0000ff"_s);
    const QTextCharFormat plain = formatOf(*doc, u"plain"_s);
    // \plain takes everything back to the defaults: font 0, as the document names no other with
    // \deff, at 12 points, with no style and no colour.
    EXPECT_EQ(family(plain), u"Arial"_s);
    EXPECT_EQ(plain.fontPointSize(), 12.0);
    EXPECT_FALSE(bold(plain) || plain.fontItalic() || plain.fontUnderline() || plain.fontStrikeOut());
    EXPECT_FALSE(plain.hasProperty(QTextFormat::ForegroundBrush));
    EXPECT_TRUE(formatOf(*doc, u"u"_s).fontUnderline());
    EXPECT_FALSE(formatOf(*doc, u"n"_s).fontUnderline());
    EXPECT_TRUE(bold(formatOf(*doc, u"b"_s)));
    EXPECT_FALSE(bold(formatOf(*doc, u"x"_s)));
    EXPECT_EQ(formatOf(*doc, u"s"_s).verticalAlignment(), QTextCharFormat::AlignSuperScript);
    // \cb sets the background just as \highlight does for the run "all" above; both index the same
    // colour table.
    EXPECT_EQ(colorName(formatOf(*doc, u"bg"_s).background()), u"#0000ff"_s);
    EXPECT_FALSE(formatOf(*doc, u"auto"_s).hasProperty(QTextFormat::ForegroundBrush)); // \cf0 is automatic
}

TEST(RtfReader, ListTableListsByLevelAndUnknownListsKeepTheirLabel)
{
    // A paragraph reaches its format in steps: \ls1 names an override, the override points to list
    // 77, and \ilvl picks a level of that list. Level 0 is a bullet (\levelnfc23) and level 1 uses
    // lower-case letters (\levelnfc4). \ls2 has no override, so nothing is known about its list.
    const QByteArray rtf =
        R"({\rtf1{\fonttbl{\f0 Arial;}{\f3\fcharset2 Symbol;}})"
        R"({\*\listtable{\list\listtemplateid5{\listlevel\levelnfc23{\leveltext\'01\u-3913 ?;}{\levelnumbers;}})"
        R"({\listlevel\levelnfc4{\leveltext\'02\'01.;}{\levelnumbers\'01;}}{\listname ;}\listid77}})"
        R"({\*\listoverridetable{\listoverride\listid77\listoverridecount0\ls1}})"
        R"({\listtext\pard\plain\f3 \'b7\tab}\pard\ls1\ilvl0\fi-360\li720 one\par)"
        R"({\listtext\pard\plain a.\tab}\pard\ls1\ilvl1\fi-360\li1440 sub\par)"
        R"({\listtext\pard\plain\f3 \'b7\tab}\pard\ls1\ilvl0\fi-360\li720 two\par)"
        R"({\listtext 9.\tab}\pard\ls2\fi-360\li720 unknown\par})";
    const auto doc = read(rtf);
    ASSERT_EQ(doc->blockCount(), 4);
    const QTextBlock one = doc->findBlockByNumber(0), sub = doc->findBlockByNumber(1),
                     two = doc->findBlockByNumber(2), unknown = doc->findBlockByNumber(3);
    // The \listtext label is for readers that don't know lists. It has to disappear once the
    // paragraph becomes a real list item, or the label would show twice.
    EXPECT_EQ(one.text(), u"one"_s);
    ASSERT_NE(one.textList(), nullptr);
    EXPECT_EQ(one.textList()->format().style(), QTextListFormat::ListDisc);
    // Levels count from 0 in RTF and indents from 1 in Qt, so \ilvl0 gives 1 and \ilvl1 gives 2.
    EXPECT_EQ(one.textList()->format().indent(), 1);
    // The nested item in between must not break the outer list: "two" goes on in the list that
    // "one" began.
    EXPECT_EQ(one.textList(), two.textList());
    ASSERT_NE(sub.textList(), nullptr);
    EXPECT_EQ(sub.text(), u"sub"_s);
    EXPECT_EQ(sub.textList()->format().style(), QTextListFormat::ListLowerAlpha);
    EXPECT_EQ(sub.textList()->format().indent(), 2);
    // Without a list definition the label in \listtext is all there is, so "9." and its tab are
    // kept as ordinary text.
    EXPECT_EQ(unknown.textList(), nullptr);
    EXPECT_EQ(unknown.text(), u"9.\tunknown"_s);
}

// In the older \pn form the paragraph carries its own numbering, with \pntxtb holding the text
// before the number and \pntxta the text after it. Each case is read, written and read again, and
// the label of the second item is compared both times.
TEST(RtfReader, OldStyleNumberLabelsKeepTheirTextBothWays)
{
    const struct
    {
        const char *name;
        QByteArray pn;    // the \pn group of the first item
        // Put together from the parts in pn: with "(" before and ")" after, the second item reads
        // "(2)".
        QString second;   // the label of the second item
        QByteArray words; // what the writer puts in its \pn group
    } cases[] = {
        {"suffix", R"({\*\pn\pnlvlbody\pndec{\pntxta )}})", u"2)"_s, R"(\pndec{\pntxta )}})"},
        {"prefix and suffix", R"({\*\pn\pnlvlbody\pndec{\pntxtb (}{\pntxta )}})", u"(2)"_s,
         R"(\pndec{\pntxtb (}{\pntxta )}})"},
        {"letters with a dash", R"({\*\pn\pnlvlbody\pnlcltr{\pntxta  -}})", u"b -"_s,
         R"(\pnlcltr{\pntxta  -}})"},
        {"Turkish text before", R"({\*\pn\pnlvlbody\pnucrm{\pntxtb B\'f6l\'fcm }{\pntxta :}})",
         u"Bölüm II:"_s, R"(\pnucrm{\pntxtb B\'f6l\'fcm }{\pntxta :}})"},
        {"no text at all", R"({\*\pn\pnlvlbody\pndec})", u"2"_s, R"(\pndec})"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Only the first item has a \pn group. The second comes without a \pard in between, so it
        // inherits the numbering and becomes number 2, and the \pard before "son" ends the list.
        // The fallback labels read "1." and "2." in all the cases, so an expected label such as
        // "2)" can't have come from them.
        const QByteArray rtf = R"({\rtf1\ansi\ansicpg1254{\fonttbl{\f0 Arial;}})"
                               R"(\pard{\pntext 1.\tab})" +
                               c.pn +
                               R"(\fi-360\li720 bir\par)"
                               R"({\pntext 2.\tab}iki\par\pard son\par})";
        const auto doc = read(rtf);
        const QTextBlock second = blockWith(*doc, u"iki"_s);
        ASSERT_NE(second.textList(), nullptr);
        EXPECT_EQ(second.text(), u"iki"_s); // the fallback label is not text
        EXPECT_EQ(second.textList()->itemText(second), c.second);

        const QByteArray written = kv::writeRtf(doc.get());
        // Checks the words as written, and not only the label read back, since other RTF programs
        // depend on them as well.
        EXPECT_TRUE(written.contains(c.words)) << written.toStdString();
        const auto back = read(written);
        const QTextBlock again = blockWith(*back, u"iki"_s);
        ASSERT_NE(again.textList(), nullptr);
        EXPECT_EQ(again.textList()->itemText(again), c.second);
    }
    // Items whose labels differ are two lists, not one.
    const auto doc = read(R"({\rtf1\pard{\*\pn\pnlvlbody\pndec{\pntxta .}}\li720 a\par)"
                          R"(\pard{\*\pn\pnlvlbody\pndec{\pntxta )}}\li720 b\par})");
    const QTextBlock a = blockWith(*doc, u"a"_s), b = blockWith(*doc, u"b"_s);
    ASSERT_TRUE(a.textList() && b.textList());
    // Both paragraphs are decimal with the same indent and differ only in the text after the
    // number. A QTextList has one suffix for all its items, so joining them would change one of
    // the labels.
    EXPECT_NE(a.textList(), b.textList());
    // A new list counts from 1 again, hence "1)" and not "2)".
    EXPECT_EQ(b.textList()->itemText(b), u"1)"_s);
}

// Encodes the picture in memory. The format has to be named because a buffer has no file suffix to
// take it from. For a format without a writer the result stays empty, so the caller checks for
// support beforehand.
QByteArray imageBytes(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

TEST(RtfReader, PngAndJpegPicturesBecomeImages)
{
    // 30 by 20 pixels is given a display size of another shape below, so the two sizes can't be
    // mistaken for each other in the checks.
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    for (const auto &[format, blip] : {std::pair{"png", "\\pngblip"}, std::pair{"jpeg", "\\jpegblip"}}) {
        SCOPED_TRACE(format);
        // Image formats come from Qt plugins, and JPEG may be absent in some installations. That
        // format is then passed over and the other is still tested.
        if (!QImageWriter::supportedImageFormats().contains(format))
            continue;
        // The picture comes twice, as word processors write it: the PNG or JPEG in \shppict and a
        // metafile in \nonshppict for older readers. Only the first may give an image. The goal
        // sizes are in twips, so 900 by 450 means 60 by 30 pixels.
        const QByteArray rtf = QByteArray("{\\rtf1 a{\\*\\shppict{\\pict") + blip +
                               "\\picwgoal900\\pichgoal450\n" + imageBytes(image, format).toHex() +
                               "}}{\\nonshppict{\\pict\\wmetafile8 0102}}b}";
        const auto doc = read(rtf);
        // U+FFFC is the character that stands for an image in a QTextDocument. Exactly one must
        // appear between "a" and "b"; a second would mean that the metafile copy was taken too.
        EXPECT_EQ(doc->toPlainText(), u"a\uFFFCb"_s);
        const QTextCharFormat f = formatOf(*doc, QString(QChar(0xFFFC)));
        ASSERT_TRUE(f.isImageFormat());
        EXPECT_EQ(f.toImageFormat().width(), 60.0);
        EXPECT_EQ(f.toImageFormat().height(), 30.0);
        const QImage stored =
            doc->resource(QTextDocument::ImageResource, QUrl(f.toImageFormat().name())).value<QImage>();
        // Just the size is compared, as JPEG is lossy and would not give back exact colours.
        EXPECT_EQ(stored.size(), image.size());
    }
}

TEST(RtfReader, TextFromATextColumnKeepsItsCharacters)
{
    QTextDocument doc;
    // The argument is a QString here, so "ş" is already a character and must not go through the
    // code page, while the escape \'fe still has to. Both end as the same letter.
    EXPECT_TRUE(kv::readRtf(u"{\\rtf1\\ansicpg1254 ham ş ve \\'fe}"_s, &doc));
    EXPECT_EQ(doc.toPlainText(), u"ham ş ve ş"_s);
    QString warning;
    // Text that is not RTF counts as success, with a warning to tell the caller. Reading into the
    // same document replaces what the first call put there.
    EXPECT_TRUE(kv::readRtf(u"Düz yazı"_s, &doc, &warning));
    EXPECT_EQ(doc.toPlainText(), u"Düz yazı"_s);
    EXPECT_FALSE(warning.isEmpty());
}

// ---------------------------------------------------------------------------
// Hostile input: every case ends, and what text there is comes through.

struct Hostile
{
    const char *name;
    QByteArray rtf;
    // Pieces that must survive, each searched for on its own, with no check of their order.
    QStringList recovered;
    // When set, readRtf must return false and give a warning; otherwise it must return true and
    // leave the warning empty.
    bool damaged;
};

TEST(RtfReader, HostileInputEndsWithWhatCanBeRecovered)
{
    // Cut in half further down to make a truncated but otherwise real document.
    const QByteArray lisans = fixture(u"lisans.rtf"_s);
    const Hostile cases[] = {
        {"100000 nested groups",
         "{\\rtf1 a" + QByteArray(100000, '{') + "deep" + QByteArray(100000, '}') + "b}",
         {u"a"_s, u"deep"_s, u"b"_s},
         true},
        {"100000 unclosed groups", "{\\rtf1 a" + QByteArray(100000, '{') + "open", {u"a"_s, u"open"_s}, true},
        {"unbalanced closing braces",
         "{\\rtf1 a}}}}}} b}" + QByteArray(50000, '}') + "c",
         {u"a"_s, u"b"_s, u"c"_s},
         true},
        {"huge font size", "{\\rtf1\\fs99999999999999999999 big\\fs-5 neg}", {u"big"_s, u"neg"_s}, false},
        {"huge \\u", "{\\rtf1 x\\u-99999999?y\\u99999999999?z}", {u"xyz"_s}, false},
        {"huge \\uc", "{\\rtf1 {\\uc99999999999\\u351 gone}kept}", {u"şkept"_s}, false},
        {"huge \\bin", "{\\rtf1 a\\bin999999999 bbbbbbb}", {u"a"_s}, true},
        {"negative \\bin", "{\\rtf1 a\\bin-5 b}", {u"ab"_s}, false},
        {"huge indents and colours",
         "{\\rtf1{\\colortbl;\\red99999\\green-1\\blue7;}\\li99999999\\fi-99999999\\cf99999999\\cf1 c}",
         {u"c"_s},
         false},
        {"\\' at the end", "{\\rtf1 abc\\'", {u"abc"_s}, true},
        {"\\'x at the end", "{\\rtf1 abc\\'4", {u"abc"_s}, true},
        {"backslash at the end", "{\\rtf1 abc\\", {u"abc"_s}, true},
        {"broken hex escape", "{\\rtf1 a\\'zzb}", {u"azzb"_s}, false},
        {"truncated file", lisans.left(lisans.size() / 2), {u"UYARI:"_s, u"AMAÇ:"_s}, true},
        {"binary junk inside",
         "{\\rtf1 a" + QByteArray("\x00\x01\x02\xff\xfe\x7f", 6) + "b}",
         {u"a"_s, u"b"_s},
         false},
        {"100000 cells",
         "{\\rtf1\\intbl " + QByteArray(100000, ' ').replace(" ", "\\cell ") + "x\\row}",
         {u"\tx"_s},
         false},
        {"100000 paragraphs",
         "{\\rtf1 " + QByteArray(100000, 'p').replace("p", "p\\par ") + "}",
         {u"p\np\np"_s},
         false},
        {"200000 format changes in one paragraph",
         "{\\rtf1 " + QByteArray(100000, 'r').replace("r", "{\\b x}{\\i\\cf1 y}") + "}", {u"xyxyxy"_s}, false},
        {"long word", "{\\rtf1 \\" + QByteArray(500000, 'x') + " a}", {u"a"_s}, false},
        {"font table abuse",
         "{\\rtf1{\\fonttbl" + QByteArray(20000, 'f').replace("f", "\\f1\\fcharset128 ") + "}a}",
         {u"a"_s},
         false},
        {"code page abuse",
         "{\\rtf1\\ansicpg99999 \\'e7" + QByteArray(2000, 'c').replace("c", "\\ansicpg7 \\'41") + "}",
         {u"ç"_s},
         false},
    };
    for (const Hostile &c : cases) {
        SCOPED_TRACE(c.name);
        bool ok = true;
        QString warning;
        const auto doc = read(c.rtf, &ok, &warning);
        const QString text = doc->toPlainText();
        // The text is searched even where damage is expected, because a reader that gives up early
        // would still report the damage correctly. Long texts are cut to 200 characters in the
        // message.
        for (const QString &part : c.recovered)
            EXPECT_TRUE(text.contains(part))
                << part.toStdString() << " not in " << text.left(200).toStdString();
        // The result and the warning are tested as a pair, so a failure without an explanation is
        // caught as well as a needless warning.
        EXPECT_EQ(!ok, c.damaged) << warning.toStdString();
        EXPECT_EQ(warning.isEmpty(), !c.damaged);
    }
}

TEST(RtfReader, SizesAreClampedToWhatAFontCanHave)
{
    const auto doc = read("{\\rtf1\\fs99999999999999999999 big}");
    // A number this large overflows an integer. It has to end at the upper limit instead of
    // wrapping round to a small or negative size.
    EXPECT_EQ(formatOf(*doc, u"big"_s).fontPointSize(), 1638.0);
}

// Anything read, written and read again gives the same text: the writer escapes
// whatever the reader can produce.
TEST(RtfReader, RandomTokensNeitherCrashNorBreakTheWriter)
{
    // Whole control words, halves of them and plain text, meant to be joined in any order. "\\'"
    // takes whatever follows as its hex digits, and "\\bin3 " swallows the next three bytes,
    // braces included. The last few are characters that mean something to QTextDocument itself:
    // carriage return, U+2029 as paragraph separator, U+FFFC as image mark, and NUL.
    const char *tokens[] = {"{",
                            "}",
                            "\\par ",
                            "\\u-5?",
                            "\\u351?",
                            "\\'e7",
                            "\\'",
                            "\\bin3 ",
                            "ab ",
                            "\\*\\x ",
                            "\\pntext ",
                            "\\pn\\pnlvlblt ",
                            "\\ls1 ",
                            "\\cell ",
                            "\\row ",
                            "\\fonttbl ",
                            "\\f1 ",
                            ";",
                            "\\pict\\pngblip ",
                            "89504e47",
                            "\\tab ",
                            "\\line ",
                            "\\intbl ",
                            "\\b ",
                            "\\fs9999 ",
                            "\\cf3 ",
                            "\\colortbl ",
                            "\\red9 ",
                            "\\uc0 ",
                            "\\field ",
                            "\\fldinst HYPERLINK ",
                            "\\fldrslt ",
                            "\\\\",
                            "\\{",
                            "\\~",
                            "\xc5\x9f",
                            "\\plain ",
                            "\\pard ",
                            "\\qc ",
                            "\\li-720 ",
                            "\\listtext ",
                            "\\v ",
                            "\\upr ",
                            "\\ud ",
                            "\\'0d",
                            "\\u8233?",
                            "\\u65532?",
                            "\\u13?",
                            "\\u0?"};
    // The seed is fixed, so a failing round fails again on the next run with the same standard
    // library, and the trace gives its number.
    std::mt19937 random(20240601);
    // Both ends of the range are included, hence the - 1.
    std::uniform_int_distribution<size_t> pick(0, std::size(tokens) - 1);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        // The header makes the reader treat the input as RTF. Without it the tokens would be taken
        // as plain text and test nothing of the parser.
        QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1254 ";
        for (int i = 0; i < 3000; ++i)
            rtf += tokens[pick(random)];
        const auto doc = read(rtf);
        const QString text = doc->toPlainText();
        const QByteArray written = kv::writeRtf(doc.get());
        // The text from the first reading is the reference, since nobody can say what a random
        // document should contain. Only the text has to survive here; formatting is compared in
        // the writer's tests.
        EXPECT_EQ(read(written)->toPlainText(), text);
    }
    // and bytes that are not RTF at all but start like it
    QByteArray junk = "{\\rtf1 ";
    for (int i = 0; i < 200000; ++i)
        junk += static_cast<char>(random() & 0xFF);
    const auto doc = read(junk);
    EXPECT_EQ(read(kv::writeRtf(doc.get()))->toPlainText(), doc->toPlainText());
}

// ---------------------------------------------------------------------------
// Writer

using Build = std::function<void(QTextDocument &, QTextCursor &)>;

// Lets a test build a format inside an insertText call. The lambda gets an empty format, so
// properties it doesn't set stay unset and are not written as explicit defaults.
QTextCharFormat fmt(const std::function<void(QTextCharFormat &)> &set)
{
    QTextCharFormat f;
    set(f);
    return f;
}

// createList puts the cursor's current paragraph into the new list as its first item. A plain
// insertBlock() afterwards copies the block format and so continues the list, while
// insertBlock(QTextBlockFormat()) steps out of it. The tests below rely on both.
void startList(QTextCursor &c, QTextListFormat::Style style, int indent = 1)
{
    QTextListFormat lf;
    lf.setStyle(style);
    lf.setIndent(indent);
    c.createList(lf);
}

QString cp1254Characters()
{
    QByteArray high;
    // The counter is an int because an 8-bit one would wrap from 0xFF to 0 and the loop would not
    // end.
    for (int b = 0x80; b <= 0xFF; ++b)
        high += static_cast<char>(b);
    QStringDecoder decoder("windows-1254");
    const QString all = decoder.decode(high);
    // Bytes to which the code page gives no character may decode to U+FFFD or to a control
    // character between U+0080 and U+009F. Both are left out, as neither is text that a document
    // would hold.
    QString out;
    for (const QChar c : all)
        if (c != QChar::ReplacementCharacter && (c.unicode() < 0x80 || c.unicode() > 0x9F)) // no C1 controls
            out += c;
    return out;
}

struct RoundTrip
{
    const char *name;
    // Fills a new, empty document through a cursor placed at its start.
    Build build;
};

// Each case builds a document, writes it, reads it back and compares the two descriptions. The
// expected value is thus the original document itself and no stored RTF, so the writer may change
// its wording freely while the meaning stays.
TEST(RtfWriter, OwnOutputReadsBackWithTextAndFormatting)
{
    const RoundTrip cases[] = {
        {"character styles",
         [](QTextDocument &, QTextCursor &c) {
             c.insertText(u"düz "_s);
             c.insertText(u"kalın "_s, fmt([](auto &f) { f.setFontWeight(QFont::Bold); }));
             c.insertText(u"eğik "_s, fmt([](auto &f) { f.setFontItalic(true); }));
             c.insertText(u"altı çizili "_s, fmt([](auto &f) { f.setFontUnderline(true); }));
             c.insertText(u"üstü çizili "_s, fmt([](auto &f) { f.setFontStrikeOut(true); }));
             c.insertText(u"hepsi"_s, fmt([](auto &f) {
                              f.setFontWeight(QFont::Bold);
                              f.setFontItalic(true);
                              f.setFontUnderline(true);
                              f.setFontStrikeOut(true);
                          }));
             c.insertText(u"üs"_s,
                          fmt([](auto &f) { f.setVerticalAlignment(QTextCharFormat::AlignSuperScript); }));
             c.insertText(u"alt"_s,
                          fmt([](auto &f) { f.setVerticalAlignment(QTextCharFormat::AlignSubScript); }));
         }},
        {"sizes",
         [](QTextDocument &, QTextCursor &c) {
             // 10.5 points is 21 half points, which shows that the size isn't rounded to whole
             // points on the way.
             for (double size : {8.0, 10.5, 12.0, 36.0, 72.0})
                 c.insertText(QString::number(size) + u' ',
                              fmt([size](auto &f) { f.setFontPointSize(size); }));
         }},
        {"colours",
         [](QTextDocument &, QTextCursor &c) {
             c.insertText(u"kırmızı "_s, fmt([](auto &f) { f.setForeground(QColor(u"#ff0000"_s)); }));
             c.insertText(u"özel "_s, fmt([](auto &f) { f.setForeground(QColor(u"#123456"_s)); }));
             c.insertText(u"zemin "_s, fmt([](auto &f) { f.setBackground(QColor(u"#ffff00"_s)); }));
             c.insertText(u"ikisi "_s, fmt([](auto &f) {
                              f.setForeground(QColor(u"#123456"_s));
                              f.setBackground(QColor(u"#00ff00"_s));
                          }));
             // Uses the first colour again after others have been added, so a writer that refers
             // to colours by index has to find the right one.
             c.insertText(u"yine"_s, fmt([](auto &f) { f.setForeground(QColor(u"#ff0000"_s)); }));
         }},
        {"fonts",
         [](QTextDocument &, QTextCursor &c) {
             // The last name has letters outside ASCII and braces, so names in the font table need
             // escaping just like the text; a bare brace would end the group early.
             for (const QString &name : {u"Times New Roman"_s, u"Courier New"_s, u"Çağ Yazı {özel}"_s})
                 c.insertText(name + u' ', fmt([name](auto &f) { f.setFontFamilies({name}); }));
         }},
        {"alignment, indents and spacing",
         [](QTextDocument &, QTextCursor &c) {
             const Qt::Alignment aligns[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight,
                                             Qt::AlignJustify};
             for (int i = 0; i < 4; ++i) {
                 // A new document already has one empty paragraph. Inserting a block for the first
                 // alignment too would leave that one empty in front.
                 if (i)
                     c.insertBlock();
                 QTextBlockFormat bf;
                 bf.setAlignment(aligns[i]);
                 c.setBlockFormat(bf);
                 c.insertText(u"paragraf %1"_s.arg(i));
             }
             c.insertBlock();
             QTextBlockFormat bf;
             bf.setLeftMargin(30);
             bf.setRightMargin(15);
             // Negative, for a hanging indent, so the sign has to survive as well.
             bf.setTextIndent(-10);
             bf.setTopMargin(8);
             bf.setBottomMargin(12);
             bf.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
             c.setBlockFormat(bf);
             c.insertText(u"girintili"_s);
         }},
        {"bullets and numbered lists",
         [](QTextDocument &, QTextCursor &c) {
             c.insertText(u"giriş"_s);
             c.insertBlock(QTextBlockFormat());
             startList(c, QTextListFormat::ListDisc);
             c.insertText(u"madde bir"_s);
             c.insertBlock();
             c.insertText(u"madde iki"_s);
             c.insertBlock(QTextBlockFormat());
             // A list of its own one level deeper, right after an item of the outer list, so the
             // two must come back as separate lists.
             startList(c, QTextListFormat::ListDisc, 2);
             c.insertText(u"alt madde"_s);
             c.insertBlock(QTextBlockFormat());
             c.insertText(u"ara"_s);
             const QTextListFormat::Style numbered[] = {
                 QTextListFormat::ListDecimal, QTextListFormat::ListLowerAlpha,
                 QTextListFormat::ListUpperAlpha, QTextListFormat::ListLowerRoman,
                 QTextListFormat::ListUpperRoman};
             for (const auto style : numbered) {
                 c.insertBlock(QTextBlockFormat());
                 startList(c, style);
                 c.insertText(u"bir"_s);
                 c.insertBlock();
                 c.insertText(u"iki"_s);
                 // An ordinary paragraph closes each list, so the next style has to start again at
                 // its first number.
                 c.insertBlock(QTextBlockFormat());
                 c.insertText(u"son"_s);
             }
         }},
        {"Turkish text",
         [](QTextDocument &, QTextCursor &c) {
             c.insertText(u"Ğ ğ Ü ü Ş ş İ ı Ö ö Ç ç — “Türkçe” ‘tırnak’ € ‰ … • Işık Iğdır"_s);
         }},
        {"every Windows-1254 character",
         [](QTextDocument &, QTextCursor &c) { c.insertText(cp1254Characters()); }},
        {"characters outside Windows-1254",
         [](QTextDocument &, QTextCursor &c) {
             c.insertText(u"Ελληνικά αβγ Кириллица Жж 日本語 中文 한국어 ∑≠∞ Ā ő ř 😀 𝄞"_s);
         }},
        {"tabs and line breaks",
         [](QTextDocument &, QTextCursor &c) {
             c.insertText(u"a\tb"_s);
             c.insertText(QString(QChar(0x2028)));
             // Two tabs and two breaks in a row show that neighbours are not merged into one.
             c.insertText(u"c\t\td"_s + QChar(0x2028) + QChar(0x2028) + u"e"_s);
         }},
        {"RTF syntax characters",
         [](QTextDocument &, QTextCursor &c) {
             // Text that looks like RTF must come back as text, so the backslashes and braces need
             // escaping. The no-break space, soft hyphen and non-breaking hyphen at the end have
             // RTF symbols of their own.
             c.insertText(u"\\ { } ; \\par {\\b x} a\u00A0b c\u00ADd e\u2011f"_s);
         }},
        {"empty paragraphs",
         [](QTextDocument &, QTextCursor &c) {
             c.insertBlock();
             c.insertText(u"orta"_s, fmt([](auto &f) { f.setFontPointSize(20); }));
             c.insertBlock();
             // Makes two empty paragraphs at the end. The reader drops the block after a final
             // \par, so the writer has to produce enough marks for both to remain.
             c.insertBlock();
         }},
        {"empty document", [](QTextDocument &, QTextCursor &) {}},
        {"link",
         [](QTextDocument &, QTextCursor &c) {
             c.insertText(u"bkz. "_s);
             c.insertText(u"bağlantı"_s, fmt([](auto &f) {
                              f.setAnchor(true);
                              f.setAnchorHref(u"https://example.com/a?b=1"_s);
                          }));
             // Plain text after the link shows that the anchor ends where it should.
             c.insertText(u" son"_s);
         }},
        {"picture",
         [](QTextDocument &doc, QTextCursor &c) {
             QImage image(40, 20, QImage::Format_ARGB32);
             image.fill(QColor(10, 200, 30));
             // The image is stored under the name that the format uses below; with another name
             // the writer could not find its pixels.
             doc.addResource(QTextDocument::ImageResource, QUrl(u"logo"_s), image);
             c.insertText(u"önce "_s);
             QTextImageFormat f;
             f.setName(u"logo"_s);
             f.setWidth(80);
             f.setHeight(40);
             c.insertImage(f);
             c.insertText(u" sonra"_s);
         }},
    };
    for (const RoundTrip &rt : cases) {
        SCOPED_TRACE(rt.name);
        QTextDocument original;
        // Not the reader's own 12 points. signature fills in this font for runs that set none, so
        // the written RTF has to carry the default family and size along, or nearly all the cases
        // would differ.
        original.setDefaultFont(QFont(u"DejaVu Sans"_s, 11));
        QTextCursor c(&original);
        rt.build(original, c);
        const QByteArray rtf = kv::writeRtf(&original);
        bool ok = false;
        QString warning;
        const auto back = read(rtf, &ok, &warning);
        EXPECT_TRUE(ok) << warning.toStdString();
        EXPECT_EQ(describe(*back), describe(original)) << rtf.toStdString();
    }
}

TEST(RtfWriter, FixturesSurviveAWriteAndReadBack)
{
    for (const QString &name :
         QDir(kvtest::sharedFixtures() + u"/rtf"_s).entryList({u"*.rtf"_s}, QDir::Files)) {
        SCOPED_TRACE(name.toStdString());
        // The first reading is the reference, so this test finds losses between writer and reader,
        // while the fixture tests above check what the reader makes of the files.
        const auto doc = read(fixture(name));
        const auto back = read(kv::writeRtf(doc.get()));
        EXPECT_EQ(describe(*back), describe(*doc));
    }
}

TEST(RtfWriter, OutputIsAsciiWithWindows1254AndUnicodeEscapes)
{
    struct Escape
    {
        QString text;
        QByteArray rtf;
    };
    const Escape cases[] = {
        {u"ş"_s, R"(\'fe)"},      {u"İ"_s, R"(\'dd)"},
        {u"ı"_s, R"(\'fd)"},      {u"ğ"_s, R"(\'f0)"},
        {u"€"_s, R"(\'80)"},      {u"‰"_s, R"(\'89)"},
        {u"α"_s, R"(\u945?)"},    {u"Ж"_s, R"(\u1046?)"},
        {u"日"_s, R"(\u26085?)"}, {u"😀"_s, R"(\u-10179?\u-8704?)"},
        {u"\\"_s, R"(\\)"},       {u"{"_s, R"(\{)"},
        {u"\t"_s, R"(\tab )"},    {QString(QChar(0x2028)), R"(\line )"},
    };
    for (const Escape &e : cases) {
        SCOPED_TRACE(e.text.toStdString());
        QTextDocument doc;
        // The x and y pin the escape down on both sides, so nothing else may stand between them.
        // They also show the space after \tab and \line to be needed: without it "\taby" would
        // read as one unknown control word.
        QTextCursor(&doc).insertText(u"x"_s + e.text + u"y"_s);
        const QByteArray rtf = kv::writeRtf(&doc);
        EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1254"));
        EXPECT_TRUE(rtf.contains(QByteArray("x" + e.rtf + "y"))) << rtf.toStdString();
        // char may be signed, in which case the byte FE is -2 and would slip past the comparison;
        // the cast prevents that.
        EXPECT_FALSE(
            std::any_of(rtf.begin(), rtf.end(), [](char ch) { return static_cast<uchar>(ch) >= 0x80; }));
    }
}

// ---------------------------------------------------------------------------
// LibreOffice reads what we write

TEST(RtfWriter, LibreOfficeReadsTurkishTextAndLists)
{
    // An optional program, so the test is skipped and not failed where it isn't installed.
    const QString soffice = QStandardPaths::findExecutable(u"soffice"_s);
    if (soffice.isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";

    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText(u"Sayın Müşterimiz,"_s, fmt([](auto &f) { f.setFontWeight(QFont::Bold); }));
    c.insertBlock();
    c.insertText(u"Teklifimiz ekte sunulmuştur: ÇĞİÖŞÜ çğıöşü."_s);
    c.insertBlock(QTextBlockFormat());
    startList(c, QTextListFormat::ListDisc);
    c.insertText(u"Birinci madde"_s);
    c.insertBlock();
    c.insertText(u"İkinci madde"_s);
    c.insertBlock(QTextBlockFormat());
    startList(c, QTextListFormat::ListDecimal);
    c.insertText(u"Ödeme peşin"_s);
    c.insertBlock();
    c.insertText(u"Teslim İstanbul"_s);
    c.insertBlock(QTextBlockFormat());
    c.insertText(u"Fiyat € ve ‰; Ελληνικά, Кириллица, 日本語 {ayraç} \\ ters"_s);
    c.insertBlock();
    c.insertText(u"Sekme\tsonrası"_s);

    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    QFile out(tmp.filePath(u"teklif.rtf"_s));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(kv::writeRtf(&doc));
    // Closing flushes the buffered data, which must be on disk before the other process opens the
    // file.
    out.close();

    QProcess lo;
    // A profile of its own inside the temporary folder keeps the user's settings out and stops the
    // call from being handed to a LibreOffice that is already running. The filter option sets the
    // output to UTF-8.
    lo.start(soffice, {u"-env:UserInstallation="_s + QUrl::fromLocalFile(tmp.filePath(u"lo"_s)).toString(),
                       u"--headless"_s, u"--convert-to"_s, u"txt:Text (encoded):UTF8"_s, u"--outdir"_s,
                       tmp.path(), out.fileName()});
    // Allows three minutes, since a first start has to create the profile. It also fails when the
    // process could not be started.
    ASSERT_TRUE(lo.waitForFinished(180000)) << "soffice did not finish";
    QFile txt(tmp.filePath(u"teklif.txt"_s));
    ASSERT_TRUE(txt.open(QIODevice::ReadOnly)) << lo.readAllStandardError().toStdString();
    QString converted = QString::fromUtf8(txt.readAll());
    // The text export may begin with a byte order mark, which trimmed() does not remove and which
    // would make the first line differ.
    if (converted.startsWith(QChar(0xFEFF)))
        converted.remove(0, 1);

    const QStringList lines = converted.split(u'\n', Qt::SkipEmptyParts);
    const QStringList expected = {
        u"Sayın Müşterimiz,"_s,
        u"Teklifimiz ekte sunulmuştur: ÇĞİÖŞÜ çğıöşü."_s,
        u"• Birinci madde"_s,
        u"• İkinci madde"_s,
        u"1. Ödeme peşin"_s,
        u"2. Teslim İstanbul"_s,
        u"Fiyat € ve ‰; Ελληνικά, Кириллица, 日本語 {ayraç} \\ ters"_s,
        u"Sekme\tsonrası"_s,
    };
    QStringList got;
    // The space around list labels is a matter of layout, so it is evened out: "  1.", a tab and
    // "Ödeme peşin" become "1. Ödeme peşin". trimmed() also removes a carriage return at the end
    // of the line. Tabs within ordinary text stay, as the last expected line requires.
    for (const QString &line : lines)
        got << line.trimmed().replace(QRegularExpression(u"^(•|\\d+\\.)\\s+"_s), u"\\1 "_s);
    EXPECT_EQ(got, expected) << converted.toStdString();
}

} // namespace
