#pragma once

#include <QDialog>
#include <QStringList>
#include <memory>

class QLabel;
class QLineEdit;
class QScrollArea;
class QSpinBox;

namespace kv::report {

class PreparedReport;
class PageView;

// The preview of a prepared report: pages, zoom, find, printing, saving and loading the
// prepared report, and the exports.
class PreviewWindow : public QDialog
{
    Q_OBJECT
public:
    // notes: what the run wants the user to know once (a script not run, unknown names).
    PreviewWindow(std::unique_ptr<PreparedReport> report, const QStringList &notes, QWidget *parent = nullptr);
    ~PreviewWindow() override;

    const PreparedReport *report() const { return m_report.get(); }
    int currentPage() const { return m_page; }
    double zoom() const { return m_zoom; }
    QLabel *notesLabel() const { return m_notes; }

    // The export formats offered, with the file suffix each writes.
    static QStringList exportFormats(); // "PDF", "PNG", "JPEG", "BMP", "TIFF", "HTML", "Metin", "CSV", "XLSX"
    // Writes the report in one of exportFormats() to path; a Turkish message on failure.
    static bool exportTo(const PreparedReport &report, const QString &format, const QString &path, QString *error);
    // The PDF that email() attaches, in a new folder only the user may open; its path,
    // or empty with a Turkish message.
    static QString writeMailAttachment(const PreparedReport &report, QString *error);

public Q_SLOTS:
    void firstPage();
    void previousPage();
    void nextPage();
    void lastPage();
    void showPage(int page);   // 0-based
    void zoomIn();
    void zoomOut();
    void setZoom(double zoom); // 1.0 = actual size
    void fitWidth();
    void fitPage();
    bool find(const QString &text, bool fromNextPage = false); // shows the next page holding text
    void findNext();
    void pageSetup();
    void print();
    void saveReport();         // "Kaydet": the prepared report
    void openReport();         // "Aç": a prepared report saved before
    void exportAs(const QString &format);
    void email();              // the PDF attached through the desktop's mail program

private:
    void build();
    void updatePage();

    std::unique_ptr<PreparedReport> m_report;
    int m_page = 0;
    double m_zoom = 1.0;
    PageView *m_view = nullptr;
    QScrollArea *m_scroll = nullptr;
    QSpinBox *m_pageBox = nullptr;
    QLabel *m_pageCount = nullptr;
    QLabel *m_notes = nullptr;
    QLineEdit *m_find = nullptr;
    QString m_lastFind;
};

} // namespace kv::report
