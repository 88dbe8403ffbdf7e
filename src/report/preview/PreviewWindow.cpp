/*
 * Shows a prepared report one page at a time and hands it on as a file, a print job or a mail
 * attachment. Moving, zooming, finding and loading change m_page, m_zoom or m_report and then pass
 * through updatePage(), which corrects the page number and gives report, page and zoom to the
 * PageView. The view only borrows the report, so updatePage() has to follow a replaced report
 * before the next paint. The exports need no window: they work from a PreparedReport, and the
 * format table feeds both the menu and the save dialog.
 */
#include "report/preview/PreviewWindow.h"

#include "report/PreparedReport.h"
#include "ui/Dialogs.h"
#include "ui/XlsxExport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QSaveFile>
#include <QScrollArea>
#include <QShortcut>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv::report {

// One page drawn at the window's zoom.
class PageView : public QWidget
{
public:
    explicit PageView(QWidget *parent) : QWidget(parent) {}
    void set(const PreparedReport *report, int page, double zoom)
    {
        m_report = report;
        m_page = page;
        m_zoom = zoom;
        // Without a report or pages the view takes the size of an A4 sheet, which is 794 x 1123
        // pixels at zoom 1.0.
        const QSizeF mm = report && report->pageCount() > 0 ? report->pageSizeMm(page) : QSizeF(210, 297);
        // 96 pixels per inch on screen at 100 %.
        setFixedSize(QSize(qRound(mm.width() / 25.4 * 96 * zoom), qRound(mm.height() / 25.4 * 96 * zoom)));
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        // set() stores the page unchecked, so it is compared here: with an empty report 0 < 0
        // fails and only the white sheet and its frame are drawn.
        if (m_report && m_page < m_report->pageCount())
            m_report->paint(m_page, &p, QRectF(rect()));
        p.setPen(QColor(0xa0, 0xa0, 0xa0));
        // A one-pixel pen draws one pixel beyond the rectangle's width and height; shrinking it by
        // 1 keeps the right and bottom edges inside the widget.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }

private:
    // Borrowed from the window, which owns it; may be null.
    const PreparedReport *m_report = nullptr;
    int m_page = 0;
    double m_zoom = 1.0;
};

namespace {

// One printer for all preview windows, made on first use, so that what pageSetup() sets still
// holds when print() opens its dialog.
QPrinter &printer()
{
    static QPrinter p(QPrinter::HighResolution);
    return p;
}

// name is both the menu text and the key exportTo() compares with, so a new entry also needs a
// branch there. suffix and filter go to the save dialog.
struct Format
{
    QString name;
    QString suffix;
    QString filter;
};

const QList<Format> &formats()
{
    static const QList<Format> f = {
        {u"PDF"_s, u"pdf"_s, u"PDF dosyası (*.pdf)"_s},      {u"PNG"_s, u"png"_s, u"PNG resmi (*.png)"_s},
        {u"JPEG"_s, u"jpg"_s, u"JPEG resmi (*.jpg)"_s},      {u"BMP"_s, u"bmp"_s, u"BMP resmi (*.bmp)"_s},
        {u"TIFF"_s, u"tif"_s, u"TIFF resmi (*.tif)"_s},      {u"HTML"_s, u"html"_s, u"HTML sayfası (*.html)"_s},
        {u"Metin"_s, u"txt"_s, u"Metin dosyası (*.txt)"_s}, {u"CSV"_s, u"csv"_s, u"CSV dosyası (*.csv)"_s},
        {u"XLSX"_s, u"xlsx"_s, u"Excel çalışma kitabı (*.xlsx)"_s},
    };
    return f;
}

// The report's lines, page after page; cells of a line are tab-separated.
QList<QStringList> textRows(const PreparedReport &r)
{
    // Blank lines are dropped, but a kept line is split untrimmed, so leading empty cells hold
    // their column: "\tA" gives an empty cell and "A".
    QList<QStringList> rows;
    for (int p = 0; p < r.pageCount(); ++p)
        for (const QString &line : r.pageText(p).split(u'\n'))
            if (!line.trimmed().isEmpty())
                rows << line.split(u'\t');
    return rows;
}

// QSaveFile writes to a temporary file and puts it in place of path only at commit(), so a failed
// write leaves an existing file as it was.
bool writeText(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        if (error)
            *error = u"'%1' dosyası yazılamadı: %2"_s.arg(path, f.errorString());
        return false;
    }
    return true;
}

// Quotes a cell that holds the separator, a quote or a line break. Inner quotes are doubled before
// the outer ones are added, otherwise those would be doubled too: 12" boru becomes "12"" boru".
QString csvCell(QString s)
{
    if (s.contains(u';') || s.contains(u'"') || s.contains(u'\n')) {
        s.replace(u"\""_s, u"\"\""_s);
        return u'"' + s + u'"';
    }
    return s;
}

} // namespace

