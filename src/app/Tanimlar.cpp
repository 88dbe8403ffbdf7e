/*
 * Edits the program's settings, the current row of Tbl_Tanimlar, in a group of defaults and four
 * tabs. Most widgets are tied to their fields by m_binder, the long texts by m_texts and the logos
 * by their own boxes; the exchange rate choice is kept in step by loadKurSec. Typed values reach
 * the row through commitEditors, which both kaydet and denemeGonder call first. kaydet then saves
 * the row, while vazgec discards the changes and reads it again. The mail password is kept out of
 * the row and goes to mailSettings::storePassword on saving.
 */
#include "app/Tanimlar.h"

#include "runtime/MailSettings.h"
#include "data/DisplayStyles.h"
#include "data/ProgramFolder.h"
#include "data/datamodul.h"
#include "fb/Error.h"
#include "runtime/Application.h"
#include "ui/Commands.h"
#include "ui/Dialogs.h"
#include "ui/FieldBinder.h"
#include "ui/PictureBox.h"
#include "ui/RichTextEditor.h"
#include "ui/WindowSize.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

namespace {
// The VAT rate is shown with two decimals.
const NumberStyle &vatStyle()
{
    // Static because buildDefaults hands its address to the binder, so it must outlive that call.
    // It is built once, at the first use.
    static const NumberStyle s = [] {
        NumberStyle n;
        n.decimals = 2;
        n.displayFormat = u",0.00 ;-,0.00 "_s;
        n.editFormat = u",0.00 ;-,0.00 "_s;
        return n;
    }();
    return s;
}
} // namespace

// The order matters: the datasets are opened first, then m_binder is made, since the build
// functions bind their widgets as they create them. buildDefaults must also have made m_kurSec
// before loadKurSec runs at the end.
TFrm_Tanimlar::TFrm_Tanimlar(QWidget *parent) : QDialog(parent), m_ds(Frm_DataModule->Tbl_Tanimlar)
{
    setObjectName(u"TFrm_Tanimlar"_s);
    setWindowTitle(u"Ayarlar"_s);
    ui::keepWindowSize(this, u"TFrm_Tanimlar"_s, {900, 690});
    Application::guarded([&] {
        if (!m_ds->isActive())
            m_ds->open();
        // Closed and opened again so the currency box offers the current list even if the table
        // was already open.
        Frm_DataModule->Tbl_Doviz_Lkp->close();
        Frm_DataModule->Tbl_Doviz_Lkp->open();
    });
    m_binder = new ui::FieldBinder(m_ds, this);

    m_tabs = new QTabWidget(this);
    m_tabs->addTab(buildLogos(), u"Logo Sol-Sağ"_s);
    m_tabs->addTab(buildTexts(), u"Varsayılan Yazılar"_s);
    m_tabs->addTab(buildOther(), u"Diğer"_s);
    m_tabs->addTab(buildMail(), u"E-posta"_s);

    QHBoxLayout *buttons = ui::saveCancelRow(this, &TFrm_Tanimlar::kaydet, &TFrm_Tanimlar::vazgec);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(buildDefaults());
    layout->addWidget(m_tabs, 1);
    layout->addLayout(buttons);

    // KUR_SEC is not handled by the binder, so the box has to be reloaded by hand whenever the row
    // changes or the rows are read again.
    connect(m_ds, &Dataset::rowChanged, this, &TFrm_Tanimlar::loadKurSec);
    connect(m_ds, &Dataset::rowsReset, this, &TFrm_Tanimlar::loadKurSec);
    loadKurSec();
}

// The data module may already be gone when the window is destroyed, hence the check before its
// table is closed.
TFrm_Tanimlar::~TFrm_Tanimlar()
{
    // The settings row stays open for the whole run; the currency list is this window's.
    if (Frm_DataModule)
        Frm_DataModule->Tbl_Doviz_Lkp->close();
}

