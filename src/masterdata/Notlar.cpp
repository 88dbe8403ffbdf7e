/*
 * Shows the notes field of one customer row in a memo that starts read-only, and lets the user
 * unlock, edit and save it. The static mode is read once, in the constructor, to pick the dataset,
 * so it has to be set before the dialog is created. notlariGuncelle and kaydet switch the buttons
 * between viewing and editing, while reject cancels a pending edit on the dataset before closing.
 */
#include "masterdata/Notlar.h"

#include "data/datamodul.h"
#include "fb/Transaction.h"
#include "runtime/Application.h"
#include "ui/FieldBinder.h"
#include "ui/WindowSize.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

int TFrm_Notlar::mode = TFrm_Notlar::FocusedCustomer;

TFrm_Notlar::TFrm_Notlar(QWidget *parent)
    : QDialog(parent),
      m_ds(mode == DocumentCustomer ? Frm_DataModule->Tbl_Cari_Notlar : Frm_DataModule->Tbl_Cari_Liste),
      m_binder(new ui::FieldBinder(m_ds, this)), m_memo(new QPlainTextEdit(this))
{
    setObjectName(u"TFrm_Notlar"_s);
    setModal(true);
    ui::keepWindowSize(this, u"TFrm_Notlar"_s, {520, 420});
    setWindowTitle(u"Notlar: "_s + m_ds->value(u"UNVANI"_s).toString() + u" ait notlar."_s);

    auto *title = new QLabel(u"Notlar Bölümü :"_s, this);
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    auto *band = new QVBoxLayout;
    band->addWidget(title);
    band->addWidget(new QLabel(u"Müşteriye ait notların incelendiği bölümdür."_s, this));

    m_memo->setObjectName(u"NOTLAR"_s);
    m_binder->bindMemo(m_memo, u"NOTLAR"_s);
    m_binder->setReadOnly(true);

    m_tamam = new QPushButton(u"&Tamam"_s, this);
    m_guncelle = new QPushButton(u"Notları Güncelle"_s, this);
    m_kaydet = new QPushButton(u"Kaydet"_s, this);
    m_kaydet->setEnabled(false);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_guncelle);
    buttons->addWidget(m_kaydet);
    buttons->addStretch();
    buttons->addWidget(m_tamam);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(band);
    layout->addWidget(m_memo, 1);
    layout->addLayout(buttons);

    connect(m_tamam, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_guncelle, &QPushButton::clicked, this, &TFrm_Notlar::notlariGuncelle);
    connect(m_kaydet, &QPushButton::clicked, this, &TFrm_Notlar::kaydet);
}

TFrm_Notlar::~TFrm_Notlar() = default;

void TFrm_Notlar::notlariGuncelle()
{
    m_binder->setReadOnly(false);
    m_memo->setFocus();
    m_kaydet->setEnabled(true);
    m_guncelle->setEnabled(false);
    // With "Tamam" off, accept cannot be reached during an edit: the ways out are a successful
    // kaydet or reject, which cancels.
    m_tamam->setEnabled(false);
}

// The binder commits before isEditing is tested, so that memo text still held by the editor is
// part of the post. When nothing was changed there is no post, and the commit and re-read still
// run.
void TFrm_Notlar::kaydet()
{
    m_binder->commit();
    const bool ok = Application::guarded([&] {
        if (m_ds->isEditing())
            m_ds->post();
        m_ds->transaction()->commitRetaining();
        m_ds->refreshRow(); // NOT_GOSTER follows the notes
    });
    // After a failure the memo stays editable and "Kaydet" enabled, so the user can try again or
    // leave through reject.
    if (!ok)
        return;
    m_binder->setReadOnly(true);
    m_kaydet->setEnabled(false);
    m_guncelle->setEnabled(true);
    m_tamam->setEnabled(true);
}

void TFrm_Notlar::reject()
{
    // The result is ignored on purpose of closing: the dialog goes away even if the cancel fails.
    Application::guarded([&] {
        if (m_ds->isEditing())
            m_ds->cancel();
    });
    QDialog::reject();
}

} // namespace kv
