#pragma once

#include <QDialog>

class QPushButton;
class QTabWidget;

namespace kv {

namespace ui {
class DataGrid;
class FieldBinder;
} // namespace ui
class Dataset;

// A shell window over one registry table: the table's list on the first tab, the form
// of one row on the second. "Kaydet" and "Vazgeç" work while a row is added or changed,
// "Kapat" otherwise; "Kapat" while editing asks whether to keep the changes, and Esc or
// the title bar close the window only when nothing is being edited.
class ListFormWindow : public QDialog
{
    Q_OBJECT
public:
    enum class Mode
    {
        None,
        New,
        Change
    };

    ~ListFormWindow() override; // an edit left open is dropped, the table closed

    Mode mode() const { return m_mode; }
    QTabWidget *tabs() const { return m_tabs; }
    ui::DataGrid *list() const { return m_grid; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *closeButton() const { return m_close; }

public Q_SLOTS:
    virtual bool kaydet() = 0; // "Kaydet"
    virtual void vazgec() = 0; // "Vazgeç"
    void kapat();              // "Kapat"

protected:
    ListFormWindow(Dataset *ds, QWidget *parent);

    void showEvent(QShowEvent *event) override; // the list has the focus
    void reject() override;
    // The form and its buttons for editing (on) or for looking (off, and no mode).
    virtual void setEditing(bool on);
    // After "Kapat" ended an edit, kept or dropped, before the window closes.
    virtual void editEnded() {}

    Dataset *m_ds;
    Mode m_mode = Mode::None;
    QTabWidget *m_tabs = nullptr;
    ui::DataGrid *m_grid = nullptr;
    ui::FieldBinder *m_binder = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_close = nullptr;
};

} // namespace kv