QStringList PreviewWindow::exportFormats()
{
    QStringList out;
    for (const Format &f : formats())
        out << f.name;
    return out;
}

bool PreviewWindow::exportTo(const PreparedReport &report, const QString &format, const QString &path, QString *error)
{
    if (format == u"PDF"_s)
        return report.exportPdf(path, error);
    if (format == u"PNG"_s || format == u"JPEG"_s || format == u"BMP"_s || format == u"TIFF"_s) {
        // One file per page: "rapor.png", "rapor_2.png", ...
        const QFileInfo fi(path);
        // With several pages the name gets a %1 before the suffix: rapor.png becomes rapor_%1.png
        // in the same folder. completeBaseName() cuts only the last suffix, so rapor.v2.png
        // becomes rapor.v2_%1.png.
        const QString pattern = report.pageCount() > 1
                                    ? fi.dir().filePath(fi.completeBaseName() + u"_%1."_s + fi.suffix())
                                    : path;
        const QByteArray kind = format == u"JPEG"_s ? "JPEG" : format.toLatin1();
        return report.exportImages(pattern, kind.constData(), 150, error);
    }
    if (format == u"HTML"_s) {
        // Each page as a picture, with its text under it for searching and copying.
        QByteArray html = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Rapor</title></head><body>\n";
        // The pictures are embedded as base64, so the HTML is a single file with nothing beside
        // it. The whole document is built in memory before it is written.
        for (int p = 0; p < report.pageCount(); ++p) {
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            report.renderPage(p, 110).save(&buffer, "PNG");
            html += "<div style=\"margin:12px\"><img alt=\"Sayfa " + QByteArray::number(p + 1) +
                    "\" src=\"data:image/png;base64," + png.toBase64() + "\"></div>\n";
            html += "<pre style=\"display:none\">" + report.pageText(p).toHtmlEscaped().toUtf8() + "</pre>\n";
        }
        html += "</body></html>\n";
        return writeText(path, html, error);
    }
    if (format == u"Metin"_s) {
        QStringList pages;
        // Pages are separated by a form feed on a line of its own; none follows the last page.
        for (int p = 0; p < report.pageCount(); ++p)
            pages << report.pageText(p);
        return writeText(path, pages.join(u"\n\f\n"_s).toUtf8(), error);
    }
    if (format == u"CSV"_s) {
        QStringList lines;
        // Cells are trimmed before quoting, since quotes would keep the padding. The cells " 1 "
        // and "a;b" become 1;"a;b". Rows are separated by CRLF, with none after the last.
        for (const QStringList &row : textRows(report)) {
            QStringList cells;
            for (const QString &c : row)
                cells << csvCell(c.trimmed());
            lines << cells.join(u';');
        }
        return writeText(path, lines.join(u"\r\n"_s).toUtf8(), error);
    }
    if (format == u"XLSX"_s) {
        const QList<QStringList> rows = textRows(report);
        // The widest row sets the column count, starting at 1 so that a report without text still
        // gives a model with one column. Shorter rows leave their last cells without an item.
        int columns = 1;
        for (const QStringList &r : rows)
            columns = qMax(columns, static_cast<int>(r.size()));
        QStandardItemModel model(static_cast<int>(rows.size()), columns);
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows[r].size(); ++c)
                model.setItem(r, c, new QStandardItem(rows[r][c].trimmed()));
        // Every column is exported in its own order. The headers are blank because textRows()
        // yields plain lines without column names, but there is still one for each column.
        QList<int> cols;
        QStringList headers;
        for (int c = 0; c < columns; ++c) {
            cols << c;
            headers << QString();
        }
        return ui::exportModelToXlsx(&model, cols, headers, path, nullptr, error);
    }
    if (error)
        *error = u"Bilinmeyen dışa aktarma biçimi: %1"_s.arg(format);
    return false;
}