QWidget *TFrm_Tanimlar::buildDefaults()
{
    auto *group = new QGroupBox(u" Varsayılan Değerler "_s, this);
    auto *grid = new QGridLayout(group);
    auto *left = new QFormLayout;
    auto *right = new QFormLayout;

    m_gecerlilik = new QSpinBox(group);
    m_gecerlilik->setRange(0, 3650);
    m_gecerlilik->setSuffix(u" Gün"_s);
    left->addRow(u"Geçerlilik Süresi :"_s, m_gecerlilik);
    m_binder->bindSpin(m_gecerlilik, u"GECERLILIK_SURESI"_s);
    // How long the change history of quotations and orders is kept; 0 (or none): for ever.
    auto *gecmis = new QSpinBox(group);
    gecmis->setObjectName(u"GECMIS_SAKLAMA_AY"_s);
    gecmis->setRange(0, 1200);
    gecmis->setSuffix(u" Ay"_s);
    // Qt shows this text in place of the number while the box is at its minimum: 0 reads
    // "Süresiz", 1 reads "1 Ay".
    gecmis->setSpecialValueText(u"Süresiz"_s);
    gecmis->setToolTip(u"Tekliflerin ve siparişlerin değişiklik geçmişi bu kadar ay saklanır; daha eski "
                       "kayıtlar firmaya giriş yapılırken silinir. Süresiz: hiç silinmez."_s);
    left->addRow(u"Değişiklik Geçmişi :"_s, gecmis);
    m_binder->bindSpin(gecmis, u"GECMIS_SAKLAMA_AY"_s);
    // Five plain text fields built alike. Each edit box takes its field's name as object name, so
    // it can be found by it.
    for (const auto &[caption, field] : QList<QPair<QString, QString>>{{u"Ödeme Şekli :"_s, u"ODEME"_s},
                                                                     {u"Opsiyon Süresi :"_s, u"OPSIYON"_s},
                                                                     {u"Teslim Süresi :"_s, u"TESLIM_SURESI"_s},
                                                                     {u"Teslim Yeri :"_s, u"TESLIM_YERI"_s},
                                                                     {u"Teslim Şekli :"_s, u"TESLIM_SEKLI"_s}}) {
        auto *e = new QLineEdit(group);
        e->setObjectName(field);
        left->addRow(caption, e);
        m_binder->bindText(e, field);
    }

    m_paraBirimi = new QComboBox(group);
    right->addRow(u"Varsayılan Para Birimi :"_s, m_paraBirimi);
    m_binder->bindLookup(m_paraBirimi, u"PARA_BIRIMI"_s, Frm_DataModule->Tbl_Doviz_Lkp, u"KOD"_s, u"KOD"_s);
    m_kdv = new ui::NumberEdit(group);
    right->addRow(u"Varsayılan KDV Oranı :"_s, m_kdv);
    m_binder->bindNumber(m_kdv, u"KDV_ORANI"_s, &vatStyle());
    m_miktarOndalik = new QComboBox(group);
    right->addRow(u"Miktar Ondalık Hane :"_s, m_miktarOndalik);
    m_binder->bindCombo(m_miktarOndalik, u"MIKTAR_ONDALIK"_s, {u"0"_s, u"1"_s, u"2"_s, u"3"_s, u"4"_s});
    m_paraOndalik = new QComboBox(group);
    right->addRow(u"Fiyat Ondalık Hane :"_s, m_paraOndalik);
    m_binder->bindCombo(m_paraOndalik, u"PARA_ONDALIK"_s,
                        {u"0"_s, u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s});
    m_teklifNo = new QLineEdit(group);
    right->addRow(u"Teklif No : "_s, m_teklifNo);
    m_binder->bindText(m_teklifNo, u"TEKLIF_NO"_s);
    auto *prefix = new QCheckBox(u"(Teklif No) Ay Yıl Ekle"_s, group);
    right->addRow(QString(), prefix);
    m_binder->bindCheck(prefix, u"TEKLIFNO_TARIHAY"_s);
    // Order numbering exists but is not offered in this configuration.
    auto *siparisNo = new QLineEdit(group);
    auto *siparisPrefix = new QCheckBox(u"(Sipariş No) Ay Yıl Ekle"_s, group);
    m_binder->bindText(siparisNo, u"SIPARIS_NO"_s);
    m_binder->bindCheck(siparisPrefix, u"SIPARISNO_TARIHAY"_s);
    // These two are in no layout, so without hiding they would appear in the group's top left
    // corner over the other widgets. They stay bound to their fields all the same.
    siparisNo->hide();
    siparisPrefix->hide();

    m_kurSec = new QComboBox(group);
    // The position in this list decides the stored number: each item carries its index plus one,
    // so "Döviz Alış" is 1 and "Efektif Satış" is 4. Changing the order would change the meaning
    // of values already saved.
    const QStringList rates = {u"Döviz Alış"_s, u"Döviz Satış"_s, u"Efektif Alış"_s, u"Efektif Satış"_s};
    for (int i = 0; i < rates.size(); ++i)
        m_kurSec->addItem(rates[i], i + 1);
    right->addRow(u"Döviz Kuru Alı/Satış :"_s, m_kurSec);
    // activated comes only from the user's own choice, not from setCurrentIndex. The value written
    // is the item's number and not its index: the third entry, index 2, stores 3.
    connect(m_kurSec, &QComboBox::activated, this, [this](int index) {
        if (m_loadingKur || index < 0)
            return;
        Application::guarded([&] { m_ds->setValue(u"KUR_SEC"_s, m_kurSec->itemData(index).toInt()); });
    });

    grid->addLayout(left, 0, 0);
    grid->addLayout(right, 0, 1);
    return group;
}

