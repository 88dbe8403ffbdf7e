#pragma once

#include <QDialog>
#include <QVariant>
#include <functional>

class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QTabWidget;

namespace kv {

class Dataset;
namespace ui {
class FieldBinder;
} // namespace ui

// The frame the call, appointment and task editors share: one record of the window's
// own dataset and transaction (with its detail rows), a first tab of bound editors,
// a "Kayıt Bilgisi" tab with who created and last stored it, and "Kaydet" (commit),
// "Vazgeç" (roll back) and "... Ekle" (store without committing, start another).
// Nothing it does touches another window's transaction.
class FollowUpEditor : public QDialog
{
    Q_OBJECT
public:
    // What the editor opens on.
    struct Start
    {
        enum Kind
        {
            New,      // a new record with the window's defaults, then values
            Existing, // the record id, read again
            Copy      // a new record holding values (every column but the key and the stamps)
        };
        Kind kind = New;
        QVariant id;
        QVariantHash values;
    };

    struct Spec
    {
        // RANDEVU: the window TFrm_Randevu on the record Tbl_Randevu, whose list Tbl_Randevu_Liste
        // is read again when the editor closes.
        QString table;
        // "Randevu": the title "Randevu İşlemler", the first tab "Randevu" framed
        // " Randevu - İşlemler ", the command "Randevu Ekle".
        QString noun;
        QList<Dataset *> details; // follow the record by its ID
        QString firstField;       // where the cursor starts
        std::function<void(Dataset *)> defaults;
    };

    // The first tab's editors.
    enum Field
    {
        Text,
        Date,
        Time, // hours and minutes
        Memo, // Tab typed into the text
        Check,
        Choice, // one of items, stored as text
        User    // a user's ADI_SOYADI
    };

    FollowUpEditor(Spec spec, QWidget *parent);
    ~FollowUpEditor() override;

    // Prepares the record and shows the editor modally.
    template <typename Editor> static int run(QWidget *parent, const Start &start)
    {
        Editor editor(parent);
        if (!editor.begin(start))
            return QDialog::Rejected;
        return openModal(&editor);
    }
    // Reads or creates the record; false (after saying why) when it cannot.
    bool begin(const Start &start);

    Dataset *record() const { return m_record; }
    ui::FieldBinder *binder() const { return m_binder; }
    QTabWidget *tabs() const { return m_tabs; }
    QWidget *field(const QString &column) const; // the first tab's editor of a column
    QString stampText(const QString &column) const; // "Kayıt Bilgisi"

    // "Randevu" for RANDEVU: the stem of the window's and its datasets' names.
    static QString stem(const QString &table);
    // The signed-in user's ADI_SOYADI as stored in the follow-up tables (null when empty).
    static QVariant signedInUser();
    // An appointment or a task: a new one is recorded today, pending, given by the
    // signed-in user, its columns in today dated today and its column now (if any) at
    // this time; the cursor starts on the record date.
    static Spec assignment(const QString &table, const QString &noun, const QStringList &today,
                           const QString &now = {});

public Q_SLOTS:
    void kaydet();      // "Kaydet"
    void vazgec();      // "Vazgeç"
    void yeniKayit();   // "... Ekle"
    void musteriEkle(); // a new customer through the customer card
    void musteriKart(); // the card of the record's customer
    void reject() override; // Escape would keep or lose work by accident: only the commands close

protected:
    // An editor bound to column under label, in one of the first tab's two columns.
    QWidget *add(Field kind, const QString &column, const QString &label, int side = 0,
                 const QStringList &items = {});
    // The customer drop-down; withCard: "Ekle" and "Kart" beside it, else "...".
    QComboBox *addCustomer(const QString &label, bool withCard);
    // A row of the first tab holding any widget (buttons beside an editor, say).
    void addRow(const QString &label, QWidget *widget, int side = 0);
    // Enter in w moves to the next field (add() does this for its editors).
    void watchEnter(QWidget *w);
    // A further command beside "... Ekle" at the bottom.
    QPushButton *addCommand(const QString &caption);
    // Opens a dataset the editor needs and closes it again with the editor, unless
    // it was open already.
    void useLookup(Dataset *lookup);
    // After a user's edit went into the record.
    virtual void edited(const QString &column) { Q_UNUSED(column) }
    // Stores what is pending in the record and its details, stamping the record as stored now.
    void storePending();
    // Why the record may not be stored as it stands, in words for the clerk, and the
    // column to put the cursor on; empty when it may.
    virtual QString refusal(QString *column) const
    {
        Q_UNUSED(column)
        return {};
    }
    // "a", "a ve b", "a, b ve c".
    static QString listed(const QStringList &items);

    void done(int r) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static int openModal(QDialog *dialog);
    bool acceptable(); // false after saying what refusal() found
    void startRecord(const QVariantHash &values, bool copy);
    void showStamps();
    void focusFirstField();

    Spec m_spec;
    Dataset *m_record;
    Dataset *m_list;
    ui::FieldBinder *m_binder;
    QTabWidget *m_tabs;
    QGridLayout *m_forms[2]; // the first tab's two columns
    int m_rows[2] = {0, 0};
    bool m_stretched[2] = {false, false}; // a memo takes the spare height
    QHBoxLayout *m_commands;
    QHash<QString, QLabel *> m_stamps;
    QList<Dataset *> m_opened;
    bool m_closing = false;
};

} // namespace kv
