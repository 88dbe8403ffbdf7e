/*
 * Edits the customer group tree in a modal dialog. The handlers change the shared dataset m_ds
 * directly and post into the open transaction, while the tree widget displays those rows and
 * supplies the id of the focused group. A new group is written with an empty name first and then
 * opened for typing; the typed text comes back through itemChanged to renameFocused. Saving keeps
 * the posted rows and reopens the lists that show them, discarding rolls the transaction back, and
 * both ways of closing pass through done(), which closes m_ds.
 */
#include "masterdata/Cari_Grup.h"

#include "data/datamodul.h"
#include "runtime/Application.h"
#include "ui/Dialogs.h"
#include "ui/GroupTree.h"
#include "ui/WindowSize.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

TFrm_Cari_Grup::TFrm_Cari_Grup(QWidget *parent)
    : QDialog(parent), m_ds(Frm_DataModule->Tbl_Cari_Grup), m_tree(new ui::GroupTree(this)),
      m_menu(new QMenu(u"Grup İşlemler"_s, this))
{
    setObjectName(u"TFrm_Cari_Grup"_s);
    setWindowTitle(u"Cari Grup - İşlemler"_s);
    setModal(true);
    ui::keepWindowSize(this, u"TFrm_Cari_Grup"_s, {420, 520});

    m_tree->setHeaderHidden(true);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    QAction *ekle = m_menu->addAction(u"Grup Ekle"_s);
    QAction *alt = m_menu->addAction(u"Alt Grup Ekle"_s);
    QAction *sil = m_menu->addAction(u"Grup Sil"_s);
    connect(ekle, &QAction::triggered, this, &TFrm_Cari_Grup::grupEkle);
    connect(alt, &QAction::triggered, this, &TFrm_Cari_Grup::altGrupEkle);
    connect(sil, &QAction::triggered, this, &TFrm_Cari_Grup::grupSil);
    connect(m_tree, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { m_menu->popup(m_tree->viewport()->mapToGlobal(p)); });
    // itemChanged also fires when code alters an item, for example its flags. A change counts as
    // typing only in column 0 of the current item and while m_renaming is off.
    connect(m_tree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int column) {
        if (!m_renaming && column == 0 && item == m_tree->currentItem())
            renameFocused(item->text(0));
    });

    auto *islemler = new QToolButton(this);
    islemler->setText(u"Grup İşlemler"_s);
    islemler->setPopupMode(QToolButton::InstantPopup);
    islemler->setMenu(m_menu);
    auto *save = new QPushButton(u"Kaydet"_s, this);
    auto *cancel = new QPushButton(u"Vazgeç"_s, this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(islemler);
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tree, 1);
    layout->addLayout(buttons);
    connect(save, &QPushButton::clicked, this, &TFrm_Cari_Grup::kaydet);
    connect(cancel, &QPushButton::clicked, this, &TFrm_Cari_Grup::vazgec);

    // The dataset is attached first and opened afterwards if needed, so the explicit reload below
    // is what fills the tree with the opened rows.
    m_tree->setDataset(m_ds);
    Application::guarded([&] {
        if (!m_ds->isActive())
            m_ds->open();
    });
    m_tree->reload();
    m_tree->expandAll();
}

TFrm_Cari_Grup::~TFrm_Cari_Grup() = default;

void TFrm_Cari_Grup::addGroup(const QVariant &parent)
{
    QVariant id;
    const bool ok = Application::guarded([&] {
        // A row still being edited is posted before the cursor leaves it for the new one.
        if (m_ds->isEditing())
            m_ds->post();
        m_ds->last();
        m_ds->append();
        // Top-level groups carry -1 in PR_PARENT, so a null parent from grupEkle ends up as a root
        // group.
        m_ds->setValue(u"PR_PARENT"_s, parent.isNull() ? QVariant(-1) : parent);
        m_ds->setValue(u"PR_NAME"_s, QString());
        // The id is taken while the new row is current; after the reload it is the way back to
        // that row's tree item.
        id = m_ds->value(u"PR_ID"_s);
        m_ds->post();
    });
    if (!ok)
        return;
    m_tree->reload();
    m_tree->expandAll();
    m_tree->selectGroup(id);
    if (QTreeWidgetItem *item = m_tree->itemForGroup(id)) {
        // setFlags() emits itemChanged, and m_renaming keeps that from being taken for a rename.
        // It is cleared before editItem() so that the name typed there gets through.
        m_renaming = true;
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        m_renaming = false;
        m_tree->editItem(item, 0);
    }
}

