/*
 * Asks or warns before a list window acts, through the shared dialogs, and returns the outcome for
 * the caller to stop or go on.
 */
#include "ui/Confirm.h"

#include "ui/DataGrid.h"

#include "data/Dataset.h"
#include "ui/Dialogs.h"

using namespace Qt::StringLiterals;

namespace kv::ui {

bool granted(QWidget *parent, bool right)
{
    if (!right)
        Dialogs::instance().message(parent, u"Uyarı"_s, u"Yetkiniz Yok !"_s, Icon::Warning);
    return right;
}

bool nothingToDelete(QWidget *parent, kv::Dataset *ds)
{
    // This also moves the dataset to the row the visible grid shows, so the deletion that follows
    // hits the row the user sees.
    if (DataGrid::selectShownRow(ds))
        return false;
    Dialogs::instance().message(parent, u"Uyarı"_s, u"Silinecek kayıt bulunamadı !"_s, Icon::Warning);
    return true;
}

bool confirmDelete(QWidget *parent, const QString &question)
{
    return Dialogs::instance().question(parent, u"Dikkat"_s, question, Icon::Warning);
}

} // namespace kv::ui
