#include "app/UyariAcilis.h"

#include "data/ProgramFolder.h"
#include "ini/IniFile.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

namespace {
IniFile uyariIni() { return IniFile(ProgramFolder::settingsFile(u"uyari.ini"_s)); }
} // namespace

QString TFrm_Uyari::startupSetting() { return uyariIni().readString(u"UYARI"_s, u"DURUM"_s); }

bool TFrm_Uyari::writeStartupSetting(bool on)
{
    return uyariIni().writeString(u"UYARI"_s, u"DURUM"_s, on ? u"True"_s : u"False"_s);
}

TFrm_Uyari::TFrm_Uyari(QWidget *parent) : QDialog(parent)
{
    setObjectName(u"TFrm_Uyari"_s);
    setWindowTitle(u"Uyarılar"_s);
    m_tabs = new QTabWidget(this);
    // The hosted lists, in their order; each list fills its page when its own window lands.
    for (const QString &title : {u"Geçerlilik Süresi Gelen Teklifler"_s, u"Hatırlatma Zamanı Gelen Teklifler"_s,
                                 u"Görev Listesi"_s, u"Randevu Listesi"_s, u"Görüşme Listesi"_s}) {
        auto *page = new QWidget(m_tabs);
        page->setObjectName(title);
        auto *l = new QVBoxLayout(page);
        auto *note = new QLabel(u"Bu liste henüz yok."_s, page);
        note->setAlignment(Qt::AlignCenter);
        l->addWidget(note);
        m_tabs->addTab(page, title);
    }
    m_check = new QCheckBox(u"Açılışta uyarıları  göster "_s, this);
    auto *close = new QPushButton(u"&Kapat"_s, this);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_check);
    bottom->addStretch();
    bottom->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addLayout(bottom);
    setFixedSize(900, 560);
}

void TFrm_Uyari::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (parentWidget())
        move(parentWidget()->geometry().center() - rect().center());
    const QString durum = startupSetting();
    if (durum == u"True"_s)
        m_check->setChecked(true);
    else if (durum == u"False"_s)
        m_check->setChecked(false);
}

void TFrm_Uyari::done(int result)
{
    writeStartupSetting(m_check->isChecked());
    QDialog::done(result);
}

} // namespace kv
