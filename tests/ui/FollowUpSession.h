// The follow-up tests' shared set-up: a company with customers (one with an apostrophe
// in its name), products and a package, a signed-in user, the day fixed by the
// program's clock, the shipped layouts beside the program, and a driver that runs a
// script inside a modal window.
#pragma once

#include "SignedInSession.h"
#include "TestSupport.h"

#include "data/Clock.h"
#include "data/datamodul.h"
#include "data/datamodul_firma.h"
#include "fb/Statement.h"
#include "followup/FollowUpEditor.h"
#include "ui/Dialogs.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <type_traits>

namespace kvtest {

using namespace Qt::StringLiterals;

// Customers 1 "Işık Elektrik", 2 "Ayşe'nin Bahçesi", 3 "Çınar Yapı"; products 201 "Kablo"
// (K-1, mt) and 202 "Priz" (P-2, Adet) in group 1; package 301 of 2 × Kablo and 3 × Priz.
// GEN_TEKLIF_ID stands at 1000. Today is 12.06.2030, 10:15:30.
struct FollowUpSession : SignedInSession
{
    QTemporaryDir folder;

    static QDateTime now() { return QDateTime(QDate(2030, 6, 12), QTime(10, 15, 30)); }
    static QDate today() { return now().date(); }
    // A day relative to today as an SQL literal.
    static QString day(int offset) { return u"'%1'"_s.arg(today().addDays(offset).toString(Qt::ISODate)); }

    static QStringList seed()
    {
        return {
            u"INSERT INTO CARI_GRUP (PR_ID, PR_PARENT, PR_NAME) VALUES (1, -1, 'Bayiler')"_s,
            u"INSERT INTO REHBER (ID, UNVANI, CARI_GRUP_ID) VALUES (1, 'Işık Elektrik', 1)"_s,
            u"INSERT INTO REHBER (ID, UNVANI, CARI_GRUP_ID) VALUES (2, 'Ayşe''nin Bahçesi', 1)"_s,
            u"INSERT INTO REHBER (ID, UNVANI, CARI_GRUP_ID) VALUES (3, 'Çınar Yapı', 1)"_s,
            u"INSERT INTO STOK_GRUP (PR_ID, PR_PARENT, PR_NAME) VALUES (1, -1, 'Genel')"_s,
            u"INSERT INTO STOK_KARTI (ID, GRUP_ID, STOK_KODU, STOK_ADI, BIRIM) VALUES (201, 1, 'K-1', 'Kablo', 'mt')"_s,
            u"INSERT INTO STOK_KARTI (ID, GRUP_ID, STOK_KODU, STOK_ADI, BIRIM) VALUES (202, 1, 'P-2', 'Priz', 'Adet')"_s,
            u"INSERT INTO STOK_PAKET (ID, STOK_PAKET_ADI) VALUES (301, 'Tesisat')"_s,
            u"INSERT INTO STOK_PAKET_DETAY (ID, STOK_PAKET_ID, STOK_KART_ID, MIKTAR, BIRIM) "
            "VALUES (1, 301, 201, 2, 'mt')"_s,
            u"INSERT INTO STOK_PAKET_DETAY (ID, STOK_PAKET_ID, STOK_KART_ID, MIKTAR, BIRIM) "
            "VALUES (2, 301, 202, 3, 'Adet')"_s,
            u"ALTER SEQUENCE GEN_REHBER_ID RESTART WITH 100"_s,
            u"ALTER SEQUENCE GEN_TEKLIF_ID RESTART WITH 1000"_s,
        };
    }

    explicit FollowUpSession(const QString &user = u"yonetici"_s, const QStringList &extraSql = {})
        : SignedInSession(user, seed() + extraSql)
    {
        kv::Clock::set(now());
        // The shipped layouts beside the program, as the build lays them out.
        const QString rapor = fixture.programFolder() + u"/Rapor"_s;
        QDir().mkpath(rapor);
        for (const QString &f : QDir(sourceDir() + u"/Rapor"_s).entryList({u"*.fr3"_s}))
            QFile::copy(sourceDir() + u"/Rapor/"_s + f, rapor + u'/' + f);
    }
    ~FollowUpSession()
    {
        kv::Frm_DataModule->Tbl_Cari_Liste->close();
        kv::Frm_DataModule->Tbl_Cari_Grup_Liste->close();
        kv::Clock::set({});
    }
    int count(const QString &table) const { return committed(u"SELECT COUNT(*) FROM "_s + table).toInt(); }
    // The customer page's list standing on a customer, as the lists opened for a customer
    // expect.
    void customerPageOn(qint64 customer)
    {
        kv::Frm_DataModule->Tbl_Cari_Grup_Liste->open();
        kv::Frm_DataModule->Tbl_Cari_Liste->open();
        QVERIFY(kv::Frm_DataModule->Tbl_Cari_Liste->locate(u"ID"_s, customer));
    }
};

// The rows of a dataset, one field each, in the dataset's order.
inline QStringList column(kv::Dataset *ds, const QString &field)
{
    QStringList out;
    for (int r = 0; ds->isActive() && r < ds->rowCount(); ++r)
        out << ds->valueAt(r, ds->fieldIndex(field)).toString();
    return out;
}

// Runs open(); the first modal window of type W it shows is shown and handed to script;
// any other modal window goes to other (unanswered: 0). A follow-up editor the script
// leaves open is left with "Vazgeç", any other window rejected. Returns W's result, -2
// when none showed.
template <typename W>
int withWindow(const std::function<void()> &open, const std::function<void(W *)> &script,
               const std::function<int(QDialog *)> &other = {})
{
    int result = -2;
    bool seen = false;
    kv::ui::ModalOpener::setHook([&](QDialog *d) -> int {
        auto *w = qobject_cast<W *>(d);
        if (!w || seen)
            return other ? other(d) : 0;
        seen = true;
        w->show();
        script(w);
        if (w->isVisible()) {
            if constexpr (std::is_base_of_v<kv::FollowUpEditor, W>)
                w->vazgec();
            else
                w->reject();
        }
        result = w->result();
        return result;
    });
    open();
    kv::ui::ModalOpener::setHook({});
    return result;
}

} // namespace kvtest
