#include "runtime/ConnectionRecovery.h"

#include "data/datamodul.h"
#include "data/datamodul_firma.h"
#include "fb/Error.h"
#include "ui/ErrorDisplay.h"
#include "ui/ServerWait.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace kv::ConnectionRecovery {

namespace {
// Held, or held until it broke, and not answering now.
bool broken(const fb::Attachment &a) { return (a.isAttached() || a.wasLost()) && !a.isAlive(); }
} // namespace

bool connectionLost()
{
    return (Frm_DataModule_Firma && broken(Frm_DataModule_Firma->connection())) ||
           (Frm_DataModule && broken(Frm_DataModule->IBDatabase));
}

QString recover()
{
    // Every open window worked on the old connection; its datasets close with it.
    // The base done() skips the windows' own closing questions, which would need
    // the database.
    QList<QPointer<QDialog>> open;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible())
            open << d;
    QString failure;
    try {
        // Only what broke: the registry may be a local file while the company is on a server.
        if (Frm_DataModule_Firma && broken(Frm_DataModule_Firma->connection()))
            Frm_DataModule_Firma->reconnect();
        if (Frm_DataModule && broken(Frm_DataModule->IBDatabase) && !Frm_DataModule_Firma->signedInUserGone())
            Frm_DataModule->reconnect();
    } catch (const fb::Error &e) {
        failure = e.message();
    }
    for (const QPointer<QDialog> &d : open)
        if (d && d->isVisible())
            d->QDialog::done(QDialog::Rejected);
    if (failure.isEmpty() && Frm_DataModule_Firma && Frm_DataModule_Firma->signedInUserGone()) {
        // Nobody is signed in any more: the session ends, and with the main window the program.
        if (Frm_DataModule)
            Frm_DataModule->disconnect();
        Frm_DataModule_Firma->disconnect();
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible())
                w->close();
        return u"Kaydetmediğiniz değişiklikler sunucudaki işlemle birlikte kayboldu. Bağlantı koptuğu sırada "
               "kullanıcı kaydınız silinmiş; bu yüzden oturumunuz kapatıldı ve program kapanıyor. Çalışmaya "
               "devam etmek için programı yeniden açıp kendi kullanıcınızla giriş yapınız."_s;
    }
    const QString lost = u"Kaydetmediğiniz değişiklikler sunucudaki işlemle birlikte kayboldu; açık pencereler "
                         "kapatıldı. Daha önce kaydettikleriniz sunucuda duruyor."_s;
    if (!failure.isEmpty())
        return lost + u" Sunucuya yeniden bağlanılamadı (%1) Sunucu yeniden çalıştığında işleminizi tekrarlayın; "
                      "program aynı firmaya kendiliğinden yeniden bağlanır."_s.arg(failure);
    return lost + u" Program aynı firmaya yeniden bağlandı; o işleri yeniden yapabilirsiniz."_s;
}

void install()
{
    ui::setConnectionRecovery(&recover, &connectionLost);
    ui::installServerWait();
}

} // namespace kv::ConnectionRecovery
