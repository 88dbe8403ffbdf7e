// Program entry: the sign-in window, then the main window's event loop.

#include "app/Application.h"
#include "app/ConnectionRecovery.h"
#include "app/WindowOpeners.h"
#include "app/giris.h"
#include "documents/TeklifKomutlari.h"
#include "followup/Yazdir.h"
#include "masterdata/Doviz.h"
#include "masterdata/Kur.h"
#include "masterdata/cari_kart.h"
#include "masterdata/Stok_Grup.h"
#include "masterdata/Stok_Kart.h"
#include "masterdata/stok_paket.h"
#include "ui/Dialogs.h"
#include "ui/Regional.h"

using namespace Qt::StringLiterals;

int main(int argc, char **argv)
{
    kv::Application app(argc, argv);
    kv::ui::applyTurkishRegionalFormats(app);
    kv::ui::installQtTurkishTranslations(app);
    kv::ConnectionRecovery::install();
    kv::WindowOpeners::set(u"Döviz"_s, [](QWidget *parent) {
        kv::TFrm_Doviz w(parent);
        kv::ui::ModalOpener::exec(&w);
    });
    kv::WindowOpeners::set(u"Kur"_s, [](QWidget *parent) {
        kv::TFrm_Kur w(parent);
        kv::ui::ModalOpener::exec(&w);
    });
    kv::WindowOpeners::set(u"Stok Grupları"_s, [](QWidget *parent) {
        kv::TFrm_Stok_Grup w(parent);
        kv::ui::ModalOpener::exec(&w);
    });
    kv::WindowOpeners::set(u"Stok Ekle"_s, &kv::TFrm_Stok_Kart::stokEkle);
    kv::WindowOpeners::set(u"Stok Güncelle"_s, &kv::TFrm_Stok_Kart::stokGuncelle);
    kv::WindowOpeners::set(u"Stok Sil"_s, &kv::TFrm_Stok_Kart::stokSil);
    kv::WindowOpeners::set(u"Stok Kopyala"_s, &kv::TFrm_Stok_Kart::stokKopyala);
    kv::WindowOpeners::set(u"Stok Paket"_s, &kv::TFrm_Stok_Paket::open);
    kv::cari::registerOpeners();
    kv::teklif::registerOpeners();
    kv::yazdir::registerOpeners();
    bool signedIn = false;
    {
        kv::TFrm_Giris giris;
        signedIn = giris.exec() == QDialog::Accepted;
    }
    // The loop runs only when the sign-in opened the main window.
    if (!signedIn)
        return 0;
    return app.exec();
}
