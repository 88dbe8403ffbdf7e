#include "app/Tanimlar.h"

#include "data/DisplayStyles.h"
#include "data/ProgramFolder.h"
#include "data/datamodul.h"
#include "fb/Error.h"
#include "runtime/Application.h"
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

TFrm_Tanimlar::TFrm_Tanimlar(QWidget *parent) : QDialog(parent), m_ds(Frm_DataModule->Tbl_Tanimlar)
{
    setObjectName(u"TFrm_Tanimlar"_s);
    setWindowTitle(u"Ayarlar"_s);
    ui::keepWindowSize(this, u"TFrm_Tanimlar"_s, {900, 690});
    Application::guarded([&] {
        if (!m_ds->isActive())
            m_ds->open();
        Frm_DataModule->Tbl_Doviz_Lkp->close();
        Frm_DataModule->Tbl_Doviz_Lkp->open();
    });
    m_binder = new ui::FieldBinder(m_ds, this);

    m_tabs = new QTabWidget(this);
    m_tabs->addTab(buildLogos(), u"Logo Sol-Sağ"_s);
    m_tabs->addTab(buildTexts(), u"Varsayılan Yazılar"_s);
    m_tabs->addTab(buildOther(), u"Diğer"_s);

    auto *save = new QPushButton(u"Kaydet"_s, this);
    auto *cancel = new QPushButton(u"Vazgeç"_s, this);
    connect(save, &QPushButton::clicked, this, &TFrm_Tanimlar::kaydet);
    connect(cancel, &QPushButton::clicked, this, &TFrm_Tanimlar::vazgec);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(buildDefaults());
    layout->addWidget(m_tabs, 1);
    layout->addLayout(buttons);

    connect(m_ds, &Dataset::rowChanged, this, &TFrm_Tanimlar::loadKurSec);
    connect(m_ds, &Dataset::rowsReset, this, &TFrm_Tanimlar::loadKurSec);
    loadKurSec();
}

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
    siparisNo->hide();
    siparisPrefix->hide();

    m_kurSec = new QComboBox(group);
    const QStringList rates = {u"Döviz Alış"_s, u"Döviz Satış"_s, u"Efektif Alış"_s, u"Efektif Satış"_s};
    for (int i = 0; i < rates.size(); ++i)
        m_kurSec->addItem(rates[i], i + 1);
    right->addRow(u"Döviz Kuru Alı/Satış :"_s, m_kurSec);
    connect(m_kurSec, &QComboBox::activated, this, [this](int index) {
        if (m_loadingKur || index < 0)
            return;
        Application::guarded([&] { m_ds->setValue(u"KUR_SEC"_s, m_kurSec->itemData(index).toInt()); });
    });

    grid->addLayout(left, 0, 0);
    grid->addLayout(right, 0, 1);
    return group;
}

void TFrm_Tanimlar::loadKurSec()
{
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

void TFrm_Tanimlar::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_tabs->setCurrentIndex(0);
    Application::guarded([&] {
        if (!m_ds->isActive())
            m_ds->open();
    });
}

void TFrm_Tanimlar::commitEditors()
{
    m_binder->commit();
    m_texts->commit();
}

bool TFrm_Tanimlar::kaydet()
{
    const bool ok = Application::guarded([&] {
        commitEditors();
        m_ds->saveAndReread();
    });
    if (ok)
        accept();
    return ok;
}

void TFrm_Tanimlar::vazgec()
{
    Application::guarded([&] {
        m_ds->discardAndReread();
    });
    reject();
}

} // namespace kv
