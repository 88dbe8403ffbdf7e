/*
 * Hosts five list windows on the tabs of one dialog and remembers whether the user wants it at
 * start-up. The constructor makes only empty pages; showing the dialog loads the check box from
 * the ini file and then asks the registered page makers for the lists. Finishing the dialog writes
 * the check box back and closes the lists in their own order. The page titles tie it together,
 * serving as tab text, registration key and lookup key.
 */
#include "app/UyariAcilis.h"

#include "data/ProgramFolder.h"
#include "ini/IniFile.h"
#include "runtime/WindowOpeners.h"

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

// The hosted lists, in the order of their pages; they are made by the follow-up windows'
// library, registered by the program under these titles.
const QStringList kPages = {u"Geçerlilik Süresi Gelen Teklifler"_s, u"Hatırlatma Zamanı Gelen Teklifler"_s,
                            u"Görev Listesi"_s, u"Randevu Listesi"_s, u"Görüşme Listesi"_s};
// The order in which they are closed.
const QStringList kClosing = {u"Görev Listesi"_s, u"Randevu Listesi"_s, u"Hatırlatma Zamanı Gelen Teklifler"_s,
                              u"Geçerlilik Süresi Gelen Teklifler"_s, u"Görüşme Listesi"_s};
} // namespace

QString TFrm_Uyari::startupSetting()
{
    // A new installation has no value yet: the window shows until the user says otherwise.
    const QString v = uyariIni().readString(u"UYARI"_s, u"DURUM"_s);
    // Any other text is passed on unchanged, so callers must expect more than the two known
    // values.
    return v.isEmpty() ? u"True"_s : v;
}

bool TFrm_Uyari::writeStartupSetting(bool on)
{
    return uyariIni().writeString(u"UYARI"_s, u"DURUM"_s, on ? u"True"_s : u"False"_s);
}

TFrm_Uyari::TFrm_Uyari(QWidget *parent) : QDialog(parent)
{
    setObjectName(u"TFrm_Uyari"_s);
    setWindowTitle(u"Uyarılar"_s);
    m_tabs = new QTabWidget(this);
    for (const QString &title : kPages) {
        auto *page = new QWidget(m_tabs);
        page->setObjectName(title);
        auto *l = new QVBoxLayout(page);
        l->setContentsMargins(0, 0, 0, 0);
        m_tabs->addTab(page, title);
        // One null slot per page keeps m_hosted, kPages and the tabs on the same index;
        // createHostedWindows() indexes all three by it without a check.
        m_hosted << nullptr;
    }
    m_check = new QCheckBox(u"Açılışta uyarıları göster"_s, this);
    auto *close = new QPushButton(u"&Kapat"_s, this);
    // accept() ends in done(), as does reject() on Escape, so the saving and closing there cover
    // both ways out.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_check);
    bottom->addStretch();
    bottom->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addLayout(bottom);
    setFixedSize(1200, 660);
}

// An unknown title gives index -1, for which value() returns null.
QWidget *TFrm_Uyari::hosted(const QString &title) const { return m_hosted.value(kPages.indexOf(title)); }

void TFrm_Uyari::createHostedWindows()
{
    for (int i = 0; i < kPages.size(); ++i) {
        // Runs on every show, so a page whose maker gave nothing last time is tried again.
        if (m_hosted[i])
            continue; // an existing window is not made again
        QWidget *page = m_tabs->widget(i);
        const WindowOpeners::PageMaker make = WindowOpeners::page(kPages[i]);
        QWidget *w = make ? make(page) : nullptr;
        if (!w) {
            // The note is added once, however often the attempt fails.
            if (!page->findChild<QLabel *>()) {
                auto *note = new QLabel(u"Bu liste açılamadı."_s, page);
                note->setAlignment(Qt::AlignCenter);
                page->layout()->addWidget(note);
            }
            continue;
        }
        page->layout()->addWidget(w);
        w->show();
        m_hosted[i] = w;
    }
}

void TFrm_Uyari::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centres on the parent: with its centre at (960, 540) and this 1200 x 660 window's own at
    // (599, 329), the corner goes to (361, 211).
    if (parentWidget())
        move(parentWidget()->geometry().center() - rect().center());
    const QString durum = startupSetting();
    // The comparison is exact; any other text leaves the box as it stands.
    if (durum == u"True"_s)
        m_check->setChecked(true);
    else if (durum == u"False"_s)
        m_check->setChecked(false);
    createHostedWindows();
}

void TFrm_Uyari::done(int result)
{
    writeStartupSetting(m_check->isChecked());
    // Titles here must match kPages letter for letter, or hosted() returns null and that list is
    // skipped.
    for (const QString &title : kClosing)
        if (QWidget *w = hosted(title))
            w->close();
    QDialog::done(result);
}

} // namespace kv
