/*
 * Shows one picture in a window as large as the screen's available area, either fitted or in
 * original size. The constructor decodes the bytes into m_pixmap, which stays unscaled; sigdir and
 * orjinalBoyut only set m_fitted and call render, which makes the shown copy. resizeEvent renders
 * again while the picture is fitted.
 */
#include "masterdata/Resim_Goster.h"

#include "data/datamodul.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

TFrm_Resim_Goster::TFrm_Resim_Goster(QWidget *parent, const QByteArray &picture) : QDialog(parent)
{
    setObjectName(u"TFrm_Resim_Goster"_s);
    setWindowTitle(u"Resim Göster"_s);
    QByteArray bytes = picture;
    // Without a picture from the caller, the one in the current row of the product list is used.
    if (bytes.isEmpty() && Frm_DataModule) {
        Dataset *list = Frm_DataModule->Tbl_Stok_Liste;
        if (list->isActive() && !list->isEmpty())
            bytes = list->value(u"RESIM"_s).toByteArray();
    }
    // Bytes that are empty or cannot be decoded leave m_pixmap null, and render then shows an
    // empty label.
    m_pixmap.loadFromData(bytes);

    m_label = new QLabel(this);
    m_label->setAlignment(Qt::AlignCenter);
    m_scroll = new QScrollArea(this);
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setWidget(m_label);

    auto *fit = new QPushButton(u"Sığdır"_s, this);
    auto *original = new QPushButton(u"Orjinal Boyut"_s, this);
    auto *close = new QPushButton(u"Kapat"_s, this);
    connect(fit, &QPushButton::clicked, this, &TFrm_Resim_Goster::sigdir);
    connect(original, &QPushButton::clicked, this, &TFrm_Resim_Goster::orjinalBoyut);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(fit);
    buttons->addWidget(original);
    buttons->addStretch();
    buttons->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_scroll, 1);
    layout->addLayout(buttons);

    if (QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        setGeometry(screen->availableGeometry());
    render();
}

QSize TFrm_Resim_Goster::shownSize() const
{
    return m_label->pixmap().size();
}

void TFrm_Resim_Goster::sigdir()
{
    m_fitted = true;
    render();
}

void TFrm_Resim_Goster::orjinalBoyut()
{
    m_fitted = false;
    render();
}

void TFrm_Resim_Goster::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    if (m_fitted)
        render();
}

void TFrm_Resim_Goster::render()
{
    if (m_pixmap.isNull()) {
        m_label->clear();
        return;
    }
    // Two pixels less each way keep the fitted picture inside the viewport. With a viewport of
    // 802x602, a 1600x900 picture becomes 800x450, and a 400x300 one is enlarged to 800x600.
    const QSize area = m_scroll->viewport()->size() - QSize(2, 2);
    const QPixmap shown = m_fitted && area.isValid() && !area.isEmpty()
                              ? m_pixmap.scaled(area, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                              : m_pixmap;
    m_label->setPixmap(shown);
    // The scroll area does not resize its widget, so the label must take the picture's size
    // itself.
    m_label->resize(shown.size());
}

} // namespace kv
