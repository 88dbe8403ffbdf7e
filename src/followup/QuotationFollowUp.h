#pragma once

#include <QWidget>

class QTabBar;

namespace kv {

class Dataset;
namespace ui {
class DataGrid;
}

// The frame of the two lists that bring quotations back by a date (the reminder and
// the validity list), pages of the warnings window: five date tabs, the representative
// filter, and the quotation list's own commands on the row shown, after which the list
// is read again.
class QuotationFollowUp : public QWidget
{
    Q_OBJECT
public:
    enum Tab
    {
        BuGun,          // "Bu Gün": the date is today
        Yarin,          // "Yarın": tomorrow
        BirHaftalik,    // "Bir Haftalık": today to today + 7
        SuresiGecenler, // "Süresi Geçenler": before today
        Tumu            // "Tekliflerin Tümü": no date condition
    };

    // stem: "Hatirlatma" for the window TFrm_Hatirlatma over Tbl_Hatirlatma; dateColumn:
    // HATIRLATMA (the reminder list: every status, its date shown, "Teklifi Kopyala") or
    // GECERLILIK_TARIHI (open quotations only); the title, and what the hint says has come.
    QuotationFollowUp(const QString &stem, const QString &dateColumn, const QString &title, const QString &due,
                      QWidget *parent);

    ui::DataGrid *grid() const { return m_grid; }
    QTabBar *tabs() const { return m_tabs; }
    int tab() const;
    void setTab(int tab); // and reads the list

public Q_SLOTS:
    void build();         // reads the list for the chosen tab
    void teklifDuzenle(); // "Teklif Düzenle", Enter, double click
    void teklifIncele();  // "Teklif İncele"
    void teklifKopyala(); // "Teklifi Kopyala" (reminder list)
    void excelAktar();    // "Excel'e Aktar"

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    bool anyRow();
    // Runs a quotation command on the shown row; the list is read again when it opened the editor.
    void run(bool (*command)(QWidget *, Dataset *));

    Dataset *m_list;
    QString m_dateColumn;
    bool m_reminders;
    ui::DataGrid *m_grid;
    QTabBar *m_tabs;
    bool m_built = false;
};

} // namespace kv
