/*
 * Builds the pages around a document's lines: texts, progress log, files, pictures and history. A
 * page gets its datasets and link column from DocumentParts and works on those datasets directly,
 * so one class serves both quotations and orders. The log, file and picture commands make their
 * dataset changes inside Application::guarded, and new side rows are tied to the document by the
 * header's ID. View mode disables the changing commands, while reading stays possible.
 */
#include "documents/DocumentPages.h"

#include "data/Dataset.h"
#include "runtime/Application.h"
#include "runtime/Rights.h"
#include "ui/Commands.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/FieldBinder.h"
#include "ui/PictureBox.h"
#include "ui/Regional.h"
#include "ui/RichTextEditor.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeDatabase>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

using ui::addCommand;

void enable(const QList<QPushButton *> &buttons, bool on)
{
    for (QPushButton *b : buttons)
        b->setEnabled(on);
}

} // namespace

// ---- texts ----

DocumentTextsPage::DocumentTextsPage(const DocumentParts &parts, QWidget *parent) : QWidget(parent)
{
    setObjectName(u"Yazılar"_s);
    m_strip = new QTabBar(this);
    m_editor = new ui::RichTextEditor(this);
    // One title and column pair goes in per text: a quotation passes four, an order two, so
    // nothing here may count on four.
    m_editor->bindTabs(m_strip, parts.header, parts.texts);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_strip);
    layout->addWidget(m_editor, 1);
}

// The text is made read-only and not disabled, so it can still be scrolled and selected. The tool
// bar needs its own switch because read-only stops typing, not formatting done by code.
void DocumentTextsPage::setReadOnly(bool on)
{
    m_editor->textEdit()->setReadOnly(on);
    m_editor->toolBar()->setEnabled(!on);
}

bool DocumentTextsPage::commit() { return m_editor->commit(); }

// ---- progress log ----

ProgressPage::ProgressPage(const DocumentParts &parts, ui::FieldBinder *binder, QWidget *parent)
    : QWidget(parent), m_parts(parts)
{
    setObjectName(u"Gelişmeler"_s);
    m_log = new QPlainTextEdit(this);
    m_log->setObjectName(u"GELISMELER"_s);
    // The memo shows the header's field through the binder, which is why append() changes the
    // field and not the widget.
    binder->bindMemo(m_log, u"GELISMELER"_s);
    auto *row = new QHBoxLayout;
    // The buttons are collected so that setReadOnly can switch them together.
    m_commands << addCommand(this, row, u"Tarih Ekle"_s, &ProgressPage::tarihEkle)
               << addCommand(this, row, u"Saat Ekle"_s, &ProgressPage::saatEkle)
               << addCommand(this, row, u"Tarih-Saat Ekle"_s, &ProgressPage::tarihSaatEkle)
               << addCommand(this, row, u"Kullanıcı Adı Ekle"_s, &ProgressPage::kullaniciEkle);
    row->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(m_log, 1);
}

void ProgressPage::setReadOnly(bool on)
{
    m_log->setReadOnly(on);
    enable(m_commands, !on);
}

// Extends the header's stored text and posts at once, so a stamp is written without a further save
// step by the user.
void ProgressPage::append(const QString &line)
{
    Dataset *h = m_parts.header;
    Application::guarded([&] {
        const QString log = h->value(u"GELISMELER"_s).toString();
        h->edit();
        // The separator goes in just between entries: an empty log takes the line alone, while a
        // log A with a line B becomes A, a line break and B, so the log does not start with a
        // blank line.
        h->setValue(u"GELISMELER"_s, log.isEmpty() ? line : log + u'\n' + line);
        h->post();
    });
    // Leaves the cursor behind the new entry, ready for typing on after the stamp.
    m_log->setFocus();
    m_log->moveCursor(QTextCursor::End);
}

// The stamp commands differ just in the text they build; append() does the separator, the post and
// the cursor.
void ProgressPage::tarihEkle() { append(ui::formatDate(QDate::currentDate())); }
void ProgressPage::saatEkle() { append(QTime::currentTime().toString(ui::timeFormat())); }
void ProgressPage::tarihSaatEkle()
{
    append(ui::formatDate(QDate::currentDate()) + u"  "_s + QTime::currentTime().toString(ui::timeFormat()));
}
void ProgressPage::kullaniciEkle() { append(Rights::fullName()); }

