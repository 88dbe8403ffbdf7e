/*
 * Holds the finished pages of a report and turns them into paint calls, text, a PDF, images or a
 * binary file. paint is the common path: exportPdf calls it page by page on a PDF writer, and
 * renderPage calls it on an image, which exportImages then saves. save and load go through the
 * write and read helpers at the top, which must handle the same fields in the same order. Page
 * arguments count from 0, while numbers in file names start at 1.
 */
#include "report/PreparedReport.h"

#include "report/PreparedPage.h"
#include "rtf/RtfReader.h"
#include "rtf/RtfWriter.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextDocument>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace kv::report {

namespace {

constexpr quint32 FileMagic = 0x4B565250; // "KVRP"
// load refuses a file with another number, so a change to the fields or their order in the helpers
// below needs a new value here.
constexpr quint32 FileVersion = 1;

QSizeF pageUnits(const PreparedPageData &p)
{
    return QSizeF(p.sizeMm.width() * UnitsPerMm, p.sizeMm.height() * UnitsPerMm);
}

// Each optional setting is written as a flag and a value, with 0 or Solid filling in when it is
// unset. The record keeps the same length, and readFrame can read it without branching.
void writeFrame(QDataStream &s, const Frame &f)
{
    s << qint32(f.sides) << qint32(f.color) << f.width << qint32(f.style);
    for (const FrameLine &l : f.lines) {
        s << bool(l.color) << qint32(l.color.value_or(0)) << bool(l.style) << qint32(l.style.value_or(LineStyle::Solid))
          << bool(l.width) << l.width.value_or(0);
    }
}

// Reads what writeFrame wrote and forces sides and styles into range: sides keeps its four low
// bits, and a style outside the enum goes to the nearest end. A clear flag drops the stored value
// and leaves the setting unset.
void readFrame(QDataStream &s, Frame &f)
{
    qint32 sides, color, style;
    s >> sides >> color >> f.width >> style;
    f.sides = sides & 15;
    f.color = color;
    f.style = LineStyle(qBound(0, int(style), int(LineStyle::Double)));
    for (FrameLine &l : f.lines) {
        bool hc, hs, hw;
        qint32 c, st;
        double w;
        s >> hc >> c >> hs >> st >> hw >> w;
        l.color = hc ? std::optional<int>(c) : std::nullopt;
        l.style = hs ? std::optional<LineStyle>(LineStyle(qBound(0, int(st), int(LineStyle::Double)))) : std::nullopt;
        l.width = hw ? std::optional<double>(w) : std::nullopt;
    }
}

void writeFont(QDataStream &s, const Font &f)
{
    s << f.name << qint32(f.height) << qint32(f.style) << qint32(f.color) << qint32(f.charset);
}

void readFont(QDataStream &s, Font &f)
{
    qint32 h, st, c, cs;
    s >> f.name >> h >> st >> c >> cs;
    f.height = qBound(-2000, int(h), 2000);
    f.style = st & 15;
    f.color = c;
    f.charset = cs;
}

// The same record is written for every kind of item, unused parts included. An item without a
// picture or document stores an empty byte array in its place.
void writeItem(QDataStream &s, const PreparedItem &it)
{
    s << quint8(it.kind) << it.rect << quint32(it.fill);
    writeFrame(s, it.frame);
    s << qint32(it.shape) << it.p1 << it.p2;
    const TextBlock &t = it.text;
    s << t.text << qint32(t.runs.size());
    for (const TextRun &r : t.runs)
        s << qint32(r.start) << qint32(r.length) << qint32(r.style) << quint32(r.color) << qint32(r.script);
    writeFont(s, t.font);
    s << qint32(t.hAlign) << qint32(t.vAlign) << t.wordWrap << t.lineSpacing << t.gapX << t.gapY;
    QByteArray png;
    if (!it.image.isNull()) {
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        it.image.save(&buf, "PNG");
    }
    s << png << it.imageRect;
    s << (it.document ? kv::writeRtf(it.document.get()) : QByteArray()) << it.gapX << it.gapY;
}

bool readItem(QDataStream &s, PreparedItem &it)
{
    quint8 kind;
    quint32 fill;
    qint32 shape, runs;
    s >> kind >> it.rect >> fill;
    // Checked before the cast, since a number past Rich has no matching enumerator. A kind added
    // after Rich needs this bound moved.
    if (kind > PreparedItem::Rich)
        return false;
    it.kind = PreparedItem::Kind(kind);
    it.fill = fill;
    readFrame(s, it.frame);
    s >> shape >> it.p1 >> it.p2;
    it.shape = shape;
    TextBlock &t = it.text;
    s >> t.text >> runs;
    // A failed stream read yields zeros, so the status is tested along with the count before the
    // loop runs.
    if (runs < 0 || runs > 100000 || s.status() != QDataStream::Ok)
        return false;
    for (qint32 i = 0; i < runs; ++i) {
        qint32 start, length, style, script;
        quint32 color;
        s >> start >> length >> style >> color >> script;
        // The run must lie inside the text. Subtracting start avoids adding two 32-bit numbers
        // that could overflow: with 10 characters and start 4, a length of 7 fails because 7 > 6.
        if (start < 0 || length < 0 || start > t.text.size() || length > t.text.size() - start)
            return false;
        t.runs.append({start, length, style & 15, color, script});
    }
    readFont(s, t.font);
    qint32 h, v;
    s >> h >> v >> t.wordWrap >> t.lineSpacing >> t.gapX >> t.gapY;
    t.hAlign = HAlign(qBound(0, int(h), int(HAlign::Block)));
    t.vAlign = VAlign(qBound(0, int(v), int(VAlign::Center)));
    QByteArray png, rtf;
    s >> png >> it.imageRect >> rtf >> it.gapX >> it.gapY;
    if (!png.isEmpty())
        it.image.loadFromData(png, "PNG");
    if (!rtf.isEmpty()) {
        it.document = std::make_shared<QTextDocument>();
        // The device, the zero margin and the width are set as in Renderer, so lines break on the
        // same basis as when the heights were measured. A width of 100 with gapX 2 leaves 96 for
        // the text.
        it.document->documentLayout()->setPaintDevice(layoutDevice());
        it.document->setDocumentMargin(0);
        kv::readRtf(rtf, it.document.get());
        it.document->setTextWidth(qMax(1.0, it.rect.width() - 2 * it.gapX));
    }
    return s.status() == QDataStream::Ok;
}

} // namespace

