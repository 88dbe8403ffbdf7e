#pragma once

#include <QDialog>
#include <QPixmap>

class QLabel;
class QScrollArea;

namespace kv {

// Shows a product picture over the desktop work area: unscaled at first,
// "Sığdır" fits it to the window, "Orjinal Boyut" shows it unscaled again.
class TFrm_Resim_Goster : public QDialog
{
    Q_OBJECT
public:
    // Without bytes, the RESIM of the focused product of Tbl_Stok_Liste.
    explicit TFrm_Resim_Goster(QWidget *parent = nullptr, const QByteArray &picture = {});

    const QPixmap &picture() const { return m_pixmap; }
    bool isFitted() const { return m_fitted; }
    QSize shownSize() const;

public Q_SLOTS:
    void sigdir();       // "Sığdır"
    void orjinalBoyut(); // "Orjinal Boyut"

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void render();

    QPixmap m_pixmap;
    QLabel *m_label;
    QScrollArea *m_scroll;
    bool m_fitted = false;
};

} // namespace kv
