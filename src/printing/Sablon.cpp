#include "printing/Sablon.h"

#include "data/datamodul.h"
#include "printing/Sablon_Kayit.h"
#include "printing/Yazdir.h"
#include "runtime/Application.h"
#include "ui/Confirm.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/WindowSize.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

int s_kind = 0;
const QString kLayout = u"Yazdir"_s;

Dataset *sablon() { return Frm_DataModule->Tbl_Sablon; }

bool anyRow() { return ui::DataGrid::selectShownRow(sablon()); }

} // namespace

int TFrm_Sablon::belgeTuru() { return s_kind; }

TFrm_Sablon::TFrm_Sablon(int kind, EditorMode mode, QWidget *parent) : QDialog(parent), m_kind(kind), m_mode(mode)
{
    s_kind = kind;
    setObjectName(u"TFrm_Sablon"_s);
    setWindowTitle(u"Yazdır"_s);
    ui::keepWindowSize(this, u"TFrm_Sablon"_s, {520, 380});

    Application::guarded([&] {
        Dataset *ds = sablon();
        ds->close();
        ds->setSelectSql(u"select * from sablon where ISLEM_YERI=:p1 ORDER BY ID"_s);
        ds->setParam(u"p1"_s, kind);
        ds->open();
    });

    m_grid = new ui::DataGrid(this);
    m_grid->setObjectName(kLayout);
    m_grid->setDataset(sablon());
    ui::GridColumn name;
    name.field = u"ACIKLAMA"_s;
    name.caption = u"Şablon Adı"_s;
    name.width = 280;
    name.footer = ui::GridFooter::Count;
    name.footerFormat = u",0"_s;
    ui::GridColumn order;
    order.field = u"SORGU_GRUP"_s;
    order.caption = u"Sorgu Grup"_s;
    order.width = 120;
    order.alignment = Qt::AlignLeft | Qt::AlignVCenter;
    order.format = [](const QVariant &v) { return yazdir::sorguGrupTexts().value(v.toInt()); };
    m_grid->setColumns({name, order});
    m_path = new QLabel(this);
    m_path->setObjectName(u"DOSYA_YOLU"_s);
    m_path->setTextInteractionFlags(Qt::TextSelectableByMouse);
    connect(sablon(), &Dataset::currentRowChanged, this, &TFrm_Sablon::updatePath);
    connect(sablon(), &Dataset::rowsReset, this, &TFrm_Sablon::updatePath);

    const auto button = [this](const QString &caption, void (TFrm_Sablon::*slot)(), QBoxLayout *row) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(caption);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        row->addWidget(b);
        return b;
    };
    auto *top = new QHBoxLayout;
    button(u"Şablon Ekle"_s, &TFrm_Sablon::sablonEkle, top);
    button(u"Düzenle"_s, &TFrm_Sablon::duzenle, top);
    button(u"Kopyala"_s, &TFrm_Sablon::kopyala, top);
    button(u"Şablon Sil"_s, &TFrm_Sablon::sablonSil, top);
    top->addStretch();
    auto *bottom = new QHBoxLayout;
    m_printCommands << button(u"Yazdır"_s, &TFrm_Sablon::yazdir, bottom)
                    << button(u"Çıktı Tasarla"_s, &TFrm_Sablon::ciktiTasarla, bottom);
    m_choose = button(u"Seç"_s, &TFrm_Sablon::sec, bottom);
    m_choose->hide();
    bottom->addStretch();
    auto *close = new QPushButton(u"Kapat"_s, this);
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    bottom->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_path);
    layout->addLayout(bottom);

    auto *print = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_P), this);
    connect(print, &QShortcut::activated, this, [this] {
        if (!m_choosing)
            yazdir();
    });
    connect(m_grid, &ui::DataGrid::rowActivated, this, [this] {
        if (m_choosing)
            sec();
    });
    m_grid->restoreLayoutFromSettings(kLayout);
    updatePath();
}

TFrm_Sablon::~TFrm_Sablon() { s_kind = 0; }