void TFrm_Cari_Grup::grupEkle()
{
    // Stays null when nothing is focused, which makes the new group a root. With a focused group
    // whose PR_PARENT is 3, the new one also gets 3.
    QVariant parent;
    const QVariant focused = m_tree->currentGroupId();
    if (!focused.isNull() && m_ds->locate(u"PR_ID"_s, focused))
        parent = m_ds->value(u"PR_PARENT"_s); // a sibling of the focused group
    addGroup(parent);
}

void TFrm_Cari_Grup::altGrupEkle()
{
    const QVariant focused = m_tree->currentGroupId();
    // Without a focused group addGroup() would get a null parent and create a root group instead
    // of a child.
    if (focused.isNull())
        return;
    addGroup(focused);
}

void TFrm_Cari_Grup::renameFocused(const QString &name)
{
    const QVariant id = m_tree->currentGroupId();
    if (id.isNull())
        return;
    Application::guarded([&] {
        // Leaves just the lambda: a vanished group or an unchanged name posts nothing.
        if (!m_ds->locate(u"PR_ID"_s, id) || m_ds->value(u"PR_NAME"_s).toString() == name)
            return;
        m_ds->setValue(u"PR_NAME"_s, name);
        m_ds->post();
    });
}

void TFrm_Cari_Grup::grupSil()
{
    const QVariant id = m_tree->currentGroupId();
    if (id.isNull())
        return;
    bool hasChildren = false;
    bool hasCustomers = false;
    // A failed query must end here, because both flags would still be false and read as an empty
    // group.
    if (!Application::guarded([&] {
            hasChildren = Frm_DataModule->anyRow(u"select * from cari_grup WHERE PR_PARENT=:PARENT"_s, u"PARENT"_s, id);
            if (!hasChildren)
                hasCustomers = Frm_DataModule->anyRow(u"select * from Rehber WHERE CARI_GRUP_ID=:PR_ID"_s, u"PR_ID"_s, id);
        }))
        return;
    auto &d = ui::Dialogs::instance();
    if (hasChildren) {
        d.message(this, u"Uyarı"_s, u"Önce Alt grup silinmeli !"_s, ui::Icon::Information);
        return;
    }
    if (hasCustomers) {
        d.message(this, u"Bilgi"_s, u"Bu grup silinemez !"_s, ui::Icon::Information);
        return;
    }
    if (!d.question(this, u"Dikkat"_s, u"Bu kaydı silmek istiyor musunuz?"_s, ui::Icon::Warning))
        return;
    Application::guarded([&] {
        if (m_ds->isEditing())
            m_ds->post();
        if (m_ds->locate(u"PR_ID"_s, id))
            m_ds->remove();
    });
}

void TFrm_Cari_Grup::kaydet()
{
    const bool ok = Application::guarded([&] {
        m_ds->saveAndReread();
        // The main window's tree and the customer list show the saved groups.
        Dataset *tree = Frm_DataModule->Tbl_Cari_Grup_Liste;
        Dataset *list = Frm_DataModule->Tbl_Cari_Liste;
        const bool listOpen = list->isActive();
        if (tree->isActive()) {
            tree->close();
            tree->open();
        }
        if (listOpen) {
            list->close();
            list->open();
        }
    });
    // After a failed save the dialog stays open with its dataset.
    if (ok)
        QDialog::accept();
}

void TFrm_Cari_Grup::vazgec()
{
    Application::guarded([&] {
        if (m_ds->isEditing())
            m_ds->cancel();
        // The retaining form keeps the transaction usable for the datasets that work in it.
        Frm_DataModule->IBTransaction1.rollbackRetaining();
    });
    // Called with its class name, since the plain reject() leads back here and would recurse
    // without end.
    QDialog::reject();
}

void TFrm_Cari_Grup::reject()
{
    vazgec();
}

// QDialog's accept() and reject() both end here, so the dataset is closed either way and the next
// dialog reads the groups anew.
void TFrm_Cari_Grup::done(int r)
{
    Application::guarded([&] { m_ds->close(); });
    QDialog::done(r);
}

} // namespace kv
