/*
 * Shared steps for creating, opening, cloning and updating document rows, working on the datasets
 * the caller passes in and on the main transaction of dm(). openHeaderRow puts a header dataset
 * into its single-row form, and insertHeader builds on that before it appends. cloneHeader returns
 * the ID that can serve copyChildren as its target. These steps post without committing, so
 * undoOpening can still roll them back; the commit here is in commitAndRefresh, which setStatus
 * uses.
 */
#include "documents/DocumentCommands.h"

#include "data/TriggerSwitch.h"
#include "data/datamodul.h"
#include "data/datamodul_firma.h"
#include "runtime/Application.h"
#include "runtime/Rights.h"
#include "ui/Confirm.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"

#include <QDate>
#include <optional>

using namespace Qt::StringLiterals;

namespace kv::documents {

void info(QWidget *parent, const QString &text)
{
    ui::Dialogs::instance().message(parent, u"Bilgi"_s, text, ui::Icon::Information);
}

Dataset *focused(Dataset *list) { return ui::DataGrid::selectShownRow(list) ? list : nullptr; }

void commitAndRefresh(Dataset *list)
{
    dm()->IBTransaction.commitRetaining();
    if (list->isActive())
        list->requery();
}

void setStatus(QWidget *parent, Dataset *list, const QString &field, const QVariant &value)
{
    // row and list are the same dataset; focused() only makes sure that a shown row is current. If
    // post throws, the commit and the re-read after it are skipped.
    Dataset *row = focused(list);
    if (!row || !ui::granted(parent, Rights::isAdministrator()))
        return;
    Application::guarded([&] {
        row->edit();
        row->setValue(field, value);
        row->post();
        commitAndRefresh(list);
    });
}

void insertHeader(Dataset *h, const QString &table, const QString &number, const QStringList &settingsFields,
                  const QVariant &customerId)
{
    Dataset *t = dm()->Tbl_Tanimlar;
    if (!t->isActive())
        t->open();
    openHeaderRow(h, table, {});
    h->append();
    // The statement reads this one row from now on (the re-reads after posts included).
    h->setParam(u"ID"_s, h->value(u"ID"_s));
    h->setValue(u"ISLEM_TIPI"_s, 1);
    // The first post stores the row with little more than its ID, and the number and the settings'
    // values go into a second edit. That edit is still open on return, so the caller has to post
    // it.
    h->post();
    h->edit();
    h->setValue(u"EVRAK_NO"_s, number);
    const QString rep = Rights::fullName();
    h->setValue(u"SATIS_TEMSILCISI"_s, rep.isEmpty() ? QVariant() : QVariant(rep));
    if (!t->isEmpty())
        for (const QString &f : settingsFields)
            h->setValue(f, t->value(f));
    if (!customerId.isNull()) {
        h->setValue(u"TARIH"_s, QDate::currentDate());
        h->setValue(u"CARI_KART_ID"_s, customerId);
    }
}

void openSettingsAndUsers()
{
    if (!dm()->Tbl_Tanimlar->isActive())
        dm()->Tbl_Tanimlar->open();
    if (Frm_DataModule_Firma && Frm_DataModule_Firma->isConnected() && !Frm_DataModule_Firma->Tbl_Kullanici->isActive())
        Frm_DataModule_Firma->Tbl_Kullanici->open();
}

QString headerRowCondition() { return u" where  T.ID = :ID"_s; }

void openHeaderRow(Dataset *h, const QString &table, const QVariant &id)
{
    h->close();
    // A new row is inserted next when id is null: there is no need to read every document first.
    h->setSelectSql(TFrm_DataModule::headerSelect(table) + headerRowCondition());
    // With a null id the select still runs, with -1 as the parameter, so the dataset is open for
    // the append that follows.
    h->setParam(u"ID"_s, id.isNull() ? QVariant(-1) : id);
    h->open();
}

QVariant cloneHeader(Dataset *h)
{
    // The values are collected before append, because afterwards the new row is current and
    // value(i) would read that one. The key field is left out so that the clone keeps the ID
    // append gave it.
    QList<QPair<int, QVariant>> values;
    for (int i = 0; i < h->fieldCount(); ++i)
        if (h->isWritable(i) && h->field(i).name != h->keyField())
            values.append({i, h->value(i)});
    h->append();
    for (const auto &[col, v] : std::as_const(values))
        h->setValue(col, v);
    const QVariant id = h->value(u"ID"_s);
    h->post();
    return id;
}

void undoOpening(Dataset *h)
{
    Application::guarded([h] {
        if (h->isEditing())
            h->cancel();
        dm()->IBTransaction.rollbackRetaining();
        h->close();
    });
}

void copyChildren(Dataset *header, const QList<ChildTable> &children, const QString &docField, const QVariant &from,
                  const QVariant &to, const QString &progressText)
{
    Dataset *src = dm()->Tbl_Temp1;
    std::unique_ptr<ui::Progress> progress = ui::Dialogs::instance().progress(nullptr, progressText, children.size());
    int step = 0;
    for (const ChildTable &c : children) {
        src->close();
        // Table, key column and order go into the statement as text, so they must be SQL names
        // chosen in code; only the document's ID is bound. The shared Tbl_Temp1 holds the source
        // rows, so no child may use it as its own ds.
        src->setSelectSql(u"SELECT * FROM %1 WHERE %2 = :S ORDER BY %3"_s.arg(c.table, docField, c.order));
        src->setParam(u"S"_s, from);
        src->open();
        if (!src->isEmpty()) {
            if (!c.ds->isActive())
                c.ds->open();
            std::optional<TriggersOff> off;
            if (!c.triggers.isEmpty())
                off.emplace(*dm()->Tbl_Tmp1, c.triggers);
            // Re-reading the header after each copied row would cost one query per row. The
            // setting is put back on both the normal and the throwing path, and the header is read
            // once at the end.
            const bool refreshed = c.ds->refreshesMasterAfterPost();
            c.ds->setRefreshMasterAfterPost(false);
            try {
                // Columns both sides have; the joined product columns of the lines are read-only.
                QList<QPair<int, int>> columns;
                // Pairs target and source columns by name: a name at index 3 in the target and 5
                // in the source gives {3, 5}. ID stays out so that each copy has its own, and
                // docField is set to the new document below.
                for (int i = 0; i < c.ds->fieldCount(); ++i) {
                    const Dataset::Field &f = c.ds->field(i);
                    const int s = src->fieldIndex(f.name);
                    if (c.ds->isWritable(i) && s >= 0 && f.name != u"ID"_s && f.name != docField)
                        columns.append({i, s});
                }
                for (int r = 0; r < src->rowCount(); ++r) {
                    c.ds->last();
                    c.ds->append();
                    for (const auto &[to_, from_] : std::as_const(columns))
                        c.ds->setValue(to_, src->valueAt(r, from_));
                    c.ds->setValue(docField, to);
                    c.ds->post();
                }
            } catch (...) {
                c.ds->setRefreshMasterAfterPost(refreshed);
                throw;
            }
            c.ds->setRefreshMasterAfterPost(refreshed);
            if (progress)
                progress->setValue(step + 1);
            if (off)
                off->restore();
        } else if (progress) {
            // Empty tables count as a step too, so three children always bring the bar to 1, 2 and
            // 3.
            progress->setValue(step + 1);
        }
        ++step;
        src->close();
    }
    for (const ChildTable &c : children)
        if (c.ds->isActive())
            c.ds->requery();
    header->refreshRow();
}

} // namespace kv::documents