PreviewWindow::PreviewWindow(std::unique_ptr<PreparedReport> report, const QStringList &notes, QWidget *parent)
    : QDialog(parent), m_report(std::move(report))
{
    setObjectName(u"PreviewWindow"_s);
    setWindowTitle(u"Önizleme"_s);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(900, 760);
    // build() creates the labels, the page box and the view that the next lines and updatePage()
    // use, so it comes first.
    build();
    m_notes->setText(notes.join(u'\n'));
    m_notes->setVisible(!notes.isEmpty());
    updatePage();
}

// Defined here because deleting the report through its unique_ptr needs the full PreparedReport
// type, which the header only declares.
PreviewWindow::~PreviewWindow() = default;

void PreviewWindow::build()
{
    auto *bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The button's text is also its object name, so changing a text changes the name the action
    // can be looked up by. slot may be a member function or a lambda.
    const auto action = [&](const QString &text, auto slot) {
        QAction *a = bar->addAction(text);
        a->setObjectName(text);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    action(u"Yazdır"_s, &PreviewWindow::print);
    action(u"Sayfa Yapısı"_s, &PreviewWindow::pageSetup);
    bar->addSeparator();
    action(u"Aç"_s, &PreviewWindow::openReport);
    action(u"Kaydet"_s, &PreviewWindow::saveReport);
    auto *exportButton = new QToolButton(this);
    exportButton->setText(u"Dışa Aktar"_s);
    exportButton->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(exportButton);
    // f is captured by value, as the menu entry outlives the loop and its list.
    for (const QString &f : exportFormats())
        connect(menu->addAction(f), &QAction::triggered, this, [this, f] { exportAs(f); });
    menu->addSeparator();
    connect(menu->addAction(u"E-posta"_s), &QAction::triggered, this, &PreviewWindow::email);
    exportButton->setMenu(menu);
    bar->addWidget(exportButton);
    bar->addSeparator();
    action(u"|<"_s, &PreviewWindow::firstPage)->setToolTip(u"İlk sayfa"_s);
    action(u"<"_s, &PreviewWindow::previousPage)->setToolTip(u"Önceki sayfa"_s);
    m_pageBox = new QSpinBox(this);
    m_pageBox->setMinimum(1);
    // updatePage() sets the box with its signals blocked, so this answers changes made in the box
    // itself. The box counts from 1 and m_page from 0: entering 3 shows page 2.
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int v) {
        if (v - 1 != m_page)
            showPage(v - 1);
    });
    bar->addWidget(m_pageBox);
    m_pageCount = new QLabel(this);
    bar->addWidget(m_pageCount);
    action(u">"_s, &PreviewWindow::nextPage)->setToolTip(u"Sonraki sayfa"_s);
    action(u">|"_s, &PreviewWindow::lastPage)->setToolTip(u"Son sayfa"_s);
    bar->addSeparator();
    action(u"-"_s, &PreviewWindow::zoomOut)->setToolTip(u"Uzaklaştır"_s);
    action(u"+"_s, &PreviewWindow::zoomIn)->setToolTip(u"Yakınlaştır"_s);
    action(u"Sayfa Genişliği"_s, &PreviewWindow::fitWidth);
    action(u"Tam Sayfa"_s, &PreviewWindow::fitPage);
    action(u"%100"_s, [this] { setZoom(1.0); });
    bar->addSeparator();
    m_find = new QLineEdit(this);
    m_find->setPlaceholderText(u"Bul..."_s);
    m_find->setMaximumWidth(160);
    // Enter on the text searched last goes on from the next page; a new text starts at the page
    // being shown.
    connect(m_find, &QLineEdit::returnPressed, this, [this] { find(m_find->text(), m_find->text() == m_lastFind); });
    bar->addWidget(m_find);
    action(u"Sonrakini Bul"_s, &PreviewWindow::findNext);
    bar->addSeparator();
    action(u"Kapat"_s, &QDialog::accept);

    m_notes = new QLabel(this);
    m_notes->setWordWrap(true);
    m_notes->setStyleSheet(u"background:#fff6d5; border:1px solid #e0c060; padding:4px;"_s);

    m_view = new PageView(this);
    m_scroll = new QScrollArea(this);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The scroll area takes ownership of the view. It does not resize it, so the fixed size from
    // PageView::set() decides when scroll bars appear.
    m_scroll->setWidget(m_view);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(bar);
    layout->addWidget(m_notes);
    layout->addWidget(m_scroll, 1);

    auto *next = new QShortcut(QKeySequence(Qt::Key_PageDown), this);
    connect(next, &QShortcut::activated, this, &PreviewWindow::nextPage);
    auto *prev = new QShortcut(QKeySequence(Qt::Key_PageUp), this);
    connect(prev, &QShortcut::activated, this, &PreviewWindow::previousPage);
    auto *findKey = new QShortcut(QKeySequence::Find, this);
    connect(findKey, &QShortcut::activated, this, [this] { m_find->setFocus(); });
    auto *printKey = new QShortcut(QKeySequence::Print, this);
    connect(printKey, &QShortcut::activated, this, &PreviewWindow::print);
}