// ---- files ----

FilesPage::FilesPage(const DocumentParts &parts, QWidget *parent) : QWidget(parent), m_parts(parts)
{
    setObjectName(u"Dosyalar"_s);
    m_grid = new ui::DataGrid(this);
    m_grid->setObjectName(u"Dosyalar"_s);
    m_grid->setDataset(parts.files);
    // The uploader and the file type are not marked editable because the program fills them, in
    // dosyaEkle and choosePath. The ellipsis runs the same path choice on an existing row.
    m_grid->setColumns({
        {.field = u"TARIH"_s, .caption = u"Yükleme Tarihi"_s, .width = 90, .editable = true,
         .footer = ui::GridFooter::Count, .footerFormat = u",0"_s},
        {.field = u"YUKLEYEN"_s, .caption = u"Yükleyen"_s, .width = 140},
        {.field = u"DOSYA_TIPI"_s, .caption = u"Dosya Tipi"_s, .width = 140},
        {.field = u"ACIKLAMA"_s, .caption = u"Açıklama"_s, .width = 200, .editable = true},
        {.field = u"DOSYA_YOLU"_s, .caption = u"Dosya Yolu"_s, .width = 320, .editable = true,
         .ellipsis = [this] { dosyaSec(); }},
    });
    auto *row = new QHBoxLayout;
    m_commands << addCommand(this, row, u"Dosya Ekle"_s, &FilesPage::dosyaEkle);
    // Kept out of m_commands on purpose: opening changes nothing, so the button stays usable in
    // view mode.
    addCommand(this, row, u"Dosyayı Aç"_s, &FilesPage::dosyayiAc);
    m_commands << addCommand(this, row, u"Listeden Sil"_s, &FilesPage::listedenSil);
    row->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(row);
}

void FilesPage::setReadOnly(bool on) { enable(m_commands, !on); }

// The empty path is caught first because QMimeDatabase answers any other path with some type, at
// least its default one. The lookup may read the file's content as well as its name.
QString FilesPage::typeDescription(const QString &path)
{
    if (path.isEmpty())
        return {};
    return QMimeDatabase().mimeTypeForFile(path).comment();
}

// Sets fields only: the caller must have the row in append or edit state and must post afterwards.
// The dialog starts in the folder of the present path.
void FilesPage::choosePath()
{
    Dataset *files = m_parts.files;
    const QString current = files->value(u"DOSYA_YOLU"_s).toString();
    const QString chosen = ui::Dialogs::instance().fileOrFolder(this, u"Eklemek istediğiniz dosyayı seçiniz: "_s,
                                                                QFileInfo(current).absolutePath());
    // Path and type are written together from the same choice, so they cannot disagree; an empty
    // choice stores null in both and not an empty string.
    files->setValue(u"DOSYA_YOLU"_s, chosen.isEmpty() ? QVariant() : QVariant(chosen));
    files->setValue(u"DOSYA_TIPI"_s, chosen.isEmpty() ? QVariant() : QVariant(typeDescription(chosen)));
}

void FilesPage::dosyaEkle()
{
    Dataset *files = m_parts.files;
    Application::guarded([&] {
        // The side table may still be closed when the first file is added.
        if (!files->isActive())
            files->open();
        files->append();
        // docField is TEKLIF_ID or SIPARIS_ID, depending on the document, and ties the row to the
        // header.
        files->setValue(m_parts.docField, m_parts.header->value(u"ID"_s));
        files->setValue(u"TARIH"_s, m_parts.header->value(u"TARIH"_s));
        files->setValue(u"YUKLEYEN"_s, Rights::fullName());
        // A cancelled choice still leaves the row, with an empty path.
        choosePath();
        files->post();
    });
    m_grid->setFocus();
}

// The existing row is put into edit first, since choosePath does not do that itself. Without a row
// the command ends silently.
void FilesPage::dosyaSec()
{
    if (!ui::DataGrid::selectShownRow(m_parts.files))
        return;
    Application::guarded([&] {
        m_parts.files->edit();
        choosePath();
        m_parts.files->post();
    });
}