// Shows the row's KUR_SEC in the box. A stored 3 is found at index 2. NULL becomes 0, which no
// item carries, so findData gives -1 and the box is left blank. A closed dataset or one without a
// current row is treated like NULL.
void TFrm_Tanimlar::loadKurSec()
{
    // Raised while the box is set from the row, so that the handler in buildDefaults doesn't write
    // the same value back as if the user had chosen it.
    m_loadingKur = true;
    const QVariant v = m_ds->isActive() && m_ds->currentRow() >= 0 ? m_ds->value(u"KUR_SEC"_s) : QVariant();
    // 0 or NULL shows no choice.
    m_kurSec->setCurrentIndex(m_kurSec->findData(v.isNull() ? 0 : v.toInt()));
    m_loadingKur = false;
}

QWidget *TFrm_Tanimlar::buildLogos()
{
    auto *page = new QWidget(this);
    auto *grid = new QGridLayout(page);
    m_sagLogo = new ui::PictureBox(page);
    m_solLogo = new ui::PictureBox(page);
    // The pictures are bound directly to the dataset, outside m_binder and m_texts.
    m_sagLogo->bindField(m_ds, u"SAG_LOGO"_s);
    m_solLogo->bindField(m_ds, u"SOL_LOGO"_s);
    // As they print: the left logo on the left.
    grid->addWidget(new QLabel(u"TEKLİF SOL LOGO"_s, page), 0, 0);
    grid->addWidget(new QLabel(u"TEKLİF SAĞ LOGO"_s, page), 0, 1);
    grid->addWidget(m_solLogo, 1, 0);
    grid->addWidget(m_sagLogo, 1, 1);
    grid->addWidget(new QLabel(u"Resim yükleme, değiştirme ve silmek için fare ile sağ veya çift tıklayınız."_s, page),
                    2, 0, 1, 2);
    return page;
}

QWidget *TFrm_Tanimlar::buildTexts()
{
    auto *page = new QWidget(this);
    auto *l = new QVBoxLayout(page);
    auto *strip = new QTabBar(page);
    strip->setObjectName(u"yaziSeridi"_s);
    m_texts = new ui::RichTextEditor(page);
    // One editor serves all five texts: the strip chooses which field it shows. Because it is not
    // part of m_binder, commitEditors has to commit it separately.
    m_texts->bindTabs(strip, m_ds,
                      {{u"Teklif Özel Şartlar ve Açıklamalar"_s, u"ALT_YAZI"_s},
                       {u"Üst Yazı"_s, u"UST_YAZI"_s},
                       {u"Üst Bilgi"_s, u"UST_BILGI"_s},
                       {u"Alt Bilgi"_s, u"ALT_BILGI"_s},
                       {u"Ön Yazı"_s, u"ON_YAZI"_s}});
    l->addWidget(strip);
    l->addWidget(m_texts, 1);
    return page;
}

