#pragma once

#include "documents/DocumentParts.h"

#include <QWidget>

class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabBar;

namespace kv {

namespace ui {
class DataGrid;
class FieldBinder;
class PictureBox;
class RichTextEditor;
} // namespace ui

// The pages a quotation and an order share besides their lines: each works on the
// document's header or side table of DocumentParts, inside the editor's transaction.
// Commands are public slots; setReadOnly(true) is the editor's view mode.

// "Teklif Yazılar": one rich-text editor over the header's four text columns, picked
// by a tab strip.
class DocumentTextsPage : public QWidget
{
    Q_OBJECT
public:
    explicit DocumentTextsPage(const DocumentParts &parts, QWidget *parent = nullptr);
    ui::RichTextEditor *editor() const { return m_editor; }
    QTabBar *strip() const { return m_strip; }
    void setReadOnly(bool on);
    // Writes a pending change of the shown column into the header.
    bool commit();

private:
    ui::RichTextEditor *m_editor;
    QTabBar *m_strip;
};

// "Gelişmeler": the header's progress log, with commands that append a line.
class ProgressPage : public QWidget
{
    Q_OBJECT
public:
    ProgressPage(const DocumentParts &parts, ui::FieldBinder *binder, QWidget *parent = nullptr);
    QPlainTextEdit *log() const { return m_log; }
    void setReadOnly(bool on);
    // One line at the end of the log, posted into the header.
    void append(const QString &line);

public Q_SLOTS:
    void tarihEkle();       // "Tarih Ekle"
    void saatEkle();        // "Saat Ekle"
    void tarihSaatEkle();   // "Tarih-Saat Ekle"
    void kullaniciEkle();   // "Kullanıcı Adı Ekle"

private:
    DocumentParts m_parts;
    QPlainTextEdit *m_log;
    QList<QPushButton *> m_commands;
};

// "Dosyalar": paths of files and folders that belong to the document (never their
// content), opened with the desktop's default application.
class FilesPage : public QWidget
{
    Q_OBJECT
public:
    explicit FilesPage(const DocumentParts &parts, QWidget *parent = nullptr);
    ui::DataGrid *grid() const { return m_grid; }
    void setReadOnly(bool on);
    // The desktop's human-readable type of a path ("PDF document", "Klasör", ...).
    static QString typeDescription(const QString &path);

public Q_SLOTS:
    void dosyaEkle();     // "Dosya Ekle"
    void dosyaSec();      // the ellipsis of "Dosya Yolu": another path for the focused row
    void dosyayiAc();     // "Dosyayı Aç"
    void listedenSil();   // "Listeden Sil"

private:
    void choosePath();

    DocumentParts m_parts;
    ui::DataGrid *m_grid;
    QList<QPushButton *> m_commands;
};

// "Teknik Resim": the document's pictures, listed by position, each shown in a
// picture control with its own menu.
class PicturesPage : public QWidget
{
    Q_OBJECT
public:
    explicit PicturesPage(const DocumentParts &parts, QWidget *parent = nullptr);
    QListWidget *list() const { return m_list; }
    ui::PictureBox *picture() const { return m_picture; }
    void setReadOnly(bool on);

public Q_SLOTS:
    void resimEkle();   // "Resim Ekle"
    void resimSil();    // "Resim Sil"
    void updateState(); // the control is usable exactly when there is a row

private:
    void fillList();

    DocumentParts m_parts;
    QListWidget *m_list;
    ui::PictureBox *m_picture;
    QList<QPushButton *> m_commands;
    bool m_readOnly = false;
};

// "Geçmiş": who changed what in the document and when, newest first, as the database
// recorded it; nothing here can be changed.
class HistoryPage : public QWidget
{
    Q_OBJECT
public:
    explicit HistoryPage(const DocumentParts &parts, QWidget *parent = nullptr);
    ui::DataGrid *grid() const { return m_grid; }

public Q_SLOTS:
    // Reads the history of the header's current row anew (the editor's own unsaved
    // changes included, as they stand in its transaction).
    void reload();

private:
    DocumentParts m_parts;
    ui::DataGrid *m_grid;
};

} // namespace kv
