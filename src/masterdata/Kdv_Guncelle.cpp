#include "masterdata/Kdv_Guncelle.h"

#include "data/DisplayStyles.h"
#include "data/datamodul.h"
#include "runtime/Application.h"
#include "ui/Commands.h"
#include "ui/Dialogs.h"
#include "ui/FieldBinder.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

namespace {
// One style shared by both fields; it is static because the fields are given its address, which
// must stay valid while they exist.
const NumberStyle &wholeNumbers()
{
    static const NumberStyle s = [] {
        NumberStyle n;
        n.displayFormat = n.editFormat = u",0;-,0"_s;
        return n;
    }();
    return s;
}
} // namespace

TFrm_Kdv_Guncelle::TFrm_Kdv_Guncelle(QWidget *parent) : QDialog(parent)
{
    setObjectName(u"TFrm_Kdv_Guncelle"_s);
    setWindowTitle(u"Kdv Güncelleme"_s);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    m_old = new ui::NumberEdit(this);
    m_new = new ui::NumberEdit(this);
    for (ui::NumberEdit *e : {m_old, m_new})
        e->setNumberStyle(&wholeNumbers());
    m_old->setAccessibleName(u"Eski KDV Oranı"_s);
    m_new->setAccessibleName(u"Yeni KDV Oranı"_s);
    auto *form = new QFormLayout;
    form->addRow(u"Eski KDV Oranı :"_s, m_old);
    form->addRow(u"Yeni KDV Oranı :"_s, m_new);
    auto *buttons = new QHBoxLayout;
    ui::addCommand(this, buttons, u"Toplu KDV Güncelle"_s, &TFrm_Kdv_Guncelle::topluKdvGuncelle);
    buttons->addStretch(1);
    ui::addCommand(this, buttons, u"Kapat"_s, &TFrm_Kdv_Guncelle::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    m_old->setFocus();
}

void TFrm_Kdv_Guncelle::topluKdvGuncelle()
{
    // The typed text has to be committed before value() is read; if either field refuses, nothing
    // is updated.
    if (!m_old->commit() || !m_new->commit())
        return;
    // An empty box counts as 0.
    const int from = qRound(m_old->value().toDouble());
    // Both rates are passed on as whole numbers: a value of 17.6 is rounded to 18.
    const int to = qRound(m_new->value().toDouble());
    int changed = 0;
    // A failed replacement or re-read ends here without the success message.
    if (!Application::guarded([&] {
            changed = Frm_DataModule->replaceVatRate(from, to);
            // The product lists show the new rates at once.
            for (Dataset *list : {Frm_DataModule->Tbl_Stok_Liste, Frm_DataModule->Tbl_Stok_Kart})
                if (list->isActive())
                    list->requery();
        }))
        return;
    ui::Dialogs::instance().message(this, u"Bilgi"_s,
                                    u"KDV güncelleme tamamlandı. %1 ürünün KDV oranı %%2 yerine %%3 oldu."_s
                                        .arg(changed)
                                        .arg(from)
                                        .arg(to),
                                    ui::Icon::Information);
}

} // namespace kv
