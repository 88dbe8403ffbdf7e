#pragma once

#include <QMainWindow>
#include <QStringList>

class QStackedWidget;
class QTreeWidget;
class QAction;
class QToolButton;

namespace kv {

class Dataset;
class IdleWork;
namespace ui {
class DataGrid;
class GroupTree;
} // namespace ui

// The main window: a toolbar of large commands and four list pages (quotations,
// customers, products, orders), one visible at a time. The order page and the
// order entries exist but are not shown.
class TFrm_Ana_Form : public QMainWindow
{
    Q_OBJECT
public:
    enum Page
    {
        PageTeklif = 0,
        PageCari = 1,
        PageStok = 2,
        PageSiparis = 3
    };

    explicit TFrm_Ana_Form(QWidget *parent = nullptr);
    ~TFrm_Ana_Form() override;

    // Shows the window, then the warnings window when the start-up setting says "True";
    // while the user reads the list, the quotation editor's opening is prepared ahead.
    void showMainWindow();
    // Does what is left of that preparation now.
    void finishWarmUp();

    int currentPage() const;
    ui::DataGrid *grid(Page page) const;
    QAction *action(const QString &text) const; // a toolbar or menu command by its caption

    // The start-up warnings setting read when the window was created.
    const QString &startupWarnings() const { return m_startupWarnings; }

    // The representative filter and status of the quotation list.
    void applyQuotationFilter(const QString &status);
    // The order list of a status tree node: empty lists every order, "-" none.
    void applyOrderFilter(const QString &code);

public Q_SLOTS:
    void showPage(int page);
    void kayitAra();        // "Kayıt Ara"
    void filtrelemeIptal(); // "Filtreleme İptal"
    void siralamaIptal();   // "Sıralama İptal"
    void excelAktar();      // "Excel'e Aktar"
    void uyarilar();        // "Uyarılar"
    void analiz();          // "Analiz" (administrators)
    void kullanicilar();    // "Kullanıcılar" (administrators)
    void firmaBilgileri();  // "Firma Bilgileriniz" (administrators)
    void ayarlar();         // "Ayarlar"
    void programKlasoru();  // "Programın Çalıştığı Klasör"
    void cikis();           // "Programdan Çıkış" / Esc
    // "Tümünü Göster" / "Gruplandır" of the customer and product pages.
    void toggleGrouping(kv::TFrm_Ana_Form::Page page, QAction *button);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void showSessionInTitle();
    void openSession(bool first);
    void reopenAfterReconnect();
    void buildToolbar();
    QWidget *buildQuotationPage();
    QWidget *buildCustomerPage();
    QWidget *buildProductPage();
    QWidget *buildOrderPage();
    QWidget *pageCommands(const QList<QAction *> &actions, QWidget *parent);
    bool requireAdministrator();
    void enterPage(int page); // opens the page's lists
    void leavePage(int page); // closes them
    void applyCustomFieldCaptions();
    void openRegistered(const QString &what); // a window of a library registered by the program
    // A page command with a drop-down whose items open the windows registered as "name/<item>".
    QAction *registeredMenu(const QString &name, const QString &caption, const QStringList &items);
    void restoreLayouts();
    void storeLayouts();

    QStackedWidget *m_pages = nullptr;
    ui::DataGrid *m_grids[4] = {};
    ui::GroupTree *m_cariTree = nullptr;
    ui::GroupTree *m_stokTree = nullptr;
    QTreeWidget *m_statusTree = nullptr;
    QTreeWidget *m_orderTree = nullptr;
    QString m_startupWarnings;
    IdleWork *m_warmUp = nullptr;
    bool m_shown = false;
    bool m_pageEntered = false;
    bool m_closing = false;
};

extern TFrm_Ana_Form *Frm_Ana_Form;

} // namespace kv