// Brings the widgets in line with m_report, m_page and m_zoom; whatever changes one of these calls
// it afterwards.
void PreviewWindow::updatePage()
{
    const int count = m_report ? m_report->pageCount() : 0;
    // Callers may pass a page out of range: with 10 pages, 10 becomes 9 and -1 becomes 0. No pages
    // is a case of its own, because the upper bound would be -1, below the lower one.
    m_page = count == 0 ? 0 : qBound(0, m_page, count - 1);
    {
        // Lowering the maximum can change the value by itself, and the signal would call
        // showPage() in the middle of this update. The block ends the silence as soon as the box
        // is right.
        const QSignalBlocker quiet(m_pageBox);
        // Not below 1, the box's minimum, even when the report is empty.
        m_pageBox->setMaximum(qMax(1, count));
        m_pageBox->setValue(m_page + 1);
    }
    m_pageCount->setText(u" / %1 "_s.arg(count));
    m_view->set(m_report.get(), m_page, m_zoom);
}

// These may step past either end, or to -1 for the last page of an empty report; updatePage()
// brings the number back into range.
void PreviewWindow::firstPage() { showPage(0); }
void PreviewWindow::previousPage() { showPage(m_page - 1); }
void PreviewWindow::nextPage() { showPage(m_page + 1); }
void PreviewWindow::lastPage() { showPage(m_report ? m_report->pageCount() - 1 : 0); }

void PreviewWindow::showPage(int page)
{
    m_page = page;
    updatePage();
}

void PreviewWindow::setZoom(double zoom)
{
    // Between 10 % and 800 %, so neither repeated zooming nor a tiny viewport can give a zero,
    // negative or huge page size.
    m_zoom = qBound(0.1, zoom, 8.0);
    updatePage();
}

