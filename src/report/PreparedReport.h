#pragma once

// A report made ready for printing: its pages, each a list of positioned items,
// that can be painted, searched, exported and stored.

#include <QImage>
#include <QSizeF>
#include <QString>
#include <memory>
#include <vector>

class QPainter;
class QRectF;

namespace kv::report {

struct PreparedPageData;

class PreparedReport
{
public:
    PreparedReport();
    explicit PreparedReport(std::vector<PreparedPageData> pages);
    ~PreparedReport();

    int pageCount() const;
    QSizeF pageSizeMm(int page) const;
    // Paints the page scaled to fill target exactly (give it the page's proportions).
    void paint(int page, QPainter *painter, const QRectF &target) const;
    // The texts of the page in reading order (top to bottom, then left to right);
    // texts side by side are separated by a tab, rows by a line break.
    QString pageText(int page) const;
    bool exportPdf(const QString &path, QString *error) const;
    // One file per page; "%1" in the pattern is the page number (from 1). Without
    // it, pages after the first get "-2", "-3"... before the extension.
    bool exportImages(const QString &pathPattern, const char *format, int dpi, QString *error) const;
    QImage renderPage(int page, int dpi) const;
    // A prepared report file of our own (not the layout format).
    bool save(const QString &path, QString *error) const;
    static std::unique_ptr<PreparedReport> load(const QString &path, QString *error);

    const std::vector<PreparedPageData> &pages() const;

private:
    std::vector<PreparedPageData> m_pages;
};

} // namespace kv::report
