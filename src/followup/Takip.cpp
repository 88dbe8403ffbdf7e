/*
 * Fills the window-opener table for the follow-up windows, so that a list is reached by a menu
 * path or a caption instead of by its class. One template binds a list class three ways, differing
 * in the mode its constructor gets; the other binds a class that exists as a page alone.
 */
#include "followup/Takip.h"

#include "followup/Cagri_Liste.h"
#include "followup/Gorev_Liste.h"
#include "followup/Hatirlatma.h"
#include "followup/Onayi_Gelen.h"
#include "followup/Randevu_Liste.h"
#include "runtime/WindowOpeners.h"
#include "ui/Dialogs.h"

using namespace Qt::StringLiterals;

namespace kv::takip {

namespace {

template <typename List> void registerList(const QString &item, const QString &caption)
{
    WindowOpeners::set(u"Takip İşlemleri/"_s + item, [](QWidget *parent) {
        List w(ListFromToolbar, parent);
        ui::ModalOpener::exec(&w);
    });
    WindowOpeners::set(u"Müşteri Takip İşlemleri/"_s + item, [](QWidget *parent) {
        // With no customer on the customer page nothing opens, not even an empty list.
        if (FollowUpList::customerPageCustomer(parent).isEmpty())
            return;
        List w(ListForCustomer, parent);
        ui::ModalOpener::exec(&w);
    });
    // Unlike the modal lists above, which die when exec returns, a page outlives this call, so it
    // is created on the heap.
    WindowOpeners::setPage(caption, [](QWidget *parent) -> QWidget * { return new List(ListInWarnings, parent); });
}

template <typename Page> void registerPage(const QString &caption)
{
    WindowOpeners::setPage(caption, [](QWidget *parent) -> QWidget * { return new Page(parent); });
}

} // namespace

void registerOpeners()
{
    registerPage<TFrm_Onayi_Gelen>(u"Geçerlilik Süresi Gelen Teklifler"_s);
    registerPage<TFrm_Hatirlatma>(u"Hatırlatma Zamanı Gelen Teklifler"_s);
    registerList<TFrm_Gorev_Liste>(u"Görevler"_s, u"Görev Listesi"_s);
    registerList<TFrm_Randevu_Liste>(u"Randevular"_s, u"Randevu Listesi"_s);
    registerList<TFrm_Cagri_Liste>(u"Görüşmeler"_s, u"Görüşme Listesi"_s);
}

} // namespace kv::takip
