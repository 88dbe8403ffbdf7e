#include "printing/Sablon_Kayit.h"

#include "data/datamodul.h"
#include "printing/Yazdir.h"
#include "runtime/Application.h"
#include "ui/Dialogs.h"
#include "ui/FieldBinder.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

namespace {
Dataset *sablon() { return Frm_DataModule->Tbl_Sablon; }
} // namespace

TFrm_Sablon_Kayit::TFrm_Sablon_Kayit(QWidget *parent) : QDialog(parent)
{
    setObjectName(u"TFrm_Sablon_Kayit"_s);
    setWindowTitle(u"Şablon Kayıt"_s);
    // No close box: "Kaydet" or "Vazgeç" end it.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    m_binder = new ui::FieldBinder(sablon(), this);

    m_name = new QLineEdit(this);
    m_name->setObjectName(u"ACIKLAMA"_s);
    m_binder->bindText(m_name, u"ACIKLAMA"_s);
    m_path = new QLineEdit(this);
    m_path->setObjectName(u"DOSYA_YOLU"_s);
    m_path->setMinimumWidth(320);
    m_binder->bindText(m_path, u"DOSYA_YOLU"_s);
    auto *browse = new QToolButton(this);
    browse->setText(u"…"_s);
    browse->setToolTip(u"Dosya seç"_s);
    connect(browse, &QToolButton::clicked, this, &TFrm_Sablon_Kayit::gozat);
    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(m_path, 1);
    pathRow->addWidget(browse);

    // The order is stored as its number 0..4.
    m_order = new QComboBox(this);
    m_order->setObjectName(u"SORGU_GRUP"_s);
    m_order->addItems(yazdir::sorguGrupTexts());
    const QVariant current = sablon()->currentRow() >= 0 ? sablon()->value(u"SORGU_GRUP"_s) : QVariant();
    m_order->setCurrentIndex(current.isNull() ? 0 : current.toInt());
    connect(m_order, &QComboBox::activated, this, [this](int index) {
        Application::guarded([&] { sablon()->setValue(u"SORGU_GRUP"_s, index); });
    });

    auto *form = new QFormLayout;
    form->addRow(u"Şablon Adı :"_s, m_name);
    form->addRow(u"Dosya Yolu :"_s, pathRow);
    form->addRow(u"Sorgu Grup :"_s, m_order);

    auto *save = new QPushButton(u"Kaydet"_s, this);
    auto *cancel = new QPushButton(u"Vazgeç"_s, this);
    save->setAutoDefault(false);
    cancel->setAutoDefault(false);
    connect(save, &QPushButton::clicked, this, &TFrm_Sablon_Kayit::kaydet);
    connect(cancel, &QPushButton::clicked, this, &TFrm_Sablon_Kayit::vazgec);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    for (QWidget *w : {static_cast<QWidget *>(m_name), static_cast<QWidget *>(m_path),
                       static_cast<QWidget *>(m_order)})
        w->installEventFilter(this);
}

bool TFrm_Sablon_Kayit::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFrm_Sablon_Kayit::gozat()
{
    const QString chosen = ui::Dialogs::instance().openFileName(this, u"Eklemek istediğiniz dosyayı seçiniz: "_s,
                                                                 m_path->text(),
                                                                 u"Rapor şablonları (*.fr3);;Tüm dosyalar (*)"_s);
    // A cancelled dialog keeps the path typed so far.
    if (chosen.isEmpty())
        return;
    Application::guarded([&] { sablon()->setValue(u"DOSYA_YOLU"_s, chosen); });
    m_binder->refresh();
}

void TFrm_Sablon_Kayit::kaydet()
{
    m_binder->commit();
    const auto empty = [](const QString &field) {
        const QVariant v = sablon()->currentRow() >= 0 ? sablon()->value(field) : QVariant();
        return v.toString().trimmed().isEmpty();
    };
    if (empty(u"ACIKLAMA"_s)) {
        ui::Dialogs::instance().message(this, u"Bilgi"_s, u"Şablon adı girişi boş bırakılamaz !"_s,
                                        ui::Icon::Information);
        m_name->setFocus();
        return;
    }
    if (empty(u"DOSYA_YOLU"_s)) {
        ui::Dialogs::instance().message(this, u"Bilgi"_s, u"Dosya yolu boş bırakılamaz !"_s, ui::Icon::Information);
        m_path->setFocus();
        return;
    }
    const bool ok = Application::guarded([&] {
        sablon()->saveAndReread();
    });
    if (ok)
        accept();
}

void TFrm_Sablon_Kayit::vazgec()
{
    Application::guarded([&] {
        // Also takes away a row that "Şablon Ekle" stored a moment ago.
        sablon()->discardAndReread();
    });
    QDialog::reject();
}

void TFrm_Sablon_Kayit::reject()
{
    vazgec();
}

} // namespace kv
