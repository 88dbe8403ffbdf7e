/*
 * Holds the behaviour shared by the list-and-form windows: locking the form, closing with a
 * question about changes, and releasing the table at the end, with saving and cancelling left to
 * the derived class.
 */
#include "app/ListFormWindow.h"

#include "data/Dataset.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/FieldBinder.h"

#include <QPushButton>

using namespace Qt::StringLiterals;

namespace kv {

// The grid, binder and buttons start null and are used unchecked, so the derived constructor must
// create them before setEditing runs or the window is shown.
ListFormWindow::ListFormWindow(Dataset *ds, QWidget *parent) : QDialog(parent), m_ds(ds) {}

ListFormWindow::~ListFormWindow()
{
    if (m_ds->isEditing())
        m_ds->cancel();
    m_ds->close();
}

void ListFormWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_grid->setFocus();
}

void ListFormWindow::setEditing(bool on)
{
    m_binder->setReadOnly(!on);
    m_save->setEnabled(on);
    m_cancel->setEnabled(on);
    m_close->setEnabled(!on);
    if (!on)
        m_mode = Mode::None;
}

void ListFormWindow::kapat()
{
    if (m_mode != Mode::None) {
        if (ui::Dialogs::instance().question(this, u"Onay"_s, u"Yaptığınız değişiklikleri kaydetmek istiyor musunuz?"_s,
                                             ui::Icon::Question)) {
            if (!kaydet())
                return; // the refusal was shown; editing goes on
        } else {
            vazgec();
        }
        editEnded();
    }
    accept();
}

void ListFormWindow::reject()
{
    if (m_mode == Mode::None)
        QDialog::reject();
}

} // namespace kv
