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

    struct Spec
    {
        QString name;       // class name, also the layout file
        QString title;      // "Teklif Hatırlatma :"
        QString hint;       // the line under it
        Dataset *list = nullptr;
        QString dateColumn; // HATIRLATMA or GECERLILIK_TARIHI
        bool reminders = false; // the reminder list: no status filter, its date column, "Teklifi Kopyala"
    };

    QuotationFollowUp(Spec spec, QWidget *parent);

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

    Spec m_spec;
    ui::DataGrid *m_grid;
    QTabBar *m_tabs;
    bool m_built = false;
};

} // namespace kv
