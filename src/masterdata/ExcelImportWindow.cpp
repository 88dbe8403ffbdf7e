#include "masterdata/ExcelImportWindow.h"

#include "data/Dataset.h"
#include "data/ProgramFolder.h"
#include "ini/IniFile.h"
#include "runtime/Application.h"
#include "sheet/Sheet.h"
#include "ui/Dialogs.h"
#include "ui/GroupTree.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

namespace {
// Longer ranges show a progress with a cancel button.
constexpr int kProgressFrom = 200;
// The size of an .xlsx worksheet; these limits only cap the boxes, and rowsToRead() later clips
// the range to the sheet itself.
constexpr int kMaxColumn = 16384;
constexpr int kMaxRow = 1048576;

const QString kFilter = u"Excel Dosyaları (*.xls *.xlsx)|*.xls;*.xlsx|"
                        "Excel 97-2003 Çalışma Kitabı (*.xls)|*.xls|"
                        "Excel Çalışma Kitabı (*.xlsx)|*.xlsx"_s;
const QString kFirstRowKey = u"Ilk_Satir"_s;
const QString kLastRowKey = u"Son_Satir"_s;
const QString kFolderKey = u"Klasor"_s;

QSpinBox *spinBox(QWidget *parent, int min, int max, int value)
{
    auto *box = new QSpinBox(parent);
    // The range goes before the value: a new QSpinBox allows 0 to 99 and would turn a starting -1
    // into 0.
    box->setRange(min, max);
    box->setValue(value);
    box->setMinimumWidth(80);
    return box;
}
} // namespace

ExcelImportWindow::ExcelImportWindow(Kind kind, QWidget *parent) : QDialog(parent), m_kind(std::move(kind))
{
    setObjectName(m_kind.objectName);
    setWindowTitle(u"Excel'den Veri Al"_s);

    auto *heading = new QLabel(m_kind.treeHeading, this);
    m_tree = new ui::GroupTree(this);
    m_tree->setDataset(m_kind.groups);
    m_tree->setMinimumWidth(240);
    auto *left = new QVBoxLayout;
    left->addWidget(heading);
    left->addWidget(m_tree, 1);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    // Each list fills a pair of grid columns, label and box: the left one 0 and 1, the right one 2
    // and 3.
    for (const auto &[fields, column] : {std::pair{&m_kind.left, 0}, std::pair{&m_kind.right, 2}}) {
        int row = 0;
        for (const ImportField &f : *fields) {
            auto *label = new QLabel(f.caption, this);
            QSpinBox *box = addBox(f);
            label->setBuddy(box);
            grid->addWidget(label, row, column);
            grid->addWidget(box, row++, column + 1);
        }
    }
    // The first-row box goes down to 0, so that a cleared box meets the refusal.
    m_firstRow = spinBox(this, 0, kMaxRow, 1);
    m_firstRow->setObjectName(u"IlkSatir"_s);
    m_lastRow = spinBox(this, 1, kMaxRow, 1);
    m_lastRow->setObjectName(u"SonSatir"_s);
    auto *range = new QHBoxLayout;
    range->addWidget(new QLabel(u"Aktarım Yapılacak \nBaşlanğıç Satır No :"_s, this));
    range->addWidget(m_firstRow);
    range->addSpacing(24);
    range->addWidget(new QLabel(u"Aktarım Yapılacak\nBitiş Satır No :"_s, this));
    range->addWidget(m_lastRow);
    range->addStretch();

    auto *start = new QPushButton(u"Excel'den Aktar"_s, this);
    auto *close = new QPushButton(u"Kapat"_s, this);
    // Buttons in a QDialog are auto-default, so without this Enter in a number box could start the
    // import or close the window.
    start->setAutoDefault(false);
    close->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(new QLabel(u"Not : Aktarım yapılmayacak kolonları -1 olarak değiştiriniz."_s, this));
    buttons->addStretch();
    buttons->addWidget(start);
    buttons->addWidget(close);

    auto *right = new QVBoxLayout;
    right->addWidget(new QLabel(m_kind.instruction, this));
    right->addLayout(grid);
    right->addSpacing(8);
    right->addLayout(range);
    right->addStretch();
    right->addLayout(buttons);

    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(right, 1);

    connect(start, &QPushButton::clicked, this, &ExcelImportWindow::excelDenAktar);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    // Has to follow the creation of all boxes, since it writes the stored values into them.
    loadSettings();
    Application::guarded([&] {
        if (!m_kind.groups->isActive()) {
            m_kind.groups->open();
            // Set only after open() has succeeded; the destructor closes the groups dataset only
            // if this window opened it.
            m_openedGroups = true;
        }
        m_tree->reload();
        m_tree->expandAll();
        // The group the page shows is the first guess.
        if (m_kind.groups->currentRow() >= 0)
            m_tree->selectGroup(m_kind.groups->value(u"PR_ID"_s));
    });
}