QWidget *TFrm_Tanimlar::buildOther()
{
    auto *page = new QWidget(this);
    auto *l = new QVBoxLayout(page);
    auto *group = new QGroupBox(u" Ürün Özel Alan Tanımları "_s, page);
    auto *grid = new QGridLayout(group);
    // The fields are numbered from 1 and the grid rows from 0, so field 1 sits in row 0 and field
    // 6 in row 5; the hint below takes row 6. The number becomes part of the field names, as in
    // OZEL_ALAN_LABEL_3 and OZEL_ALAN_VISIBLE_3.
    for (int n = 1; n <= 6; ++n) {
        auto *label = new QLineEdit(group);
        auto *show = new QCheckBox(u"Göster"_s, group);
        grid->addWidget(new QLabel(u"Özel Alan Etiket %1: "_s.arg(n), group), n - 1, 0);
        grid->addWidget(label, n - 1, 1);
        grid->addWidget(show, n - 1, 2);
        m_binder->bindText(label, u"OZEL_ALAN_LABEL_%1"_s.arg(n));
        m_binder->bindCheck(show, u"OZEL_ALAN_VISIBLE_%1"_s.arg(n));
        m_labels << label;
        m_visible << show;
    }
    grid->addWidget(new QLabel(u"Alan adlarını ihtiyacınıza göre değiştirebilir, gösterebilir veya gizleyebilirsiniz."_s,
                               group),
                    6, 0, 1, 3);
    l->addWidget(group);
    l->addWidget(new QLabel(u"BANKA BİLGİLERİ"_s, page));
    m_bank = new QPlainTextEdit(page);
    m_binder->bindMemo(m_bank, u"BANKA_BILGILERI"_s);
    l->addWidget(m_bank, 1);
    return page;
}