// The two steps undo each other except at the limits: zooming in at 8.0 stays at 8.0, and zooming
// out then gives 6.4.
void PreviewWindow::zoomIn() { setZoom(m_zoom * 1.25); }
void PreviewWindow::zoomOut() { setZoom(m_zoom / 1.25); }

// Uses the size of the page being shown and leaves 24 pixels of the viewport free: an A4 page in a
// viewport 818 pixels wide gets a zoom of about 1.0. The zoom is worked out once and does not
// follow a later resize.
void PreviewWindow::fitWidth()
{
    if (!m_report || m_report->pageCount() == 0)
        return;
    const double pageWidth = m_report->pageSizeMm(m_page).width() / 25.4 * 96;
    setZoom((m_scroll->viewport()->width() - 24) / pageWidth);
}

void PreviewWindow::fitPage()
{
    if (!m_report || m_report->pageCount() == 0)
        return;
    const QSizeF mm = m_report->pageSizeMm(m_page);
    const double w = (m_scroll->viewport()->width() - 24) / (mm.width() / 25.4 * 96);
    const double h = (m_scroll->viewport()->height() - 24) / (mm.height() / 25.4 * 96);
    // The smaller zoom lets both sides fit. For A4 in a viewport of 900 x 700 the width allows
    // 1.10 and the height 0.60, so 0.60 is used.
    setZoom(qMin(w, h));
}

// Searches page by page, wraps round at the end and shows the first page that holds the text in
// any letter case; it does not mark the place on the page.
bool PreviewWindow::find(const QString &text, bool fromNextPage)
{
    if (!m_report || text.isEmpty())
        return false;
    // Kept even when nothing is found, so that Enter on the same text counts as a repeat.
    m_lastFind = text;
    const int count = m_report->pageCount();
    const int start = fromNextPage ? m_page + 1 : m_page;
    for (int i = 0; i < count; ++i) {
        // With 5 pages, on the last one and starting from the next, start is 5 and the order is 0,
        // 1, 2, 3, 4, so the current page comes last. With no pages the loop never runs and the
        // remainder by 0 is not reached.
        const int p = (start + i) % count;
        if (m_report->pageText(p).contains(text, Qt::CaseInsensitive)) {
            showPage(p);
            return true;
        }
    }
    ui::Dialogs::instance().message(this, u"Bilgi"_s, u"\"%1\" bulunamadı."_s.arg(text), ui::Icon::Information);
    return false;
}

// Takes the text now in the box, so an edited text is also searched from the next page on.
void PreviewWindow::findNext() { find(m_find->text(), true); }

void PreviewWindow::pageSetup()
{
    // The dialog writes the choice into the shared printer, so its result needs no check. The
    // preview keeps the page sizes of the report.
    QPageSetupDialog dialog(&printer(), this);
    dialog.exec();
}

