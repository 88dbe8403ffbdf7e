#include "masterdata/ListDeletion.h"

#include "data/datamodul.h"
#include "runtime/Application.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"

using namespace Qt::StringLiterals;

namespace kv {

int countUses(const QStringList &countStatements, const QVariant &id)
{
    Dataset *tmp = Frm_DataModule->Tbl_Temp;
    int total = 0;
    for (const QString &sql : countStatements) {
        // The scratch dataset is shared, so whatever it last held is closed first. Each statement
        // must return a KAYIT column; counts of 2, 0 and 3 give 5.
        tmp->close();
        tmp->setSelectSql(sql);
        tmp->setParam(u"p1"_s, id);
        tmp->open();
        total += tmp->value(u"KAYIT"_s).toInt();
        tmp->close();
    }
    return total;
}

void deleteAllShown(QWidget *parent, ui::DataGrid *grid, fb::Transaction &list,
                    const std::function<int(const QVariant &id)> &uses)
{
    auto &d = ui::Dialogs::instance();
    Dataset *ds = grid ? grid->dataset() : nullptr;
    const QList<int> shown = grid ? grid->shownRecords() : QList<int>();
    if (!ds || shown.isEmpty()) {
        d.message(parent, u"Bilgi"_s, u"Silinecek kayıt bulunumadı !"_s, ui::Icon::Information);
        return;
    }
    if (!d.question(parent, u"Dikkat"_s, u"Tüm kayıtları silmek istiyor musunuz ?"_s, ui::Icon::Warning) ||
        !d.question(parent, u"Dikkat"_s, u"Tüm kayıtları siliniyor tümünü silmek istiyor musunuz ?"_s,
                    ui::Icon::Warning))
        return;
    int kept = 0;
    bool cancelled = false;
    const bool ok = Application::guarded([&] {
        if (ds->isEditing())
            ds->cancel();
        // The IDs are collected before the first removal, because removing rows shifts the record
        // numbers in shown.
        const int idCol = ds->fieldIndex(u"ID"_s);
        QVariantList ids;
        for (const int r : shown)
            ids << ds->valueAt(r, idCol);
        const auto progress = d.progress(parent, u"Kayıtlar siliniyor..."_s, ids.size());
        qint64 done = 0;
        for (const QVariant &id : std::as_const(ids)) {
            // Checked before each record; a cancellation also rolls back the records already
            // removed in this run.
            if (progress->cancelled()) {
                cancelled = true;
                break;
            }
            // Records that documents point to stay, as a single deletion keeps them.
            if (uses(id) > 0)
                ++kept;
            else if (ds->locate(u"ID"_s, id))
                ds->remove();
            progress->setValue(++done);
        }
        if (cancelled)
            list.rollbackRetaining();
        else
            list.commitRetaining();
        ds->requery();
    });
    if (!ok) {
        // Nothing half done stays: the deletions of this run go back.
        Application::guarded([&] {
            // Undoes everything uncommitted in `list` and keeps the transaction open for the
            // re-read.
            list.rollbackRetaining();
            ds->requery();
        });
        return;
    }
    if (cancelled)
        d.message(parent, u"Bilgi"_s, u"Silme işlemi iptal edildi; hiçbir kayıt silinmedi."_s, ui::Icon::Information);
    else if (kept > 0)
        d.message(parent, u"Bilgi"_s,
                  u"%1 kayıt teklif veya siparişlerde kullanıldığı için silinmedi."_s.arg(kept),
                  ui::Icon::Information);
}

} // namespace kv
