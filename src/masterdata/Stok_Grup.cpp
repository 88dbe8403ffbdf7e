/*
 * Edits the product group tree and holds the changes in the dataset's transaction until the user
 * saves or discards them. Adding, renaming and deleting post to Tbl_Stok_Grup at once and then
 * reload the tree, which does not follow the dataset by itself here. kaydet makes the posted
 * changes permanent and refreshes the product page's own tree; vazgec drops them, and closing the
 * window by other means goes through vazgec too.
 */
#include "masterdata/Stok_Grup.h"

#include "data/datamodul.h"
#include "runtime/Application.h"
#include "ui/Commands.h"
#include "ui/Dialogs.h"
#include "ui/FieldBinder.h"
#include "ui/GroupTree.h"
#include "ui/WindowSize.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

TFrm_Stok_Grup::TFrm_Stok_Grup(QWidget *parent) : QDialog(parent), m_ds(Frm_DataModule->Tbl_Stok_Grup)
{
    setObjectName(u"TFrm_Stok_Grup"_s);
    setWindowTitle(u"Ürün/Hizmet Grupları - İşlemler"_s);
    ui::keepWindowSize(this, u"TFrm_Stok_Grup"_s, {460, 520});

    QList<QPushButton *> commands;
    QHBoxLayout *top = ui::commandRow(this, {u"Grup Ekle"_s, u"Alt Grup Ekle"_s, u"Grup Sil"_s}, &commands);
    QPushButton *add = commands[0], *addChild = commands[1], *remove = commands[2];

    m_tree = new ui::GroupTree(this);
    m_tree->setDataset(m_ds);
    m_tree->setSyncDataset(true);
    m_binder = new ui::FieldBinder(m_ds, this);
    m_name = new QLineEdit(this);
    m_name->setObjectName(u"PR_NAME"_s);
    m_binder->bindText(m_name, u"PR_NAME"_s);
    // A rename shows in the tree at once.
    connect(m_binder, &ui::FieldBinder::fieldEdited, this, [this] {
        Application::guarded([&] {
            // The ID is read before the post and reload, so that the renamed group can be selected
            // again in the rebuilt tree.
            const QVariant id = m_ds->value(u"PR_ID"_s);
            m_ds->post();
            m_tree->reload();
            m_tree->selectGroup(id);
        });
    });
    auto *form = new QFormLayout;
    form->addRow(u"Grup Adı"_s, m_name);

    QHBoxLayout *bottom = ui::saveCancelRow(this, &TFrm_Stok_Grup::kaydet, &TFrm_Stok_Grup::vazgec);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_tree, 1);
    layout->addLayout(form);
    layout->addLayout(bottom);

    connect(add, &QPushButton::clicked, this, &TFrm_Stok_Grup::grupEkle);
    connect(addChild, &QPushButton::clicked, this, &TFrm_Stok_Grup::altGrupEkle);
    connect(remove, &QPushButton::clicked, this, &TFrm_Stok_Grup::grupSil);

    // Closing and reopening makes the dialog start from freshly read groups, even if the shared
    // dataset was left open elsewhere.
    Application::guarded([&] {
        m_ds->close();
        m_ds->open();
        m_tree->expandAll();
    });
}

TFrm_Stok_Grup::~TFrm_Stok_Grup()
{
    // The data module may already be gone when the dialog is destroyed; m_ds belongs to it, so the
    // pointer is tested before m_ds is touched.
    if (Frm_DataModule && m_ds->isEditing())
        m_ds->cancel();
}

