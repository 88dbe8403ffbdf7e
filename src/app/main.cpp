// Program entry. Until the sign-in window exists, the program opens the registry
// of the configured data folder and lists its companies on the terminal.

#include "data/datamodul.h"
#include "data/datamodul_firma.h"
#include "data/datamodul_rapor.h"
#include "data/ProgramFolder.h"
#include "fb/Error.h"

#include <QCoreApplication>
#include <QTextStream>

using namespace Qt::StringLiterals;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"Kavrin Velvora 1.0.9.1"_s);
    QTextStream out(stdout);
    QTextStream err(stderr);

    // The three data modules, in start order; none connects yet.
    kv::TFrm_DataModule_Firma firma;
    kv::TFrm_DataModule data;
    kv::TFrm_DataModule_Rapor rapor;
    kv::Frm_DataModule_Firma = &firma;
    kv::Frm_DataModule = &data;

    const kv::DbSettings settings = kv::DbSettings::load();
    out << u"Veri klasörü: "_s << (settings.dataFolder.isEmpty() ? u"(boş)"_s : settings.dataFolder) << u'\n';
    try {
        firma.connectTo(settings);
        const QStringList codes = firma.companyCodes();
        out << u"Firmalar:\n"_s;
        for (int r = 0; r < firma.Tbl_Firmalar->rowCount(); ++r) {
            out << u"  "_s << codes.value(r) << u"  "_s
                << firma.Tbl_Firmalar->valueAt(r, firma.Tbl_Firmalar->fieldIndex(u"UNVANI"_s)).toString()
                << u"  ["_s
                << firma.Tbl_Firmalar->valueAt(r, firma.Tbl_Firmalar->fieldIndex(u"DATA_YOL"_s)).toString()
                << u"]\n"_s;
        }
        out << u"Giriş penceresi henüz yok; program burada kapanıyor.\n"_s;
    } catch (const fb::Error &e) {
        err << u"Firma kayıt veri tabanı açılamadı:\n"_s << e.message() << u'\n';
        return 1;
    }
    return 0;
}
