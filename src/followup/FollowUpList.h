#pragma once

#include <QDialog>
#include <QHash>
#include <QVariant>

#include "followup/FollowUpEditor.h"
#include "ui/DataGrid.h"

class QPushButton;

namespace kv {

class Dataset;
namespace ui {
class DateEdit;
}

// How a call, appointment or task list was opened.
enum ListMode
{
    ListFromToolbar = 1, // the main window's "Takip İşlemleri"
    ListForCustomer = 2, // the customer page's "Takip İşlemleri", for its focused customer
    ListInWarnings = 3   // a page of the warnings window
};

// The frame the call, appointment and task lists share: a query panel whose filled
// fields become conditions with bound values, a command row, a read-only grid with a
// filter row, print and export. Each list gives only its fields, columns and presets.
class FollowUpList : public QDialog
{
    Q_OBJECT
public:
    // One field of the query panel and its condition.
    struct Query
    {
        enum Kind
        {
            DateRange, // two dates; the column between them, both included, only when both are filled
            Date,
            User,     // a user's ADI_SOYADI
            Customer, // a customer's UNVANI
            Choice    // one of items
        };
        Kind kind = Choice;
        QString key;     // the stored column it tests; a customer's is UNVANI
        QString caption; // a range: the caption of its frame
        QStringList items;
        QString fromCaption = QStringLiteral("Başlangıç :");
        QString toCaption = QStringLiteral("Bitiş :");
    };

    struct Spec
    {
        // CAGRI: the window TFrm_Cagri_Liste over Tbl_Cagri_Liste, printed with Cagri.fr3.
        QString table;
        QString noun; // "Görüşme": "Görüşme Listesi", "Görüşme Ekle", "Görüşme İncele", "Görüşme Sil"
        QList<ui::GridColumn> columns;
        QString searchField; // where "Kayıt Ara" puts the cursor
        QString copyCommand; // empty: the list has none
        QList<Query> queries;
        // Presets applied before the first query: the range or date key set to today
        // (todayInWarnings instead in the warnings window), the user key set to the
        // signed-in user in the warnings window, fixed values in every mode; the
        // customer query takes the customer page's customer in mode 2.
        QString today;
        QString todayInWarnings;
        QString userInWarnings;
        QHash<QString, QString> fixed;
        // Opens the record editor for a new record, an existing one or a copy.
        std::function<void(QWidget *, const FollowUpEditor::Start &)> openEditor;
    };

    // The editor a list opens.
    template <typename Editor> static auto opens()
    {
        return [](QWidget *parent, const FollowUpEditor::Start &start) { FollowUpEditor::run<Editor>(parent, start); };
    }
    // The customer query every list has.
    static Query customerQuery();
    // What the appointment and task lists share: who goes (or takes it), who gave it,
    // the customer and the state; pending by default, the signed-in user's own in the
    // warnings window.
    static void addAssignmentQueries(Spec &spec, const QString &assignee, const QString &stateCaption,
                                     const QStringList &states);

    FollowUpList(Spec spec, int mode, QWidget *parent);
    ~FollowUpList() override;

    int mode() const { return m_mode; }
    const Spec &spec() const { return m_spec; }
    Dataset *list() const { return m_list; }
    ui::DataGrid *grid() const { return m_grid; }
    QPushButton *closeButton() const { return m_close; }

    // The query panel. A range is set with both ends; text values with their text
    // (an empty text clears the field); dates with a QDate (null clears it).
    void setQuery(const QString &key, const QVariant &value);
    void setRange(const QString &key, const QVariant &from, const QVariant &to);
    QVariant query(const QString &key) const; // a range gives [from, to]
    QWidget *queryEditor(const QString &key, int end = 0) const;

    // The customer the customer page shows as current; empty (after saying so) when none.
    static QString customerPageCustomer(QWidget *parent);

    // Columns every list has: dates shown "dd.MM.yyyy", the customer's name.
    static ui::GridColumn dateColumn(const QString &field, const QString &caption, int width,
                                     ui::GridBand band = ui::GridBand::Middle);
    static ui::GridColumn customerColumn();
    // Cell texts of the lists: dates "dd.MM.yyyy", times "HH:mm", flags as a tick.
    static QString dateText(const QVariant &v);
    static QString timeText(const QVariant &v);
    static QString flagText(const QVariant &v);

public Q_SLOTS:
    void sorgula();         // "Sorgula"
    void ekle();            // "<noun> Ekle"
    void incele();          // "<noun> İncele"
    void sil();             // "<noun> Sil"
    void kopyala();         // the copy command
    void kayitAra();        // "Kayıt Ara"
    void filtrelemeIptal(); // "Filtreleme İptal"
    void siralamaIptal();   // "Sıralama İptal"
    void excelAktar();      // "Excel'e Aktar"
    void yazdir();          // "Yazdır"

protected:
    // What a print binds besides the list itself, and lets go of after the preview.
    virtual void bindPrintDetails() {}
    virtual void releasePrintDetails() {}
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override; // also when hidden on a page of another window
    void done(int result) override;

private:
    struct Field;
    void buildQueryPanel(class QGridLayout *panel);
    void applyPresets();
    bool focusedRow(const QString &emptyText);
    void openEditor(const FollowUpEditor::Start &start);
    Field *field(const QString &key) const;

    Spec m_spec;
    int m_mode;
    Dataset *m_list;
    ui::DataGrid *m_grid;
    QPushButton *m_close;
    std::vector<std::unique_ptr<Field>> m_fields;
    bool m_openedCustomers = false;
    bool m_closed = false;
};

} // namespace kv
