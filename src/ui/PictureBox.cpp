/*
 * Shows the picture held in one field of a dataset's current row and lets the user replace or
 * delete it. Changes in the dataset lead to refresh(), which decodes the bytes and shows them
 * scaled to the label. A chosen file is checked, shrunk and turned into JPEG by jpegFromFile, then
 * written to the field through store(), which refreshes the display. A dataset must be bound
 * before anything can be shown or stored.
 */
#include "ui/PictureBox.h"

#include "data/Dataset.h"
#include "data/ProgramFolder.h"
#include "fb/Error.h"
#include "ui/Dialogs.h"
#include "ui/ErrorDisplay.h"

#include <QBuffer>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QMenu>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace kv::ui {

PictureBox::PictureBox(QWidget *parent) : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
    setFrameShape(QFrame::StyledPanel);
    setMinimumSize(120, 90);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void PictureBox::bindField(kv::Dataset *dataset, const QString &field)
{
    // Rebinding cuts the old dataset's signals first. The dataset is held by plain pointer, so it
    // has to outlive its use here.
    if (m_ds)
        disconnect(m_ds, nullptr, this, nullptr);
    m_ds = dataset;
    m_field = field;
    connect(dataset, &kv::Dataset::currentRowChanged, this, &PictureBox::refresh);
    connect(dataset, &kv::Dataset::rowChanged, this, &PictureBox::refresh);
    connect(dataset, &kv::Dataset::rowsReset, this, &PictureBox::refresh);
    refresh();
}

// Returns empty bytes when there is no active row or no such field, so callers treat that the same
// as an empty picture.
QByteArray PictureBox::pictureBytes() const
{
    if (!m_ds || !m_ds->isActive() || m_ds->currentRow() < 0 || !m_ds->hasField(m_field))
        return {};
    return m_ds->value(m_field).toByteArray();
}

void PictureBox::refresh()
{
    const QByteArray bytes = pictureBytes();
    // Keeps the picture at full size, so that each resize scales from the original and not from an
    // already reduced copy.
    m_pixmap = QPixmap();
    if (!bytes.isEmpty())
        m_pixmap.loadFromData(bytes);
    if (m_pixmap.isNull()) {
        setPixmap(QPixmap());
        // An empty field shows nothing, while bytes that cannot be decoded show a notice.
        setText(bytes.isEmpty() ? QString() : u"(resim okunamadı)"_s);
    } else {
        // The text is cleared before the pixmap is set, because QLabel holds one or the other and
        // setText would remove the picture.
        setText(QString());
        setPixmap(m_pixmap.scaled(contentsRect().size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
}

void PictureBox::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    if (!m_pixmap.isNull())
        setPixmap(m_pixmap.scaled(contentsRect().size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

QByteArray PictureBox::jpegFromFile(const QString &path, QString *error)
{
    const QFileInfo info(path);
    if (!info.isFile()) {
        *error = u"Dosya bulunamadı: %1"_s.arg(path);
        return {};
    }
    if (info.size() > maxFileBytes) {
        *error = u"Resim dosyası çok büyük (%1 MB); en çok %2 MB olabilir."_s.arg(info.size() / (1024 * 1024))
                     .arg(maxFileBytes / (1024 * 1024));
        return {};
    }
    QImageReader reader(path);
    // Applies the orientation stored in the file, since the new JPEG is written from the pixels
    // alone.
    reader.setAutoTransform(true);
    // Refuse absurd dimensions before decoding: they would take gigabytes of memory.
    const QSize size = reader.size();
    // The product is computed in 64 bits so it cannot overflow an int. 12000 x 9000 gives 108
    // million pixels and is refused; 10000 x 10000 just passes. A format that cannot tell its size
    // beforehand skips this check.
    if (size.isValid() && static_cast<qint64>(size.width()) * size.height() > 100'000'000LL) {
        *error = u"Resim çok büyük (%1 × %2 piksel)."_s.arg(size.width()).arg(size.height());
        return {};
    }
    QImage image = reader.read();
    if (image.isNull()) {
        *error = u"Seçilen dosya okunabilen bir resim değil: %1"_s.arg(info.fileName());
        return {};
    }
    // Fits the picture into a square while keeping its proportions: 4000 x 3000 becomes 1600 x
    // 1200. Smaller pictures are never enlarged.
    if (image.width() > maxSide || image.height() > maxSide)
        image = image.scaled(maxSide, maxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (image.hasAlphaChannel()) {
        // JPEG has no transparency: lay the picture on white.
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter p(&flat);
        p.drawImage(0, 0, image);
        p.end();
        image = flat;
    }
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    if (!image.save(&buf, "JPEG", 90)) {
        *error = u"Resim JPEG olarak kaydedilemedi."_s;
        return {};
    }
    return out;
}

// Writes the field only; posting the row is not done here. The refresh runs after a failure too,
// so the label shows what the dataset really holds.
void PictureBox::store(const QVariant &value)
{
    if (!m_ds)
        return;
    try {
        m_ds->setValue(m_field, value);
    } catch (const fb::Error &e) {
        showError(this, e);
    }
    refresh();
}

void PictureBox::loadFromFile(const QString &path)
{
    QString error;
    const QByteArray jpeg = jpegFromFile(path, &error);
    // Empty bytes mean the conversion failed, and error then holds the message to show.
    if (jpeg.isEmpty()) {
        Dialogs::instance().message(this, u"Uyarı"_s, error, Icon::Warning);
        return;
    }
    store(jpeg);
}

void PictureBox::loadPicture()
{
    if (m_readOnly)
        return;
    const QString path =
        Dialogs::instance().openFileName(this, u"Resim Seçiniz"_s, ProgramFolder::path(),
                                         u"Resim Dosyaları (*.jpg *.jpeg *.png *.bmp *.gif)|*.jpg;*.jpeg;*.png;*.bmp;*.gif"_s);
    if (!path.isEmpty())
        loadFromFile(path);
}

void PictureBox::deletePicture()
{
    // A null value clears the field.
    if (!m_readOnly)
        store(QVariant());
}

void PictureBox::showMenu(const QPoint &globalPos)
{
    if (m_readOnly)
        return;
    QMenu menu(this);
    // Decides the wording of the first entry, load or change, and whether deleting is offered.
    const bool has = !pictureBytes().isEmpty();
    menu.addAction(has ? u"Resmi Değiştir"_s : u"Resim Yükle"_s, this, &PictureBox::loadPicture);
    QAction *del = menu.addAction(u"Resmi Sil"_s, this, &PictureBox::deletePicture);
    del->setEnabled(has);
    // exec() blocks until the menu closes, so the menu can live on the stack.
    menu.exec(globalPos);
}

void PictureBox::contextMenuEvent(QContextMenuEvent *event) { showMenu(event->globalPos()); }

void PictureBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    showMenu(event->globalPosition().toPoint());
}

} // namespace kv::ui