ExcelImportWindow::~ExcelImportWindow()
{
    if (m_openedGroups)
        m_kind.groups->close();
}

QSpinBox *ExcelImportWindow::addBox(const ImportField &field)
{
    QSpinBox *box = spinBox(this, -1, kMaxColumn, -1);
    box->setObjectName(field.column);
    // A second field with the same column would replace this entry, so column names must be unique
    // across both lists of a Kind.
    m_columns.insert(field.column, box);
    return box;
}

QString ExcelImportWindow::settingsFile()
{
    return ProgramFolder::settingsFile(u"Excel_Aktar.ini"_s);
}

void ExcelImportWindow::loadSettings()
{
    const IniSnapshot ini = IniSnapshot::load(settingsFile());
    const QString &section = m_kind.settingsSection;
    // A missing or non-numeric entry leaves the box at its starting value, and a number outside
    // the box's range is clamped by setValue().
    auto restore = [&](QSpinBox *box, const QString &key) {
        bool ok = false;
        const int v = ini.readString(section, key).toInt(&ok);
        if (ok)
            box->setValue(v);
    };
    for (auto it = m_columns.cbegin(); it != m_columns.cend(); ++it)
        restore(it.value(), it.key());
    restore(m_firstRow, kFirstRowKey);
    restore(m_lastRow, kLastRowKey);
    m_folder = ini.readString(section, kFolderKey);
}

void ExcelImportWindow::saveSettings() const
{
    IniFile ini(settingsFile());
    const QString &section = m_kind.settingsSection;
    for (auto it = m_columns.cbegin(); it != m_columns.cend(); ++it)
        ini.writeString(section, it.key(), QString::number(it.value()->value()));
    ini.writeString(section, kFirstRowKey, QString::number(m_firstRow->value()));
    ini.writeString(section, kLastRowKey, QString::number(m_lastRow->value()));
    // Skipped while no folder is known, so that no blank entry is written.
    if (!m_folder.isEmpty())
        ini.writeString(section, kFolderKey, m_folder);
}

ExcelImport::Mapping ExcelImportWindow::mapping() const
{
    ExcelImport::Mapping m;
    // The left fields come first, then the right, and the loop below adds the columns in the same
    // order. ExcelImport pairs the two lists by index, so they must stay in step.
    m.fields = m_kind.left + m_kind.right;
    for (const ImportField &f : std::as_const(m.fields))
        m.columns << m_columns.value(f.column)->value();
    m.firstRow = m_firstRow->value();
    m.lastRow = m_lastRow->value();
    return m;
}

