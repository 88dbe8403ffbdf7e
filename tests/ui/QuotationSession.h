// The quotation tests' shared set-up: a company with customers, a product, rates and
// quotation 401, a signed-in user, and a driver that runs a script inside the modal
// quotation editor.
#pragma once

#include "SignedInSession.h"
#include "TestSupport.h"

#include "data/datamodul.h"
#include "data/datamodul_firma.h"
#include "documents/Teklif_Formu.h"
#include "fb/Attachment.h"
#include "fb/Statement.h"
#include "fb/Transaction.h"
#include "ui/Dialogs.h"
#include "ui/FieldBinder.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <functional>

namespace kvtest {

using namespace Qt::StringLiterals;

// Customers 1 "Işık Elektrik" (discount 2, with notes) and 2 "Çınar Yapı" (discount 7);
// product 201 "Kablo" at 100 USD; rates USD 40, EUR 50 on 2026-03-02.
// Quotation 401 (EUR, rate 50, customer 1, "BEKLEMEDE", number "T-401") has no lines.
inline QStringList quotationSeed()
{
    return {
        u"INSERT INTO CARI_GRUP (PR_ID, PR_PARENT, PR_NAME) VALUES (1, -1, 'Bayiler')"_s,
        u"INSERT INTO REHBER (ID, UNVANI, CARI_GRUP_ID, ISKONTO_ORANI, NOTLAR) "
        "VALUES (1, 'Işık Elektrik', 1, 2, 'Ödemeyi geç yapar')"_s,
        u"INSERT INTO REHBER (ID, UNVANI, CARI_GRUP_ID, ISKONTO_ORANI) VALUES (2, 'Çınar Yapı', 1, 7)"_s,
        u"INSERT INTO STOK_GRUP (PR_ID, PR_PARENT, PR_NAME) VALUES (1, -1, 'Genel')"_s,
        u"INSERT INTO STOK_KARTI (ID, GRUP_ID, STOK_KODU, STOK_ADI, BIRIM, SATIS_FIYAT, SATIS_FIYAT_DOVIZ, "
        "ALIS_FIYAT, ALIS_FIYAT_DOVIZ, KDV_ORANI) VALUES (201, 1, 'K-1', 'Kablo', 'mt', 100, 'USD', 75, 'USD', 20)"_s,
        u"INSERT INTO KUR (ID, TARIH, KOD, DVSATIS) VALUES (GEN_ID(GEN_KUR_ID, 1), '2026-03-02', 'USD', 40)"_s,
        u"INSERT INTO KUR (ID, TARIH, KOD, DVSATIS) VALUES (GEN_ID(GEN_KUR_ID, 1), '2026-03-02', 'EUR', 50)"_s,
        u"ALTER SEQUENCE GEN_REHBER_ID RESTART WITH 100"_s,
        u"ALTER SEQUENCE GEN_TEKLIF_ID RESTART WITH 1000"_s,
        u"INSERT INTO TEKLIF (ID, ISLEM_TIPI, REVIZYON, EVRAK_NO, TARIH, CARI_KART_ID, PARA_BIRIMI, "
        "UYGULANAN_KUR, TEKLIF_SON_DURUM, SATIS_TEMSILCISI) VALUES (401, 1, 0, 'T-401', '2026-03-02', 1, "
        "'EUR', 50, 'BEKLEMEDE', 'Ayşe Demir')"_s,
    };
}

struct QuotationSession : SignedInSession
{
    explicit QuotationSession(const QString &user = QStringLiteral("yonetici"), const QStringList &extraSql = {})
        : SignedInSession(user, quotationSeed() + extraSql)
    {
    }
};

// A value as the program's own connection sees it (its uncommitted rows included).
inline QVariant own(const QString &sql)
{
    fb::Statement st(kv::Frm_DataModule->IBDatabase, kv::Frm_DataModule->IBTransaction, sql);
    st.open();
    return st.fetch() ? st.value(0) : QVariant();
}

// A statement of another user on the company database, committed at once; the first
// value it returns.
inline QVariant otherUser(const QString &companyPath, const QString &sql)
{
    fb::Attachment other;
    other.attach(kvtest::embedded(companyPath));
    fb::Transaction tr(other);
    fb::Statement st(other, tr, sql);
    const QVariant v = st.executeSingleton() ? st.value(0) : QVariant();
    tr.commit();
    return v;
}

// Every row of a statement on the program's own connection.
inline QList<QVariantList> ownRows(const QString &sql)
{
    fb::Statement st(kv::Frm_DataModule->IBDatabase, kv::Frm_DataModule->IBTransaction, sql);
    st.open();
    QList<QVariantList> out;
    while (st.fetch())
        out << st.row();
    return out;
}

// Types into an editor as the user does and finishes the edit (a number, a date, a
// choice or a plain text).
inline void typeInto(QWidget *w, const QString &text)
{
    if (auto *n = qobject_cast<kv::ui::NumberEdit *>(w)) {
        n->setText(text);
        n->setModified(true);
        n->commit();
    } else if (auto *d = qobject_cast<kv::ui::DateEdit *>(w)) {
        d->setText(text);
        d->setModified(true);
        d->commit();
    } else if (auto *c = qobject_cast<QComboBox *>(w)) {
        c->setCurrentText(text);
    } else if (auto *l = qobject_cast<QLineEdit *>(w)) {
        l->setText(text);
        l->setModified(true); // as typing leaves it
        Q_EMIT l->editingFinished();
    }
}

// What the windows the editor opens do in a test (the selectors, say).
inline std::function<int(QDialog *)> s_other;

// Opens the editor through an opener and runs script on it while it is shown.
template <typename Editor = kv::TFrm_Teklif, typename Open, typename Script>
int withEditor(Open open, Script script)
{
    int result = -1;
    bool seen = false;
    kv::ui::ModalOpener::setHook([&](QDialog *d) -> int {
        auto *e = qobject_cast<Editor *>(d);
        if (!e)
            return s_other ? s_other(d) : 0;
        seen = true;
        e->show();
        e->activateWindow();
        if (!QTest::qWaitForWindowActive(e))
            qWarning("the editor did not become active; shortcuts will not reach it");
        script(e);
        if (e->isVisible()) // the script left it open: leave as "&Vazgeç" would
            e->vazgec();
        result = e->result();
        return result;
    });
    open();
    kv::ui::ModalOpener::setHook({});
    s_other = {};
    return seen ? result : -2;
}


} // namespace kvtest
