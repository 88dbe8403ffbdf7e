// Program entry: the sign-in window, then the main window's event loop.

#include "app/Program.h"
#include "app/YazdirPdf.h"
#include "app/giris.h"
#include "data/SecretInput.h"
#include "runtime/Application.h"
#include "runtime/ConnectionRecovery.h"
#include "ui/Regional.h"

using namespace Qt::StringLiterals;

int main(int argc, char **argv)
{
    // Passwords pass through memory: never into a core file.
    kv::keepMemoryPrivate();
    kv::Application app(argc, argv);
    kv::ui::applyTurkishRegionalFormats(app);
    kv::ui::installQtTurkishTranslations(app);
    kv::ConnectionRecovery::install();
    kv::registerWindowOpeners();
    if (kv::yazdirPdf::requested(app.arguments()))
        return kv::yazdirPdf::run(app.arguments());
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
