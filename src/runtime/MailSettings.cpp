/*
 * Turns the settings row into what a mail needs: the templates for a document kind, the SMTP
 * account with its password, and a message naming what is still to be filled in. Columns are read
 * through text(), so a closed dataset, one without a current row or one lacking the column gives
 * empty values and the defaults apply. account() joins the row with the password from the durable
 * secret store. sendWithProgress() takes such an account and stays in a local event loop until the
 * job ends; showFailure() presents a result that failed.
 */
#include "runtime/MailSettings.h"

#include "runtime/SecretStore.h"
#include "data/Dataset.h"
#include "data/datamodul.h"
#include "mail/MailText.h"
#include "mail/SendJob.h"
#include "ui/Dialogs.h"

#include <QEventLoop>

using namespace Qt::StringLiterals;

namespace kv::mailSettings {

namespace {
QString text(const Dataset *settings, const QString &field)
{
    if (!settings || !settings->isActive() || settings->currentRow() < 0 || !settings->hasField(field))
        return {};
    return settings->value(field).toString();
}
} // namespace

QString subjectField(int kind) { return kind == 2 ? u"EPOSTA_SIPARIS_KONU"_s : u"EPOSTA_TEKLIF_KONU"_s; }
QString bodyField(int kind) { return kind == 2 ? u"EPOSTA_SIPARIS_METIN"_s : u"EPOSTA_TEKLIF_METIN"_s; }

QString defaultSubject(int kind)
{
    return kind == 2 ? u"[EVRAK_NO] numaralı siparişiniz"_s : u"[EVRAK_NO] numaralı teklifimiz"_s;
}

QString defaultBody(int kind)
{
    if (kind == 2)
        return u"Sayın [ILGILI],\n\n[TARIH] tarihli, [EVRAK_NO] numaralı siparişinizin bilgileri ektedir.\n"
               "Genel toplam: [GENEL_TOPLAM] [PARA_BIRIMI]\n\nSaygılarımızla,\n[KULLANICI]"_s;
    return u"Sayın [ILGILI],\n\n[TARIH] tarihli, [EVRAK_NO] numaralı teklifimizi ekte bilgilerinize sunarız.\n"
           "Genel toplam: [GENEL_TOPLAM] [PARA_BIRIMI]\n\nSaygılarımızla,\n[KULLANICI]"_s;
}

QString subjectTemplate(const Dataset *settings, int kind)
{
    const QString t = text(settings, subjectField(kind));
    return t.trimmed().isEmpty() ? defaultSubject(kind) : t;
}

QString bodyTemplate(const Dataset *settings, int kind)
{
    const QString t = text(settings, bodyField(kind));
    return t.trimmed().isEmpty() ? defaultBody(kind) : t;
}

QString securityText(mail::Security s)
{
    // The texts must stay the ones securityOf() reads back. StartTls leaves the switch for the
    // common return, and without a default label the compiler can still warn about a new
    // enumerator.
    switch (s) {
    case mail::Security::Ssl:
        return u"SSL"_s;
    case mail::Security::None:
        return u"YOK"_s;
    case mail::Security::StartTls:
        break;
    }
    return u"STARTTLS"_s;
}

mail::Security securityOf(const QString &t)
{
    if (t == u"SSL"_s)
        return mail::Security::Ssl;
    if (t == u"YOK"_s)
        return mail::Security::None;
    return mail::Security::StartTls;
}

QString passwordKey()
{
    // The database is part of the key, so each company database has its own password entry.
    return u"eposta:"_s + (Frm_DataModule ? Frm_DataModule->IBDatabase.params().database : QString());
}

QString storedPassword() { return SecretStore::durable().read(passwordKey()); }

bool storePassword(const QString &password)
{
    // An empty password counts as stored once its entry is removed, so this path returns true.
    if (password.isEmpty()) {
        SecretStore::durable().remove(passwordKey());
        return true;
    }
    return SecretStore::durable().write(passwordKey(), password);
}

mail::Account account(const Dataset *settings, const QString &password)
{
    mail::Account a;
    a.host = text(settings, Server).trimmed();
    a.security = securityOf(text(settings, SecurityField));
    const int port = text(settings, Port).toInt();
    // toInt gives 0 for empty or unreadable text, and anything not above 0 takes the protocol's
    // usual port: an empty field with SSL gives 465, with STARTTLS or no encryption 587.
    a.port = port > 0 ? port : (a.security == mail::Security::Ssl ? 465 : 587);
    a.user = text(settings, User).trimmed();
    // Null and empty differ here: null asks for the stored password, while an empty one that was
    // given is used as it is.
    a.password = password.isNull() ? storedPassword() : password;
    a.senderName = text(settings, SenderName).trimmed();
    a.senderAddress = text(settings, Sender).trimmed();
    a.trustSelfSigned = text(settings, TrustSelfSigned) == u"True"_s;
    a.pinnedKey = text(settings, PinnedKey).trimmed();
    return a;
}

QString missing(const Dataset *settings)
{
    // Passing a password that is not null keeps this check from asking the key store, which may
    // take seconds.
    const mail::Account a = account(settings, u""_s);
    QStringList gaps;
    if (a.host.isEmpty())
        gaps << u"sunucu"_s;
    if (!mail::isAddress(a.senderAddress))
        gaps << u"gönderen adresi"_s;
    if (gaps.isEmpty())
        return {};
    return u"E-posta ayarları tamamlanmamış (%1). Ayarlar penceresinin \"E-posta\" sayfasını doldurunuz."_s.arg(
        gaps.join(u", "_s));
}

mail::Result sendWithProgress(QWidget *parent, const mail::Account &account, const mail::Message &message)
{
    mail::SendJob job(account, message);
    std::unique_ptr<ui::Progress> progress =
        ui::Dialogs::instance().progress(parent, u"E-posta gönderiliyor..."_s, 0);
    QEventLoop loop;
    QObject::connect(&job, &mail::SendJob::finished, &loop, &QEventLoop::quit);
    QObject::connect(&job, &mail::SendJob::progress, &loop, [&](qint64 sent, qint64) {
        // The cancel button is looked at when the job reports progress, and the loop still runs on
        // until finished arrives.
        progress->setValue(sent);
        if (progress->cancelled())
            job.cancel();
    });
    job.start();
    loop.exec();
    return job.result();
}

void showFailure(QWidget *parent, const mail::Result &r)
{
    if (r.kind == mail::Result::Cancelled) {
        ui::Dialogs::instance().message(parent, u"Bilgi"_s, r.message, ui::Icon::Information);
        return;
    }
    ui::Dialogs::instance().detailedMessage(parent, u"Uyarı"_s, r.message, r.details, ui::Icon::Warning);
}

} // namespace kv::mailSettings