// Defined here because the header only forward-declares PreparedPageData, and destroying the
// vector needs the complete type.
PreparedReport::PreparedReport() = default;
PreparedReport::PreparedReport(std::vector<PreparedPageData> pages) : m_pages(std::move(pages)) {}
PreparedReport::~PreparedReport() = default;

int PreparedReport::pageCount() const
{
    return int(m_pages.size());
}

QSizeF PreparedReport::pageSizeMm(int page) const
{
    if (page < 0 || page >= pageCount())
        return {};
    return m_pages[size_t(page)].sizeMm;
}

const std::vector<PreparedPageData> &PreparedReport::pages() const
{
    return m_pages;
}

void PreparedReport::paint(int page, QPainter *painter, const QRectF &target) const
{
    if (page < 0 || page >= pageCount() || !painter)
        return;
    const PreparedPageData &p = m_pages[size_t(page)];
    const QSizeF units = pageUnits(p);
    if (units.isEmpty())
        return;
    painter->save();
    painter->translate(target.topLeft());
    // Scales each direction on its own: a page 1000 units wide on a target 500 wide gets 0.5
    // across. The clip that follows is given in page units, so it has to come after the scale.
    painter->scale(target.width() / units.width(), target.height() / units.height());
    painter->setClipRect(QRectF(QPointF(0, 0), units), Qt::IntersectClip);
    for (const PreparedItem &item : p.items)
        paintItem(painter, item);
    painter->restore();
}