void ExcelImportWindow::excelDenAktar()
{
    auto &d = ui::Dialogs::instance();
    // Text typed but not yet taken over is turned into a value before value() is read.
    for (QSpinBox *box : {m_firstRow, m_lastRow})
        box->interpretText();
    if (m_firstRow->value() < 1) {
        d.message(this, QString(), u"Aktarım Yapılacak Kayıt Sayısını Seçiniz !"_s, ui::Icon::Warning);
        return;
    }
    const ExcelImport::Mapping map = mapping();
    // Any number below 1 means "not imported", so a mapping of -1 and 0 alone is refused here.
    if (std::none_of(map.columns.cbegin(), map.columns.cend(), [](int c) { return c >= 1; })) {
        d.message(this, u"Uyarı"_s, u"Aktarılacak alanların en az birine kolon numarası giriniz."_s,
                  ui::Icon::Warning);
        return;
    }
    // The group is read once, and the same id is used for the import and for the re-read
    // afterwards.
    const QVariant group = m_tree->currentGroupId();
    if (group.isNull()) {
        d.message(this, u"Uyarı"_s, u"Aktarım yapılacak grubu seçiniz."_s, ui::Icon::Warning);
        return;
    }
    // Saved before the file is asked for, so the boxes are remembered even if the user closes the
    // file dialog.
    saveSettings();

    const QString path = d.openFileName(this, u"Excel Dosyası Seç"_s, m_folder, kFilter);
    if (path.isEmpty())
        return;
    m_folder = QFileInfo(path).absolutePath();
    // The folder is known only now, after saveSettings() has run, so it is written on its own.
    IniFile(settingsFile()).writeString(m_kind.settingsSection, kFolderKey, m_folder);

    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The destructor puts the cursor back on each of the returns below and also when an exception
    // leaves the function.
    struct RestoreCursor
    {
        ~RestoreCursor() { QApplication::restoreOverrideCursor(); }
    } cursor;
    QString error;
    const std::unique_ptr<Sheet> sheet = Sheet::open(path, &error);
    if (!sheet) {
        d.message(this, u"Uyarı"_s, error + u"\nHiçbir kayıt aktarılmadı."_s, ui::Icon::Warning);
        return;
    }
    ExcelImport import(m_kind.card, m_kind.groupColumn, group, map);
    const int rows = import.rowsToRead(*sheet);
    std::unique_ptr<ui::Progress> progress;
    // 200 rows run without a progress, and run() then gets a null pointer. 201 rows give a bar of
    // 402 steps, one per row for reading and one for writing.
    if (rows > kProgressFrom)
        progress = d.progress(this, u"Excel'den aktarılıyor..."_s, 2 * qint64(rows));
    ExcelImport::Outcome outcome = ExcelImport::Outcome::Cancelled;
    if (!Application::guarded([&] { outcome = import.run(*sheet, progress.get()); }))
        return; // the database's error was shown; nothing was written
    // The progress is closed before any message is shown.
    progress.reset();

    switch (outcome) {
    case ExcelImport::Outcome::BadCell:
        d.message(this, u"Uyarı"_s, import.message(), ui::Icon::Warning);
        return;
    case ExcelImport::Outcome::Cancelled:
        d.message(this, u"Bilgi"_s, u"Aktarım iptal edildi; hiçbir kayıt aktarılmadı."_s, ui::Icon::Information);
        return;
    case ExcelImport::Outcome::Imported:
        break;
    }
    // The records are committed by now, so the result of guarded() is ignored: if only the re-read
    // fails, the user is still told what was imported.
    Application::guarded([&] { rereadPage(group); });
    QString text = u"Aktarım İşlemi Tamamlandı.\n%1 kayıt aktarıldı, %2 boş satır atlandı."_s.arg(import.imported())
                       .arg(import.skippedRows());
    // Rows 2 to 500 on a 120-row sheet add the note that it ended at 120. Rows 200 to 500 do not,
    // because that range had no row on the sheet to stop at.
    if (map.lastRow > sheet->rowCount() && map.firstRow <= sheet->rowCount())
        text += u"\nÇalışma sayfası %1. satırda bittiği için aktarım orada durdu."_s.arg(sheet->rowCount());
    d.message(this, u"Bilgi"_s, text, ui::Icon::Information);
    accept();
}

void ExcelImportWindow::rereadPage(const QVariant &group)
{
    // The imported records show in the page's list, in the group they went to.
    Dataset *groups = m_kind.pageGroups;
    Dataset *list = m_kind.pageList;
    if (groups->isActive()) {
        // The position is set after the re-read, and the list follows once the tree stands on the
        // target group.
        groups->requery();
        groups->locate(u"PR_ID"_s, group);
    }
    if (list->isActive())
        list->requery();
    // When the window shows the page's own groups dataset, it has been re-read above and is not
    // read twice.
    if (m_kind.groups != groups && m_kind.groups->isActive())
        m_kind.groups->requery();
}

} // namespace kv
