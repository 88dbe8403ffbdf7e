/*
 * Lays out the task editor on top of FollowUpEditor and checks its dates. The constructor hands
 * the base the GOREV assignment setup, then adds the fields one after another, each tied to a
 * column; refusal() later reads the two planned dates back from the record.
 */
#include "followup/Gorev.h"

#include "data/Dataset.h"
#include "ui/Regional.h"
#include "ui/WindowSize.h"

#include <QDate>

using namespace Qt::StringLiterals;

namespace kv {

TFrm_Gorev::TFrm_Gorev(QWidget *parent)
    : FollowUpEditor(assignment(u"GOREV"_s, u"Görev"_s, {u"BASLAMA_TARIHI"_s, u"BITIS_TARIHI"_s}), parent)
{
    for (const auto &[column, label] : {std::pair{u"KAYIT_TARIHI"_s, u"Kayıt Tarihi :"_s},
                                        {u"BASLAMA_TARIHI"_s, u"Görev Başlama Tarihi :"_s},
                                        {u"BITIS_TARIHI"_s, u"Görev Bitiş Tarihi :"_s}})
        add(Date, column, label);
    addCustomer(u"Müşteri Adı/Ünvanı :"_s, false);
    // The blank first entry allows a task without a priority; the state below has no such entry.
    add(Choice, u"ONCELIK"_s, u"Görev Öncelik :"_s, 0, {QString(), u"Düşük"_s, u"Normal"_s, u"Yüksek"_s});
    add(User, u"GOREVLENDIRILEN"_s, u"Görevi Alan :"_s);
    add(User, u"GOREVLENDIREN"_s, u"Görevi Veren :"_s);
    add(Text, u"KONU"_s, u"Görev Konusu :"_s);
    add(Memo, u"ACIKLAMA"_s, u"Görev Açıklama :"_s);
    // The task list offers these same texts and compares them exactly, so a change here must be
    // made there too.
    add(Choice, u"DURUMU"_s, u"Görev Durumu :"_s, 0, {u"Bekliyor"_s, u"Başlandı"_s, u"Tamamlandı"_s, u"İptal"_s});
    add(Date, u"GERCEKLESME_TARIHI"_s, u"Gerçekleşme Tarihi :"_s);
    ui::keepWindowSize(this, u"TFrm_Gorev"_s, {620, 520});
}

QString TFrm_Gorev::refusal(QString *column) const
{
    const QDate start = record()->value(u"BASLAMA_TARIHI"_s).toDate();
    const QDate end = record()->value(u"BITIS_TARIHI"_s).toDate();
    // A missing date passes, and so does a task that ends on the day it starts. Starting on the
    // 10th and ending on the 9th is refused, with *column naming the end date.
    if (!start.isValid() || !end.isValid() || end >= start)
        return {};
    *column = u"BITIS_TARIHI"_s;
    return u"Görev kaydedilmedi: bitiş tarihi (%1) başlama tarihinden (%2) önce olamaz."_s.arg(
        ui::formatDate(end), ui::formatDate(start));
}

} // namespace kv
