#include "followup/Takip.h"

#include "followup/Cagri_Liste.h"
#include "followup/Gorev_Liste.h"
#include "followup/Randevu_Liste.h"
#include "runtime/WindowOpeners.h"
#include "ui/Dialogs.h"

using namespace Qt::StringLiterals;

namespace kv::takip {

namespace {

template <typename List> void registerList(const QString &item)
{
    WindowOpeners::set(u"Takip İşlemleri/"_s + item, [](QWidget *parent) {
        List w(ListFromToolbar, parent);
        ui::ModalOpener::exec(&w);
    });
    WindowOpeners::set(u"Müşteri Takip İşlemleri/"_s + item, [](QWidget *parent) {
        if (FollowUpList::customerPageCustomer(parent).isEmpty())
            return;
        List w(ListForCustomer, parent);
        ui::ModalOpener::exec(&w);
    });
}

} // namespace

void registerOpeners()
{
    registerList<TFrm_Gorev_Liste>(u"Görevler"_s);
    registerList<TFrm_Randevu_Liste>(u"Randevular"_s);
    registerList<TFrm_Cagri_Liste>(u"Görüşmeler"_s);
}

} // namespace kv::takip