void TFrm_Sablon::done(int r)
{
    m_grid->clearFilter();
    m_grid->storeLayoutToSettings(kLayout);
    Application::guarded([] {
        if (sablon()->isEditing())
            sablon()->cancel();
        sablon()->close();
    });
    s_kind = 0;
    QDialog::done(r);
}

QString TFrm_Sablon::currentPath() const
{
    return anyRow() ? sablon()->value(u"DOSYA_YOLU"_s).toString() : QString();
}

void TFrm_Sablon::updatePath() { m_path->setText(currentPath()); }

void TFrm_Sablon::openRecord()
{
    TFrm_Sablon_Kayit record(this);
    ui::ModalOpener::exec(&record);
    updatePath();
}

void TFrm_Sablon::sablonEkle()
{
    const bool ok = Application::guarded([&] {
        Dataset *ds = sablon();
        ds->last();
        ds->append();
        ds->setValue(u"ISLEM_YERI"_s, m_kind);
        ds->setValue(u"SORGU_GRUP"_s, 0);
        ds->post(); // stored at once, inside the templates' own transaction
        ds->edit();
    });
    if (ok)
        openRecord();
}

void TFrm_Sablon::duzenle()
{
    if (!anyRow())
        return;
    if (Application::guarded([] { sablon()->edit(); }))
        openRecord();
}

void TFrm_Sablon::kopyala()
{
    if (!anyRow())
        return;
    const bool ok = Application::guarded([&] {
        Dataset *ds = sablon();
        const QVariant name = ds->value(u"ACIKLAMA"_s);
        const QVariant path = ds->value(u"DOSYA_YOLU"_s);
        const QVariant kind = ds->value(u"ISLEM_YERI"_s);
        const QVariant order = ds->value(u"SORGU_GRUP"_s);
        ds->last();
        ds->append(); // held unstored until "Kaydet"
        ds->setValue(u"ACIKLAMA"_s, name);
        ds->setValue(u"DOSYA_YOLU"_s, path);
        ds->setValue(u"ISLEM_YERI"_s, kind);
        ds->setValue(u"SORGU_GRUP"_s, order);
    });
    if (ok)
        openRecord();
}

void TFrm_Sablon::sablonSil()
{
    if (!anyRow()) {
        ui::Dialogs::instance().message(this, u"Uyarı"_s, u"Silinecek kayıt bulunamadı !"_s, ui::Icon::Warning);
        return;
    }
    if (!ui::confirmDelete(this))
        return;
    // The layout file itself stays where it is.
    Application::guarded([] {
        sablon()->remove();
        sablon()->saveAndReread();
    });
    updatePath();
}

bool TFrm_Sablon::prepare()
{
    const int order = anyRow() ? sablon()->value(u"SORGU_GRUP"_s).toInt() : 0;
    return Application::guarded([&] {
        if (m_kind == yazdir::Teklif || m_kind == yazdir::Siparis)
            yazdir::prepareDocument(static_cast<yazdir::Belge>(m_kind), order, m_mode == ViewDocument);
    });
}

void TFrm_Sablon::yazdir()
{
    if ((m_kind == yazdir::Teklif || m_kind == yazdir::Siparis) && m_mode == NewDocument &&
        !Application::guarded([this] { yazdir::numberCheck(static_cast<yazdir::Belge>(m_kind)); }))
        return;
    if (prepare())
        yazdir::preview(this, currentPath());
}

void TFrm_Sablon::setChoosing(bool on)
{
    m_choosing = on;
    for (QWidget *w : std::as_const(m_printCommands))
        w->setVisible(!on);
    m_choose->setVisible(on);
    setWindowTitle(on ? u"Çıktı Şablonu Seçiniz"_s : u"Yazdır"_s);
}

void TFrm_Sablon::sec()
{
    if (!anyRow()) {
        ui::Dialogs::instance().message(this, u"Uyarı"_s, u"Kayıt bulunumadı !"_s, ui::Icon::Warning);
        return;
    }
    m_chosenPath = currentPath();
    m_chosenOrder = sablon()->value(u"SORGU_GRUP"_s).toInt();
    accept();
}

void TFrm_Sablon::ciktiTasarla()
{
    if (prepare())
        yazdir::design(this, currentPath());
}

} // namespace kv