// Collects the non-blank texts, sorts them by top edge, cuts them into rows and then sorts each
// row by left edge. Text and rich text items take part.
QString PreparedReport::pageText(int page) const
{
    if (page < 0 || page >= pageCount())
        return {};
    struct Piece
    {
        QRectF rect;
        QString text;
    };
    std::vector<Piece> pieces;
    for (const PreparedItem &item : m_pages[size_t(page)].items) {
        QString t;
        if (item.kind == PreparedItem::Text)
            t = item.text.text;
        else if (item.kind == PreparedItem::Rich && item.document)
            t = item.document->toPlainText();
        t = t.trimmed();
        if (!t.isEmpty())
            pieces.push_back({item.rect.normalized(), t});
    }
    std::stable_sort(pieces.begin(), pieces.end(), [](const Piece &a, const Piece &b) {
        return a.rect.top() < b.rect.top();
    });
    // Rows: pieces whose tops lie within half the shorter height of the row's first.
    QStringList rows;
    for (size_t i = 0; i < pieces.size();) {
        size_t j = i + 1;
        const double top = pieces[i].rect.top();
        // The gap is measured from the row's first piece, so small steps cannot chain a long slope
        // into one row. With a first piece at top 100, height 20, and another of height 16, the
        // limit is 8: a top of 107 joins and 108 starts a new row. The floor of 2 serves very flat
        // pieces.
        while (j < pieces.size() &&
               pieces[j].rect.top() - top < qMax(2.0, qMin(pieces[i].rect.height(), pieces[j].rect.height()) / 2))
            ++j;
        std::vector<Piece> row(pieces.begin() + qsizetype(i), pieces.begin() + qsizetype(j));
        std::stable_sort(row.begin(), row.end(), [](const Piece &a, const Piece &b) {
            return a.rect.left() < b.rect.left();
        });
        QStringList texts;
        for (const Piece &p : row)
            texts << p.text;
        rows << texts.join(u'\t');
        i = j;
    }
    return rows.join(u'\n');
}