void PreviewWindow::print()
{
    if (!m_report || m_report->pageCount() == 0)
        return;
    QPrinter &pr = printer();
    // Replaces the range left in the shared printer by an earlier job, so the dialog starts with
    // all pages of this report.
    pr.setFromTo(1, m_report->pageCount());
    QPrintDialog dialog(&pr, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QPainter painter;
    if (!painter.begin(&pr)) {
        ui::Dialogs::instance().message(this, u"Hata"_s, u"Yazıcı başlatılamadı."_s, ui::Icon::Error);
        return;
    }
    // The printer counts from 1 and gives 0 when no range is set: 2 to 4 becomes indexes 1 to 3,
    // and 0 means from the first or to the last page.
    const int from = pr.fromPage() > 0 ? pr.fromPage() - 1 : 0;
    const int to = pr.toPage() > 0 ? pr.toPage() - 1 : m_report->pageCount() - 1;
    for (int p = from; p <= to; ++p) {
        // The painter already starts on a fresh page, so a new one is needed only between pages.
        if (p > from)
            pr.newPage();
        // The painter's origin is the corner of the printable area, not of the paper, so the
        // rectangle is moved to 0,0; otherwise the margin would be counted twice.
        m_report->paint(p, &painter, pr.pageLayout().paintRectPixels(pr.resolution()).translated(
                                             -pr.pageLayout().paintRectPixels(pr.resolution()).topLeft()));
    }
    painter.end();
}

void PreviewWindow::saveReport()
{
    if (!m_report)
        return;
    const QString path = ui::Dialogs::instance().saveFileName(this, u"Hazır raporu kaydet"_s, QString(),
                                                              u"Hazır rapor (*.kvr)"_s, u"kvr"_s);
    if (path.isEmpty())
        return;
    QString error;
    if (!m_report->save(path, &error))
        ui::Dialogs::instance().message(this, u"Hata"_s, error, ui::Icon::Error);
}

void PreviewWindow::openReport()
{
    const QString path = ui::Dialogs::instance().openFileName(this, u"Hazır rapor aç"_s, QString(),
                                                              u"Hazır rapor (*.kvr)"_s);
    if (path.isEmpty())
        return;
    QString error;
    // Loaded into a local first, so a file that cannot be read leaves the current report on show.
    std::unique_ptr<PreparedReport> loaded = PreparedReport::load(path, &error);
    if (!loaded) {
        ui::Dialogs::instance().message(this, u"Hata"_s, error, ui::Icon::Error);
        return;
    }
    // This deletes the old report while the view still points to it; no events may be processed
    // before updatePage() below. The notes are hidden because they belong to the run that made the
    // first report.
    m_report = std::move(loaded);
    m_page = 0;
    m_notes->hide();
    updatePage();
}

void PreviewWindow::exportAs(const QString &format)
{
    if (!m_report)
        return;
    // A name not in the table leaves both empty, and exportTo() then reports it as unknown.
    QString filter, suffix;
    for (const Format &f : formats())
        if (f.name == format) {
            filter = f.filter;
            suffix = f.suffix;
        }
    const QString path =
        ui::Dialogs::instance().saveFileName(this, u"Dışa aktar: %1"_s.arg(format), QString(), filter, suffix);
    if (path.isEmpty())
        return;
    QString error;
    if (!exportTo(*m_report, format, path, &error))
        ui::Dialogs::instance().message(this, u"Hata"_s, error, ui::Icon::Error);
}

QString PreviewWindow::writeMailAttachment(const PreparedReport &report, QString *error)
{
    // A fresh folder of the user's own (0700, made by mkdtemp) for every mail: no other
    // account can read or swap the PDF before the mail program picks it up. It outlives
    // this window, as the mail program reads it later.
    QTemporaryDir folder(QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation))
                             .filePath(u"kavrin-eposta-XXXXXX"_s));
    if (!folder.isValid()) {
        if (error)
            *error = u"E-posta için geçici klasör oluşturulamadı: %1"_s.arg(folder.errorString());
        return {};
    }
    const QString path = folder.filePath(u"Rapor.pdf"_s);
    if (!report.exportPdf(path, error))
        return {};
    // Only now does the folder outlive this function. Until here a failed export removes it
    // together with whatever was written.
    folder.setAutoRemove(false);
    return path;
}

void PreviewWindow::email()
{
    if (!m_report)
        return;
    QString error;
    const QString path = writeMailAttachment(*m_report, &error);
    if (path.isEmpty()) {
        ui::Dialogs::instance().message(this, u"Hata"_s, error, ui::Icon::Error);
        return;
    }
    // Started detached so that the mail program does not depend on this window. The path is an
    // argument of its own, so spaces in it do no harm. Success means only that xdg-email was
    // started.
    if (!QProcess::startDetached(u"xdg-email"_s, {u"--attach"_s, path}))
        ui::Dialogs::instance().message(this, u"Hata"_s,
                                        u"E-posta programı açılamadı (xdg-email). Rapor şuraya kaydedildi: %1"_s.arg(path),
                                        ui::Icon::Error);
}

} // namespace kv::report