// Builds the server settings on the left and the templates for quotations and orders on the right.
// Everything typed here is bound to the settings row except the password.
QWidget *TFrm_Tanimlar::buildMail()
{
    namespace ms = mailSettings;
    auto *page = new QWidget(this);
    page->setObjectName(u"E-posta"_s);
    auto *columns = new QHBoxLayout(page);

    auto *serverBox = new QGroupBox(u" Giden Posta Sunucusu (SMTP) "_s, page);
    auto *form = new QFormLayout(serverBox);
    // Makes one captioned edit box, named after its field and bound to it. It captures the local
    // form by reference, so it must not be kept beyond this function.
    const auto line = [&](const QString &caption, const QString &field, const QString &placeholder = {}) {
        auto *e = new QLineEdit(serverBox);
        e->setObjectName(field);
        e->setPlaceholderText(placeholder);
        form->addRow(caption, e);
        m_binder->bindText(e, field);
        return e;
    };
    line(u"Sunucu :"_s, ms::Server, u"smtp.ornek.com"_s);
    auto *security = new QComboBox(serverBox);
    security->setObjectName(ms::SecurityField);
    form->addRow(u"Güvenlik :"_s, security);
    // The first text of each pair is the value for the field, the second what the user reads. The
    // captions may be reworded freely; the values may not, as saved rows hold them.
    m_binder->bindChoice(security, ms::SecurityField,
                         {{u"STARTTLS"_s, u"STARTTLS (port 587)"_s},
                          {u"SSL"_s, u"SSL/TLS (port 465)"_s},
                          {u"YOK"_s, u"Yok (şifresiz, yalnız ofis içi sunucular)"_s}});
    auto *port = new QSpinBox(serverBox);
    port->setObjectName(ms::Port);
    port->setRange(1, 65535);
    form->addRow(u"Port :"_s, port);
    m_binder->bindSpin(port, ms::Port, true);
    line(u"Kullanıcı Adı :"_s, ms::User, u"genellikle e-posta adresiniz"_s);
    // Left unbound on purpose of the rule stated in the label below: the text must not reach the
    // settings row. denemeGonder and kaydet read it directly, and its modified flag tells them
    // whether the user typed anything.
    m_mailPassword = new QLineEdit(serverBox);
    m_mailPassword->setObjectName(u"EPOSTA_SIFRE"_s);
    m_mailPassword->setEchoMode(QLineEdit::Password);
    m_mailPassword->setPlaceholderText(u"saklanmadı"_s);
    form->addRow(u"Şifre :"_s, m_mailPassword);
    line(u"Gönderen Adı :"_s, ms::SenderName, u"Firma Satış Bölümü"_s);
    line(u"Gönderen Adresi :"_s, ms::Sender, u"satis@ornek.com"_s);
    auto *bcc = new QCheckBox(u"Gönderilen her e-postanın bir kopyası gönderene (Bcc)"_s, serverBox);
    form->addRow(QString(), bcc);
    m_binder->bindCheck(bcc, ms::CopyToSender);
    m_mailTrust = new QCheckBox(u"Kendinden imzalı sunucu sertifikasına güven"_s, serverBox);
    m_mailTrust->setObjectName(ms::TrustSelfSigned);
    form->addRow(QString(), m_mailTrust);
    m_binder->bindCheck(m_mailTrust, ms::TrustSelfSigned);
    // Runs for the user's clicks only; setChecked doesn't emit clicked, so taking the tick back
    // below doesn't start the question again. Unticking asks nothing. Whatever the answer, the
    // pinned key is emptied, so the next trial has to show the certificate again.
    connect(m_mailTrust, &QCheckBox::clicked, this, [this](bool on) {
        if (on && !ui::Dialogs::instance().question(
                      this, u"Dikkat"_s,
                      u"Sunucunun sertifikası hiçbir kuruluşça doğrulanmayacak; \"Deneme Gönder\" sertifikanın parmak "
                      "izini gösterecek ve yalnız onayladığınız sertifika kabul edilecek. Bunu yalnız ofis içindeki, "
                      "sertifikasını bildiğiniz bir sunucu için seçiniz. Devam etmek istiyor musunuz?"_s,
                      ui::Icon::Warning)) {
            m_mailTrust->setChecked(false);
            Application::guarded([&] { m_ds->setValue(mailSettings::TrustSelfSigned, u"False"_s); });
        }
        // Ticked again or unticked: a certificate trusted before is forgotten.
        Application::guarded([&] { m_ds->setValue(mailSettings::PinnedKey, QVariant()); });
    });
    auto *test = new QPushButton(u"Deneme Gönder"_s, serverBox);
    test->setObjectName(u"Deneme Gönder"_s);
    // Buttons in a dialog are auto-default in Qt, so Enter in an edit box could otherwise press
    // this one and send a mail.
    test->setAutoDefault(false);
    connect(test, &QPushButton::clicked, this, &TFrm_Tanimlar::denemeGonder);
    form->addRow(QString(), test);
    auto *where = new QLabel(u"Şifre veri tabanına yazılmaz; bu bilgisayarda, kullanıcının anahtar deposunda saklanır."_s,
                             serverBox);
    where->setWordWrap(true);
    form->addRow(where);
    columns->addWidget(serverBox, 4);

    auto *templates = new QGroupBox(u" E-posta Şablonları "_s, page);
    auto *tl = new QVBoxLayout(templates);
    auto *kinds = new QTabWidget(templates);
    // The numbers 1 and 2 are the document kinds mailSettings knows: they select the subject and
    // body fields and the default texts. The defaults are shown as placeholders, visible while a
    // template is empty.
    for (const auto &[kind, caption] : QList<QPair<int, QString>>{{1, u"Teklif"_s}, {2, u"Sipariş"_s}}) {
        auto *w = new QWidget(kinds);
        auto *f = new QFormLayout(w);
        auto *subject = new QLineEdit(w);
        subject->setObjectName(ms::subjectField(kind));
        subject->setPlaceholderText(ms::defaultSubject(kind));
        m_binder->bindText(subject, ms::subjectField(kind));
        auto *body = new QPlainTextEdit(w);
        body->setObjectName(ms::bodyField(kind));
        body->setPlaceholderText(ms::defaultBody(kind));
        m_binder->bindMemo(body, ms::bodyField(kind));
        f->addRow(u"Konu :"_s, subject);
        f->addRow(u"Metin :"_s, body);
        kinds->addTab(w, caption);
    }
    tl->addWidget(kinds, 1);
    auto *fields = new QLabel(u"Alanlar: [EVRAK_NO] [UNVANI] [ILGILI] [TARIH] [GENEL_TOPLAM] [PARA_BIRIMI] [KULLANICI]. "
                              "Boş bırakılan şablonun yerine soluk yazılan kullanılır."_s,
                              templates);
    fields->setWordWrap(true);
    tl->addWidget(fields);
    columns->addWidget(templates, 5);
    return page;
}