// Creates a group under the given parent, where -1 means top level. An edit still open on another
// group is posted first, so that append does not start in the middle of it. The new row's ID is
// read while that row is current, then used to select it after the reload; the default name is
// selected so that typing replaces it.
void TFrm_Stok_Grup::addGroup(const QVariant &parent)
{
    Application::guarded([&] {
        m_binder->commit();
        if (m_ds->isEditing())
            m_ds->post();
        m_ds->append();
        m_ds->setValue(u"PR_PARENT"_s, parent);
        m_ds->setValue(u"PR_NAME"_s, u"Yeni Grup"_s);
        const QVariant id = m_ds->value(u"PR_ID"_s);
        m_ds->post();
        m_tree->reload();
        m_tree->selectGroup(id);
        m_name->setFocus();
        m_name->selectAll();
    });
}

// The new group takes the PR_PARENT of the focused one: with a focused group whose PR_PARENT is 7,
// the new group also gets 7. No focused group, a group that cannot be located, or a null PR_PARENT
// all give -1.
void TFrm_Stok_Grup::grupEkle()
{
    const QVariant current = m_tree->currentGroupId();
    QVariant parent = -1;
    if (!current.isNull() && m_ds->locate(u"PR_ID"_s, current)) {
        const QVariant p = m_ds->value(u"PR_PARENT"_s);
        parent = p.isNull() ? QVariant(-1) : p;
    }
    addGroup(parent);
}

void TFrm_Stok_Grup::altGrupEkle()
{
    const QVariant current = m_tree->currentGroupId();
    addGroup(current.isNull() ? QVariant(-1) : current);
}

// Refuses a group that has child groups, then one that products still refer to, and asks the user
// only when both checks pass. Pending edits are posted before the checks. The returns inside the
// lambda leave only the lambda, which is enough because nothing follows it.
void TFrm_Stok_Grup::grupSil()
{
    const QVariant id = m_tree->currentGroupId();
    if (id.isNull())
        return;
    Application::guarded([&] {
        m_binder->commit();
        if (m_ds->isEditing())
            m_ds->post();
        if (Frm_DataModule->anyRow(u"select * from STOK_grup WHERE PR_PARENT=:PARENT"_s, u"PARENT"_s, id)) {
            ui::Dialogs::instance().message(this, u"Uyarı"_s, u"Önce Alt grup silinmeli !"_s,
                                            ui::Icon::Warning);
            return;
        }
        if (Frm_DataModule->anyRow(u"select * from STOK_KARTI WHERE GRUP_ID=:PR_ID"_s, u"PR_ID"_s, id)) {
            ui::Dialogs::instance().message(this, u"Bilgi"_s, u"Bu grup silinemez !"_s,
                                            ui::Icon::Information);
            return;
        }
        if (!ui::Dialogs::instance().question(this, u"Dikkat"_s, u"Bu kaydı silmek istiyor musunuz?"_s,
                                              ui::Icon::Warning))
            return;
        // The dataset is positioned on the ID taken at the start, so the row removed is the one
        // that was checked, wherever the cursor has moved since.
        if (m_ds->locate(u"PR_ID"_s, id)) {
            m_ds->remove();
            m_tree->reload();
        }
    });
}

void TFrm_Stok_Grup::kaydet()
{
    const bool ok = Application::guarded([&] {
        m_binder->commit();
        m_ds->saveAndReread();
        m_tree->reload();
        // The product page's tree reads its groups in another transaction.
        Dataset *pageTree = Frm_DataModule->Tbl_Stok_Grup_Liste;
        // Reopened only after the save, since it cannot show the changes before then; a closed
        // page tree is left closed.
        if (pageTree->isActive()) {
            pageTree->close();
            pageTree->open();
        }
    });
    if (ok) {
        m_closing = true;
        accept();
    }
}

void TFrm_Stok_Grup::vazgec()
{
    Application::guarded([&] {
        m_ds->discardAndReread();
        m_tree->reload();
    });
    // The window closes even if the discard failed. The call is qualified because the class's own
    // reject would do nothing once m_closing is set.
    m_closing = true;
    QDialog::reject();
}

void TFrm_Stok_Grup::reject()
{
    if (!m_closing)
        vazgec();
}

} // namespace kv