void FilesPage::dosyayiAc()
{
    Dataset *files = m_parts.files;
    // No selected row and a path of mere spaces both become an empty string, so the first message
    // covers both cases.
    const QString path =
        ui::DataGrid::selectShownRow(files) ? files->value(u"DOSYA_YOLU"_s).toString().trimmed() : QString();
    auto &d = ui::Dialogs::instance();
    if (path.isEmpty()) {
        d.message(this, u"Bilgi"_s, u"Dosya Bulunamadı !"_s, ui::Icon::Information);
        return;
    }
    // Tested before opening so that a missing target gets its own message; otherwise it would be
    // reported as having no program to open it. A folder passes this test too.
    if (!QFileInfo::exists(path)) {
        d.message(this, u"Bilgi"_s, u"Dosya ya da klasör artık yok: %1"_s.arg(path), ui::Icon::Information);
        return;
    }
    if (!d.openPath(this, path))
        d.message(this, u"Bilgi"_s, u"Bu dosyayı açacak bir program bulunamadı: %1"_s.arg(path),
                  ui::Icon::Information);
}

void FilesPage::listedenSil()
{
    Dataset *files = m_parts.files;
    // The row is checked before the question, so the user is not asked about a deletion that
    // cannot happen.
    if (!ui::DataGrid::selectShownRow(files)) {
        ui::Dialogs::instance().message(this, u"Uyarı"_s, u"Silinecek kayıt bulunamadı !"_s, ui::Icon::Warning);
        return;
    }
    if (!ui::Dialogs::instance().question(this, u"Dikkat"_s, u"Bu satırı silmek istiyor musunuz?"_s,
                                          ui::Icon::Warning))
        return;
    Application::guarded([&] { files->remove(); }); // the file itself stays
}

// ---- pictures ----

PicturesPage::PicturesPage(const DocumentParts &parts, QWidget *parent) : QWidget(parent), m_parts(parts)
{
    setObjectName(u"Teknik Resim"_s);
    m_list = new QListWidget(this);
    m_list->setObjectName(u"Resimler"_s);
    m_list->setFixedWidth(110);
    m_picture = new ui::PictureBox(this);
    // The control is bound to the field of the dataset's current row, so choosing another picture
    // means moving that row.
    m_picture->bindField(parts.pictures, u"RESIM"_s);
    m_picture->setToolTip(u"Resim yükleme, değiştirme ve silmek için fare ile sağ tıklayınız."_s);
    m_picture->setText(u"Teknik Resim Eklemek için sağ tıklayınız."_s);
    auto *row = new QHBoxLayout;
    m_commands << addCommand(this, row, u"Resim Ekle"_s, &PicturesPage::resimEkle)
               << addCommand(this, row, u"Resim Sil"_s, &PicturesPage::resimSil);
    row->addStretch(1);
    auto *body = new QHBoxLayout;
    auto *listColumn = new QVBoxLayout;
    listColumn->addWidget(new QLabel(u"Resimler"_s, this));
    listColumn->addWidget(m_list, 1);
    body->addLayout(listColumn);
    body->addWidget(m_picture, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(body, 1);

    Dataset *ds = parts.pictures;
    // Whatever changes the set of rows rebuilds the list, because its entries are bare positions
    // and would be wrong after an insert or a removal.
    for (auto signal : {&Dataset::rowsReset, &Dataset::opened, &Dataset::closed})
        connect(ds, signal, this, &PicturesPage::fillList);
    connect(ds, &Dataset::rowsInserted, this, &PicturesPage::fillList);
    connect(ds, &Dataset::rowsRemoved, this, &PicturesPage::fillList);
    // List and dataset follow each other, and each side compares before it sets, which ends the
    // echo: choosing list row 2 moves the dataset to 2, whose signal finds the list already there.
    connect(ds, &Dataset::currentRowChanged, this, [this](int row) {
        if (m_list->currentRow() != row)
            m_list->setCurrentRow(row);
        updateState();
    });
    // An emptied or unselected list reports row -1, which is ignored so that the dataset keeps its
    // row.
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        Dataset *d = m_parts.pictures;
        if (row >= 0 && d->isActive() && d->currentRow() != row)
            Application::guarded([&] { d->setCurrentRow(row); });
    });
    // The dataset may have been opened before the connections existed, so the first fill is done
    // by hand.
    fillList();
}

