#pragma once

#include <QLabel>

namespace kv {
class Dataset;
}

namespace kv::ui {

// A picture held in an image column: shown scaled, with a menu (right click or
// double click) to load, change or delete it. Pictures are stored as JPEG; other
// image formats are converted, and pictures larger than maxSide pixels on their
// long side are scaled down first.
class PictureBox : public QLabel
{
    Q_OBJECT
public:
    static constexpr int maxSide = 1600;
    static constexpr qint64 maxFileBytes = 30 * 1024 * 1024;

    explicit PictureBox(QWidget *parent = nullptr);
    void bindField(kv::Dataset *dataset, const QString &field);
    void setReadOnly(bool on) { m_readOnly = on; }
    bool isReadOnly() const { return m_readOnly; }
    QByteArray pictureBytes() const;

    // The stored form of a picture file: JPEG bytes; empty with a Turkish message in *error.
    static QByteArray jpegFromFile(const QString &path, QString *error);

public Q_SLOTS:
    void loadPicture();   // "Resim Yükle / Değiştir": asks for a file
    void loadFromFile(const QString &path);
    void deletePicture(); // "Resmi Sil"
    void refresh();

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void showMenu(const QPoint &globalPos);
    void store(const QVariant &value);

    kv::Dataset *m_ds = nullptr;
    QString m_field;
    QPixmap m_pixmap;
    bool m_readOnly = false;
};

} // namespace kv::ui
