/*
 * Lists the columns of a grid as check boxes and passes each change of a check straight to that
 * grid. The list is filled from the grid's columns on construction and again on each show, so it
 * starts from the current visibility. Each item carries its field name as user data, which is what
 * the change handler hands to the grid, as captions serve only for display.
 */
#include "documents/Kolon_Ayarla.h"

#include "ui/DataGrid.h"
#include "ui/WindowSize.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

TFrm_Kolon_Ayarla::TFrm_Kolon_Ayarla(ui::DataGrid *grid, QWidget *parent) : QDialog(parent), m_grid(grid)
{
    setObjectName(u"TFrm_Kolon_Ayarla"_s);
    setWindowTitle(u"Kolon Gizle/Göster"_s);
    auto *band = new QLabel(u"Göstermek istediğiniz kolonu seçiniz. \nGizlemek için seçimi kaldırınız."_s, this);
    band->setStyleSheet(u"background: #1f4e8c; color: white; font-weight: bold; padding: 6px;"_s);
    m_list = new QListWidget(this);
    auto *close = new QPushButton(u"Kapat"_s, this);
    close->setObjectName(u"Kapat"_s);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_list, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        m_grid->setColumnVisible(item->data(Qt::UserRole).toString(), item->checkState() == Qt::Checked);
    });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(band);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
    ui::keepWindowSize(this, u"TFrm_Kolon_Ayarla"_s, {320, 480});
    fill();
}

void TFrm_Kolon_Ayarla::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    fill();
    m_list->setFocus();
}

void TFrm_Kolon_Ayarla::fill()
{
    // Adding data to an item already in the list emits itemChanged. Unblocked, the first setData()
    // would arrive with the check state still unset, read as unchecked, and hide a visible column
    // while the loop is running over the columns.
    const QSignalBlocker quiet(m_list);
    m_list->clear();
    for (const ui::GridColumn &c : m_grid->columns()) {
        auto *item = new QListWidgetItem(c.caption.isEmpty() ? c.field : c.caption, m_list);
        item->setData(Qt::UserRole, c.field);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(c.visible ? Qt::Checked : Qt::Unchecked);
    }
}

} // namespace kv