// Tries the mail settings as they stand in the form, saved or not, by sending a message to the
// sender's own address. It stops with a message at the first gap, at a certificate that can't be
// read, or at a failed sending; declining the certificate ends it quietly.
void TFrm_Tanimlar::denemeGonder()
{
    // The checks and the account below read the dataset, so what is still in the widgets has to be
    // moved there first.
    commitEditors();
    if (const QString gap = mailSettings::missing(m_ds); !gap.isEmpty()) {
        ui::Dialogs::instance().message(this, u"Uyarı"_s, gap, ui::Icon::Warning);
        return;
    }
    // A password just typed can be tried before it is saved. If the box was not touched, an empty
    // string is passed on.
    const QString password = m_mailPassword->isModified() ? m_mailPassword->text() : QString();
    mail::Account account = mailSettings::account(m_ds, password);
    // The certificate is asked about only when self-signed ones are allowed, the connection is
    // encrypted and no key is pinned yet. With a key already in the row the trial goes straight to
    // sending; with Security::None there is no certificate to read.
    if (account.trustSelfSigned && account.security != mail::Security::None && account.pinnedKey.isEmpty()) {
        // The certificate the user is asked about, read before any password goes out.
        mail::Result probed;
        const QString key = mail::probeCertificate(account, &probed);
        // An empty key means the certificate could not be read; the reason is in probed.
        if (key.isEmpty()) {
            mailSettings::showFailure(this, probed);
            return;
        }
        if (!ui::Dialogs::instance().question(
                this, u"Dikkat"_s,
                u"E-posta sunucusunun sertifikası kendinden imzalı. Parmak izi:\n%1\nSunucunun yöneticisinin "
                "bildirdiği parmak iziyle aynıysa bu sertifikaya güvenilsin mi?"_s.arg(key),
                ui::Icon::Warning))
            return;
        // Refusing the fingerprint has already returned above, so an unconfirmed key is not put
        // into the row. If setting the field fails, no mail goes out.
        if (!Application::guarded([&] { m_ds->setValue(mailSettings::PinnedKey, key); }))
            return;
        // The account was filled before the key was known, so the key has to be put into it as
        // well as into the row.
        account.pinnedKey = key;
    }
    mail::Message m;
    m.to = {account.senderAddress};
    m.subject = u"Kavrin Velvora deneme e-postası"_s;
    m.body = u"Bu ileti, e-posta ayarlarını denemek için Kavrin Velvora tarafından gönderildi.\n"
             "Sunucu: %1:%2 (%3)"_s.arg(account.host)
                 .arg(account.port)
                 .arg(mailSettings::securityText(account.security));
    const mail::Result r = mailSettings::sendWithProgress(this, account, m);
    if (!r.ok()) {
        mailSettings::showFailure(this, r);
        return;
    }
    ui::Dialogs::instance().message(
        this, u"Bilgi"_s,
        u"Deneme e-postası %1 adresine gönderildi.\n%2"_s.arg(account.senderAddress, r.details), ui::Icon::Information);
}

// Runs at each showing: back to the first tab, the settings row open, and the password box empty.
void TFrm_Tanimlar::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_tabs->setCurrentIndex(0);
    Application::guarded([&] {
        if (!m_ds->isActive())
            m_ds->open();
    });
    // The stored password is not shown, only that there is one.
    m_mailPassword->clear();
    // The box must count as untouched here, because kaydet stores its text whenever the flag is
    // set, and would then store an empty password.
    m_mailPassword->setModified(false);
    m_mailPassword->setPlaceholderText(mailSettings::storedPassword().isEmpty() ? u"saklanmadı"_s
                                                                                : u"saklı (değiştirmek için yazınız)"_s);
}

// Both parts are needed: m_binder covers the single fields and memos, m_texts the formatted text
// being edited.
void TFrm_Tanimlar::commitEditors()
{
    m_binder->commit();
    m_texts->commit();
}

// Saves the row first and the mail password after it, and closes the window. If the row can't be
// saved, the function returns false, the window stays open and the password is not stored.
bool TFrm_Tanimlar::kaydet()
{
    const bool ok = Application::guarded([&] {
        commitEditors();
        m_ds->saveAndReread();
    });
    if (!ok)
        return false;
    // An untouched box leaves the stored password alone. A failure here only warns and the window
    // still closes, since the settings themselves are already saved.
    if (m_mailPassword->isModified() && !mailSettings::storePassword(m_mailPassword->text()))
        ui::Dialogs::instance().message(this, u"Uyarı"_s,
                                        u"E-posta şifresi saklanamadı; göndermeden önce yeniden giriniz."_s,
                                        ui::Icon::Warning);
    m_mailPassword->setModified(false);
    accept();
    return true;
}

// Throws away the changes made to the row and reads it again, needed because the dataset stays
// open for the rest of the program after this window closes. A password typed but not saved is not
// stored.
void TFrm_Tanimlar::vazgec()
{
    Application::guarded([&] {
        m_ds->discardAndReread();
    });
    reject();
}

} // namespace kv
