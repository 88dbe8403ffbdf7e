/*
 * Builds the appointment form field by field on top of FollowUpEditor and names the required
 * fields that are still empty.
 */
#include "followup/Randevu.h"

#include "data/Dataset.h"
#include "ui/WindowSize.h"

using namespace Qt::StringLiterals;

namespace kv {

TFrm_Randevu::TFrm_Randevu(QWidget *parent)
    : FollowUpEditor(assignment(u"RANDEVU"_s, u"Randevu"_s, {u"TARIH"_s}, u"SAAT"_s), parent)
{
    add(Date, u"KAYIT_TARIHI"_s, u"Kayıt Tarihi :"_s);
    add(Date, u"TARIH"_s, u"Randevu Tarihi :"_s);
    add(Time, u"SAAT"_s, u"Saat :"_s);
    addCustomer(u"Müşteri Adı/Ünvanı :"_s, false);
    add(User, u"GOREVLENDIRILEN"_s, u"Randevuya Gidecek :"_s);
    add(User, u"GOREVLENDIREN"_s, u"Görevlendiren :"_s);
    add(Text, u"KONU"_s, u"Randevu Konusu :"_s);
    add(Text, u"YER"_s, u"Randevu Yeri :"_s);
    add(Choice, u"DURUMU"_s, u"Randevu Durumu :"_s, 0, {u"Bekliyor"_s, u"Tamamlandı"_s, u"İptal"_s});
    add(Memo, u"ACIKLAMA"_s, u"Randevu Açıklama :"_s);
    ui::keepWindowSize(this, u"TFrm_Randevu"_s, {620, 480});
}

// Returns an empty string when nothing is missing, and then leaves *column untouched. Values are
// trimmed, so blanks alone count as missing.
QString TFrm_Randevu::refusal(QString *column) const
{
    QStringList missing;
    for (const auto &[field, words] : {std::pair{u"CARI_KART_ID"_s, u"müşteri"_s},
                                       std::pair{u"GOREVLENDIRILEN"_s, u"randevuya gidecek kişi"_s},
                                       std::pair{u"KONU"_s, u"randevu konusu"_s}}) {
        if (!record()->value(field).toString().trimmed().isEmpty())
            continue;
        // Only the first missing field is handed back, while the message lists them all: without
        // customer and subject, *column is CARI_KART_ID and the text names both. The order of the
        // pairs therefore decides which field is reported.
        if (missing.isEmpty())
            *column = field;
        missing << words;
    }
    if (missing.isEmpty())
        return {};
    return u"Randevu kaydedilmedi: %1 boş bırakılamaz."_s.arg(listed(missing));
}

} // namespace kv