// Entry i of the list is row i of the dataset, shown as i + 1: three pictures appear as 1, 2, 3. A
// closed dataset gives an empty list.
void PicturesPage::fillList()
{
    Dataset *ds = m_parts.pictures;
    const int n = ds->isActive() ? ds->rowCount() : 0;
    // clear() and setCurrentRow() would otherwise report row changes, and the handler above would
    // move the dataset's row during the rebuild.
    const QSignalBlocker quiet(m_list);
    m_list->clear();
    for (int i = 1; i <= n; ++i)
        m_list->addItem(QString::number(i));
    m_list->setCurrentRow(ds->isActive() ? ds->currentRow() : -1);
    updateState();
}

void PicturesPage::updateState()
{
    Dataset *ds = m_parts.pictures;
    const bool any = ds->isActive() && !ds->isEmpty();
    m_picture->setEnabled(any);
    // Locked in view mode and also without a row, since there would be no record to put a picture
    // into.
    m_picture->setReadOnly(m_readOnly || !any);
    m_picture->refresh();
}

void PicturesPage::setReadOnly(bool on)
{
    // Remembered because updateState runs again at each row change and would otherwise unlock the
    // picture in view mode.
    m_readOnly = on;
    enable(m_commands, !on);
    updateState();
}

void PicturesPage::resimEkle()
{
    Dataset *ds = m_parts.pictures;
    Application::guarded([&] {
        if (!ds->isActive())
            ds->open();
        ds->append();
        ds->setValue(m_parts.docField, m_parts.header->value(u"ID"_s));
        // The row is stored with just its document link, then opened for editing again, so a
        // picture can be loaded into it right away.
        ds->post();
        ds->edit();
    });
    updateState();
}

void PicturesPage::resimSil()
{
    Dataset *ds = m_parts.pictures;
    // Both the dataset and the list must have a current row; a picture that is not selected in the
    // list is not deleted.
    if (!ds->isActive() || ds->currentRow() < 0 || m_list->currentRow() < 0) {
        ui::Dialogs::instance().message(this, u"Bilgi"_s, u"Silinecek kayıt bulunamadı."_s, ui::Icon::Information);
        return;
    }
    if (!ui::Dialogs::instance().question(this, u"Dikkat"_s, u"Kaydı silmek istiyor musunuz?"_s, ui::Icon::Warning))
        return;
    // The rowsRemoved signal renumbers the list.
    Application::guarded([&] { ds->remove(); });
    updateState();
}

HistoryPage::HistoryPage(const DocumentParts &parts, QWidget *parent) : QWidget(parent), m_parts(parts)
{
    setObjectName(u"Geçmiş"_s);
    m_grid = new ui::DataGrid(this);
    m_grid->setObjectName(u"Geçmiş"_s);
    m_grid->setDataset(parts.history);
    // No column is marked editable, and the time is shown to the minute.
    m_grid->setColumns({
        {.field = u"TARIH"_s, .caption = u"Tarih"_s, .width = 115,
         .format = [](const QVariant &v) { return v.toDateTime().toString(u"dd.MM.yyyy HH:mm"_s); },
         .footer = ui::GridFooter::Count, .footerFormat = u",0"_s},
        {.field = u"KULLANICI"_s, .caption = u"Kullanıcı"_s, .width = 130},
        {.field = u"NEREDE"_s, .caption = u"Nerede"_s, .width = 250},
        {.field = u"NE"_s, .caption = u"Ne Değişti"_s, .width = 390},
        {.field = u"ONCEKI"_s, .caption = u"Önceki Değer"_s, .width = 165},
        {.field = u"SONRAKI"_s, .caption = u"Yeni Değer"_s, .width = 165},
    });
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    // Reloads just while the page is visible, which spares a query for each header row passed. A
    // hidden page keeps its former rows, so reload() has to be called when it is shown.
    connect(parts.header, &Dataset::currentRowChanged, this, [this] {
        if (isVisible())
            reload();
    });
}

// The dataset is closed and opened around the new parameter so that the query runs again with it.
// A closed header or a null ID becomes -1, so the query still has a value to run with.
void HistoryPage::reload()
{
    Dataset *h = m_parts.history;
    const QVariant id = m_parts.header->isActive() ? m_parts.header->value(u"ID"_s) : QVariant();
    Application::guarded([&] {
        h->close();
        h->setParam(u"ID"_s, id.isNull() ? QVariant(-1) : id);
        h->open();
    });
}

} // namespace kv