bool PreparedReport::exportPdf(const QString &path, QString *error) const
{
    const auto fail = [&](const QString &why) {
        if (error)
            *error = u"'%1' PDF dosyası yazılamadı: %2"_s.arg(QFileInfo(path).fileName(), why);
        return false;
    };
    if (m_pages.empty())
        return fail(u"raporda sayfa yok."_s);
    {
        QFile probe(path);
        if (!probe.open(QIODevice::WriteOnly))
            return fail(probe.errorString());
    }
    QPdfWriter writer(path);
    writer.setCreator(u"Kavrin Velvora"_s);
    writer.setResolution(600);
    // QPageLayout wants the portrait size plus an orientation. A page of 297 x 210 mm is turned
    // into 210 x 297 and marked landscape, which gives back the wide page.
    const auto layoutFor = [](const QSizeF &mm) {
        const bool landscape = mm.width() > mm.height();
        const QSizeF portrait = landscape ? mm.transposed() : mm;
        return QPageLayout(QPageSize(portrait, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                           landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
    };
    // Declared after the writer so that on an early return the painter is destroyed first, while
    // its device still exists.
    QPainter painter;
    for (int i = 0; i < pageCount(); ++i) {
        // Set before begin or newPage opens the page, since a layout applies from the next page
        // on. This lets pages of different sizes share one PDF.
        writer.setPageLayout(layoutFor(m_pages[size_t(i)].sizeMm));
        if (i == 0) {
            if (!painter.begin(&writer))
                return fail(u"PDF başlatılamadı."_s);
        } else if (!writer.newPage()) {
            return fail(u"yeni sayfa açılamadı."_s);
        }
        painter.setRenderHint(QPainter::Antialiasing);
        paint(i, &painter, QRectF(0, 0, writer.width(), writer.height()));
    }
    if (!painter.end())
        return fail(u"PDF tamamlanamadı."_s);
    if (error)
        error->clear();
    return true;
}

QImage PreparedReport::renderPage(int page, int dpi) const
{
    if (page < 0 || page >= pageCount() || dpi <= 0 || dpi > 2400)
        return {};
    const QSizeF mm = m_pages[size_t(page)].sizeMm;
    // At 96 dpi a page of 210 x 297 mm gives 794 x 1123 pixels (210 / 25.4 * 96 = 793.7). The
    // floor of 1 avoids an empty image for tiny pages.
    const QSize px(qMax(1, qRound(mm.width() / 25.4 * dpi)), qMax(1, qRound(mm.height() / 25.4 * dpi)));
    QImage img(px, QImage::Format_ARGB32_Premultiplied);
    if (img.isNull())
        return {};
    img.setDotsPerMeterX(qRound(dpi / 0.0254));
    img.setDotsPerMeterY(qRound(dpi / 0.0254));
    img.fill(Qt::white);
    QPainter painter(&img);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    paint(page, &painter, QRectF(0, 0, px.width(), px.height()));
    painter.end();
    return img;
}

bool PreparedReport::exportImages(const QString &pathPattern, const char *format, int dpi, QString *error) const
{
    if (m_pages.empty()) {
        if (error)
            *error = u"Raporda sayfa yok."_s;
        return false;
    }
    for (int i = 0; i < pageCount(); ++i) {
        QString path;
        if (pathPattern.contains(u"%1"_s)) {
            path = pathPattern.arg(i + 1);
        } else if (i == 0) {
            path = pathPattern;
        } else {
            const QFileInfo info(pathPattern);
            const QString suffix = info.suffix();
            // The suffix and its dot are cut off: for out.png, 7 - 3 - 1 leaves 3 characters, and
            // page 2 becomes out-2.png.
            const QString base = suffix.isEmpty() ? pathPattern : pathPattern.left(pathPattern.size() - suffix.size() - 1);
            path = base + u'-' + QString::number(i + 1) + (suffix.isEmpty() ? QString() : u'.' + suffix);
        }
        const QImage img = renderPage(i, dpi);
        if (img.isNull() || !img.save(path, format)) {
            if (error)
                *error = u"'%1' resim dosyası yazılamadı."_s.arg(QFileInfo(path).fileName());
            return false;
        }
    }
    if (error)
        error->clear();
    return true;
}

bool PreparedReport::save(const QString &path, QString *error) const
{
    // QSaveFile writes to a temporary file and replaces the target on commit, so a save that fails
    // leaves an existing report as it was.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error)
            *error = u"'%1' hazır rapor dosyası yazılamadı: %2"_s.arg(QFileInfo(path).fileName(), f.errorString());
        return false;
    }
    QDataStream s(&f);
    // Fixes how Qt types are encoded, whatever Qt the program runs with. load sets the same value,
    // and the two must stay equal.
    s.setVersion(QDataStream::Qt_6_4);
    s << FileMagic << FileVersion << qint32(m_pages.size());
    for (const PreparedPageData &p : m_pages) {
        s << p.sizeMm << qint32(p.items.size());
        for (const PreparedItem &it : p.items)
            writeItem(s, it);
    }
    if (s.status() != QDataStream::Ok || !f.commit()) {
        if (error)
            *error = u"'%1' hazır rapor dosyası yazılamadı: %2"_s.arg(QFileInfo(path).fileName(), f.errorString());
        return false;
    }
    if (error)
        error->clear();
    return true;
}

// Checks the header, then builds the pages in a local vector, so a failure discards them and
// returns null.
std::unique_ptr<PreparedReport> PreparedReport::load(const QString &path, QString *error)
{
    const QString name = QFileInfo(path).fileName();
    const auto fail = [&](const QString &why) -> std::unique_ptr<PreparedReport> {
        if (error)
            *error = u"'%1' hazır rapor dosyası okunamadı: %2"_s.arg(name, why);
        return nullptr;
    };
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return fail(f.errorString());
    QDataStream s(&f);
    s.setVersion(QDataStream::Qt_6_4);
    quint32 magic = 0, version = 0;
    qint32 pages = 0;
    s >> magic >> version >> pages;
    if (magic != FileMagic)
        return fail(u"bu bir hazır rapor dosyası değil."_s);
    if (version != FileVersion)
        return fail(u"dosya sürümü desteklenmiyor."_s);
    if (pages < 0 || pages > 1000000)
        return fail(u"dosya bozuk."_s);
    std::vector<PreparedPageData> out;
    for (qint32 i = 0; i < pages; ++i) {
        PreparedPageData p;
        qint32 items = 0;
        s >> p.sizeMm >> items;
        // The size is tested as !(x > 0) so that NaN is refused too; it would slip through x <= 0.
        if (s.status() != QDataStream::Ok || items < 0 || items > 10000000 || !(p.sizeMm.width() > 0) ||
            !(p.sizeMm.height() > 0) || p.sizeMm.width() > 10000 || p.sizeMm.height() > 10000)
            return fail(u"dosya bozuk."_s);
        for (qint32 k = 0; k < items; ++k) {
            PreparedItem it;
            if (!readItem(s, it))
                return fail(u"dosya bozuk."_s);
            p.items.push_back(std::move(it));
        }
        out.push_back(std::move(p));
    }
    if (error)
        error->clear();
    return std::make_unique<PreparedReport>(std::move(out));
}

} // namespace kv::report
