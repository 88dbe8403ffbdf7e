/*
 * Builds the report designer's dialog and connects its commands to the document, the page canvas,
 * the data tree and the property panel. Edits go to m_doc; its layoutChanged and selectionChanged
 * signals come back to refresh the status line and the page tabs, so the editing slots do not
 * refresh the window themselves. build() has to run before the first refresh, because the labels,
 * tabs and canvas that a refresh uses are created there. Saving runs from save() or saveAs() into
 * writeTo(), whose result also decides whether reject() may close the window.
 */
#include "report/designer/Designer.h"

#include "fb/Error.h"
#include "data/Dataset.h"
#include "report/Engine.h"
#include "report/PreparedReport.h"
#include "report/designer/DataTree.h"
#include "report/designer/DesignDocument.h"
#include "report/designer/PageCanvas.h"
#include "report/preview/PreviewWindow.h"
#include "ui/Dialogs.h"
#include "ui/ErrorDisplay.h"

#include <QAction>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv::report {

namespace {

// Pairs the text of a "Bant Ekle" menu entry with the band kind that the entry adds.
struct BandChoice
{
    const char16_t *text;
    BandKind kind;
};

// build() makes one menu entry per row, in this order. The text also becomes part of the action's
// object name, so changing it changes the name that action() must be given.
constexpr BandChoice BandChoices[] = {
    {u"Rapor Başlığı", BandKind::ReportTitle}, {u"Sayfa Başlığı", BandKind::PageHeader},
    {u"Başlık", BandKind::Header},             {u"Ana Veri", BandKind::MasterData},
    {u"Alt Veri", BandKind::DetailData},       {u"Alt Bilgi", BandKind::Footer},
    {u"Grup Başlığı", BandKind::GroupHeader},  {u"Grup Altı", BandKind::GroupFooter},
    {u"Sayfa Altı", BandKind::PageFooter},     {u"Rapor Özeti", BandKind::ReportSummary},
};

} // namespace

// The engine is kept by reference and has to outlive the dialog. The document is a child of the
// dialog, so Qt deletes it together with the window.
Designer::Designer(Engine &engine, const QStringList &programVariables, QWidget *parent)
    : QDialog(parent), m_engine(engine), m_doc(new DesignDocument(engine, this)), m_programVariables(programVariables)
{
    setObjectName(u"Designer"_s);
    setWindowTitle(u"Rapor Tasarımı"_s);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    resize(1200, 800);
    // Has to come before the connections and the two refreshes below: updateStatus() writes to
    // labels and reads the canvas zoom, and updateTabs() fills the tab bar, all of which are null
    // until build() has run.
    build();
    connect(m_doc, &DesignDocument::layoutChanged, this, [this] {
        updateStatus();
        updateTabs();
    });
    connect(m_doc, &DesignDocument::selectionChanged, this, &Designer::updateStatus);
    // The signals only report later changes, so the starting state is written once by hand.
    updateStatus();
    updateTabs();
}

Designer::~Designer() = default;

QUndoStack *Designer::undoStack() const { return m_doc->undoStack(); }

// Searches children at all depths, so it also finds the band and alignment actions, which belong
// to their menus rather than to the dialog. Gives null when no action has that name.
QAction *Designer::action(const QString &name) const { return findChild<QAction *>(name); }

// Creates an action whose object name is its text, which is how action() finds it again. Adding it
// to the dialog itself lets its shortcut work throughout the window, whether or not a menu or
// toolbar shows the action.
QAction *Designer::command(const QString &text, const QKeySequence &key)
{
    auto *a = new QAction(text, this);
    a->setObjectName(text);
    if (!key.isEmpty())
        a->setShortcut(key);
    addAction(a);
    return a;
}

void Designer::build()
{
    // --- commands ---
    QAction *saveAct = command(u"Kaydet"_s, QKeySequence(Qt::CTRL | Qt::Key_S));
    connect(saveAct, &QAction::triggered, this, &Designer::save);
    QAction *saveAsAct = command(u"Farklı Kaydet"_s, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    connect(saveAsAct, &QAction::triggered, this, &Designer::saveAs);
    QAction *previewAct = command(u"Önizleme"_s, QKeySequence(Qt::CTRL | Qt::Key_P));
    connect(previewAct, &QAction::triggered, this, &Designer::preview);
    QAction *pageAct = command(u"Sayfa Ayarları"_s);
    connect(pageAct, &QAction::triggered, this, &Designer::pageSettings);
    QAction *closeAct = command(u"Kapat"_s);
    // close() reaches reject() through QDialog's close handling, so this command asks about
    // unsaved changes just as the window's close button does.
    connect(closeAct, &QAction::triggered, this, &QWidget::close);

    QAction *undoAct = command(u"Geri Al"_s);
    undoAct->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Z)});
    connect(undoAct, &QAction::triggered, this, &Designer::undo);
    connect(undoStack(), &QUndoStack::canUndoChanged, undoAct, &QAction::setEnabled);
    // The stack emits canUndoChanged only when the answer changes, so the starting state must be
    // set here. The same holds for redo below.
    undoAct->setEnabled(false);
    QAction *redoAct = command(u"Yinele"_s);
    redoAct->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    connect(redoAct, &QAction::triggered, this, &Designer::redo);
    connect(undoStack(), &QUndoStack::canRedoChanged, redoAct, &QAction::setEnabled);
    redoAct->setEnabled(false);

    QAction *deleteAct = command(u"Sil"_s);
    connect(deleteAct, &QAction::triggered, this, &Designer::deleteSelection);
    QAction *deleteBandAct = command(u"Bandı Sil"_s);
    connect(deleteBandAct, &QAction::triggered, this, &Designer::deleteBand);
    QAction *selectAllAct = command(u"Tümünü Seç"_s);
    connect(selectAllAct, &QAction::triggered, this, &Designer::selectAll);

    // One menu object serves the "Ekle" menu, the toolbar button and the context menu. It belongs
    // to the dialog, so none of those places deletes it.
    auto *bandMenu = new QMenu(u"Bant Ekle"_s, this);
    for (const BandChoice &c : BandChoices) {
        QAction *a = bandMenu->addAction(QString::fromUtf16(c.text));
        // The prefix keeps these names apart from the other commands: the master data entry is
        // found as "Bant: Ana Veri".
        a->setObjectName(u"Bant: "_s + QString::fromUtf16(c.text));
        const BandKind kind = c.kind;
        connect(a, &QAction::triggered, this, [this, kind] { addBand(kind); });
    }
    QAction *memoAct = command(u"Metin"_s);
    connect(memoAct, &QAction::triggered, this, &Designer::addMemo);
    QAction *pictureAct = command(u"Resim"_s);
    connect(pictureAct, &QAction::triggered, this, &Designer::addPicture);
    QAction *lineAct = command(u"Çizgi"_s);
    connect(lineAct, &QAction::triggered, this, &Designer::addLine);
    QAction *shapeAct = command(u"Şekil"_s);
    connect(shapeAct, &QAction::triggered, this, &Designer::addShape);
    QAction *richAct = command(u"Zengin Metin"_s);
    connect(richAct, &QAction::triggered, this, &Designer::addRichText);

    auto *alignMenu = new QMenu(u"Hizala"_s, this);
    // Adds one entry to the alignment menu and connects it to a member slot. The entries get
    // object names but are not added to the dialog, unlike those made by command().
    const auto alignAct = [&](const QString &text, void (Designer::*slot)()) {
        QAction *a = alignMenu->addAction(text);
        a->setObjectName(text);
        connect(a, &QAction::triggered, this, slot);
    };
    alignAct(u"Sola Hizala"_s, &Designer::alignLeft);
    alignAct(u"Sağa Hizala"_s, &Designer::alignRight);
    alignAct(u"Üste Hizala"_s, &Designer::alignTop);
    alignAct(u"Alta Hizala"_s, &Designer::alignBottom);
    alignAct(u"Yatay Ortala"_s, &Designer::alignHorizontalCentre);
    alignAct(u"Dikey Ortala"_s, &Designer::alignVerticalCentre);
    alignMenu->addSeparator();
    alignAct(u"Aynı Genişlik"_s, &Designer::sameWidth);
    alignAct(u"Aynı Yükseklik"_s, &Designer::sameHeight);

    QAction *zoomInAct = command(u"Yakınlaştır"_s, QKeySequence(Qt::CTRL | Qt::Key_Plus));
    connect(zoomInAct, &QAction::triggered, this, &Designer::zoomIn);
    QAction *zoomOutAct = command(u"Uzaklaştır"_s, QKeySequence(Qt::CTRL | Qt::Key_Minus));
    connect(zoomOutAct, &QAction::triggered, this, &Designer::zoomOut);
    QAction *zoom100Act = command(u"Gerçek Boyut"_s);
    connect(zoom100Act, &QAction::triggered, this, [this] { setZoom(1.0); });
    QAction *fitAct = command(u"Sayfa Genişliği"_s);
    connect(fitAct, &QAction::triggered, this, &Designer::fitWidth);
    QAction *mmAct = command(u"Milimetre"_s);
    QAction *cmAct = command(u"Santimetre"_s);
    mmAct->setCheckable(true);
    cmAct->setCheckable(true);
    // Checked before anything is connected, so the panel is not told. The panel's own starting
    // unit has to be millimetres for the check mark to be true.
    mmAct->setChecked(true);
    // triggered fires for the user's choice but not for setChecked(), so setUnit() can set the
    // check marks without calling itself again.
    connect(mmAct, &QAction::triggered, this, [this] { setUnit(DisplayUnit::Millimetre); });
    connect(cmAct, &QAction::triggered, this, [this] { setUnit(DisplayUnit::Centimetre); });
    QAction *snapAct = command(u"Kılavuza Hizala"_s);
    snapAct->setCheckable(true);
    // The toggled connection is made further down, once the canvas exists, so this initial check
    // does not reach it. The canvas must start with snapping on by itself to agree with the mark.
    snapAct->setChecked(true);

    // --- menus ---
    auto *menus = new QMenuBar(this);
    QMenu *file = menus->addMenu(u"Dosya"_s);
    file->addActions({saveAct, saveAsAct});
    file->addSeparator();
    file->addActions({previewAct, pageAct});
    file->addSeparator();
    file->addAction(closeAct);
    QMenu *editMenu = menus->addMenu(u"Düzen"_s);
    editMenu->addActions({undoAct, redoAct});
    editMenu->addSeparator();
    editMenu->addActions({deleteAct, deleteBandAct, selectAllAct});
    QMenu *insert = menus->addMenu(u"Ekle"_s);
    insert->addMenu(bandMenu);
    insert->addSeparator();
    insert->addActions({memoAct, pictureAct, lineAct, shapeAct, richAct});
    menus->addMenu(alignMenu);
    QMenu *view = menus->addMenu(u"Görünüm"_s);
    view->addActions({zoomInAct, zoomOutAct, zoom100Act, fitAct});
    view->addSeparator();
    view->addActions({mmAct, cmAct, snapAct});

    auto *bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addActions({saveAct, previewAct, pageAct});
    bar->addSeparator();
    bar->addActions({undoAct, redoAct});
    bar->addSeparator();
    auto *bandButton = new QToolButton(bar);
    bandButton->setText(u"Bant Ekle"_s);
    bandButton->setMenu(bandMenu);
    bandButton->setPopupMode(QToolButton::InstantPopup);
    bar->addWidget(bandButton);
    bar->addActions({memoAct, pictureAct, lineAct, shapeAct, richAct});
    bar->addSeparator();
    bar->addAction(deleteAct);
    auto *alignButton = new QToolButton(bar);
    alignButton->setText(u"Hizala"_s);
    alignButton->setMenu(alignMenu);
    alignButton->setPopupMode(QToolButton::InstantPopup);
    bar->addWidget(alignButton);
    bar->addSeparator();
    // The two toolbar zoom buttons are separate actions without object names; action() finds the
    // zoom commands of the view menu instead.
    QAction *minus = bar->addAction(u"−"_s);
    minus->setToolTip(u"Uzaklaştır"_s);
    connect(minus, &QAction::triggered, this, &Designer::zoomOut);
    m_zoomLabel = new QLabel(bar);
    m_zoomLabel->setMinimumWidth(44);
    m_zoomLabel->setAlignment(Qt::AlignCenter);
    bar->addWidget(m_zoomLabel);
    QAction *plus = bar->addAction(u"+"_s);
    plus->setToolTip(u"Yakınlaştır"_s);
    connect(plus, &QAction::triggered, this, &Designer::zoomIn);

    // --- the three panes ---
    m_tree = new DataTree(this);
    // This class fills the tree once, here. The datasets and the program's variables therefore
    // have to be in place before the designer is constructed.
    m_tree->fill(m_engine, m_engine.layout(), m_programVariables);
    connect(m_tree, &DataTree::fieldActivated, this, &Designer::insertField);

    m_canvas = new PageCanvas(m_doc, this);
    m_scroll = new QScrollArea(this);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The scroll area takes over the canvas as its child. It does not resize it: the canvas fixes
    // its own size from sheet and zoom, and scroll bars appear when that exceeds the viewport.
    m_scroll->setWidget(m_canvas);
    connect(snapAct, &QAction::toggled, this, [this](bool on) { m_canvas->setSnapToGrid(on); });
    connect(m_canvas, &PageCanvas::zoomChanged, this, &Designer::updateStatus);
    // Uses the panel and the cursor label, which are created further down. That works because the
    // signal comes only from mouse movement, after build() has finished. Sheet units are divided
    // by the panel's unit factor and printed with a decimal comma: with a factor of 4, an x of 50
    // reads "12,5".
    connect(m_canvas, &PageCanvas::cursorMoved, this, [this](const QPointF &p) {
        const QLocale tr(QLocale::Turkish);
        const double f = m_panel->unitFactor();
        const QString unit = m_panel->unit() == DisplayUnit::Millimetre ? u"mm"_s : u"cm"_s;
        m_cursorLabel->setText(u"X: %1  Y: %2 %3"_s.arg(tr.toString(p.x() / f, 'f', 1), tr.toString(p.y() / f, 'f', 1), unit));
    });

    m_tabs = new QTabBar(this);
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int i) {
        // The tab bar reports -1 when it has no tab left, which is not a page.
        if (i >= 0)
            m_doc->setPageIndex(i);
    });
    auto *middle = new QWidget(this);
    auto *ml = new QVBoxLayout(middle);
    ml->setContentsMargins(0, 0, 0, 0);
    ml->setSpacing(0);
    ml->addWidget(m_tabs);
    ml->addWidget(m_scroll, 1);

    m_panel = new PropertyPanel(m_doc, this);
    connect(m_panel, &PropertyPanel::pageSettingsRequested, this, &Designer::pageSettings);
    // Double-clicking an object moves the keyboard to the panel's text field, so its text can be
    // typed at once.
    connect(m_canvas, &PageCanvas::objectActivated, this, [this](const ObjectRef &) {
        m_panel->textEdit()->setFocus(Qt::OtherFocusReason);
    });

    auto *split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(m_tree);
    split->addWidget(middle);
    split->addWidget(m_panel);
    split->setStretchFactor(0, 0);
    // Only the middle pane takes up extra width when the window grows; the tree and the panel keep
    // theirs. The sizes below add up to 1200, the width given to the window in the constructor.
    split->setStretchFactor(1, 1);
    split->setStretchFactor(2, 0);
    split->setSizes({190, 690, 320});

    // The canvas's own keys: they must not fire while a text field has the focus.
    for (QAction *a : {deleteAct, selectAllAct}) {
        // command() put these two on the dialog. A WidgetShortcut works for the widgets that hold
        // the action, so they have to leave the dialog and join the canvas. Their parent is still
        // the dialog, so action() keeps finding them.
        removeAction(a);
        m_canvas->addAction(a);
        a->setShortcutContext(Qt::WidgetShortcut);
    }
    deleteAct->setShortcut(QKeySequence::Delete);
    selectAllAct->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));

    // Right click: the object or band under the pointer, then what can be done to it.
    m_canvas->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_canvas, &QWidget::customContextMenuRequested, this,
            [this, deleteAct, deleteBandAct, bandMenu, alignMenu, memoAct, pictureAct, lineAct, shapeAct,
             richAct](const QPoint &pos) {
                const QPointF at = m_canvas->toSheet(pos);
                // The tolerance is given in sheet units, so three pixels are divided by the zoom:
                // at zoom 2 it is 1.5 units, at zoom 0.5 it is 6.
                const ObjectRef hit = m_doc->objectAt(at, 3 / m_canvas->zoom());
                if (hit.index >= 0) {
                    // Right-clicking an object that is already selected keeps the whole selection;
                    // otherwise the alignment entries would be left with a single object to work
                    // on.
                    if (!m_doc->selectedObjects().contains(hit))
                        m_doc->select({hit});
                } else {
                    m_doc->selectBand(m_doc->bandAt(at));
                }
                // The menu lives only for this click. It borrows the actions and submenus without
                // owning them, so its destruction leaves them intact for the menu bar and the
                // toolbar.
                QMenu menu(this);
                menu.addActions({deleteAct, deleteBandAct});
                menu.addSeparator();
                menu.addMenu(alignMenu);
                menu.addMenu(bandMenu);
                menu.addSeparator();
                menu.addActions({memoAct, pictureAct, lineAct, shapeAct, richAct});
                menu.exec(m_canvas->mapToGlobal(pos));
            });

    auto *status = new QWidget(this);
    auto *sl = new QHBoxLayout(status);
    sl->setContentsMargins(4, 0, 4, 0);
    m_fileLabel = new QLabel(status);
    m_cursorLabel = new QLabel(status);
    sl->addWidget(m_fileLabel, 1);
    sl->addWidget(m_cursorLabel);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setMenuBar(menus);
    layout->addWidget(bar);
    layout->addWidget(split, 1);
    layout->addWidget(status);

    // Enter in a field of the panel must not press a button of the dialog.
    for (QPushButton *b : findChildren<QPushButton *>()) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
}

// The page is fitted at the first showing because the viewport has no meaningful width before the
// window is laid out. Later showings keep the zoom the user has chosen.
void Designer::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (!m_shownOnce) {
        m_shownOnce = true;
        fitWidth();
    }
}

// Composes the line from the file name, a mark for unsaved changes and the selection: the name of
// a single object, the number of several, or else the name of the selected band. One selected memo
// gives, for example, "fatura.fr3  —  değiştirildi  |  Memo1".
void Designer::updateStatus()
{
    const QString file = m_engine.fileName();
    QString text = file.isEmpty() ? u"Yeni rapor (kaydedilmedi)"_s : QFileInfo(file).fileName();
    if (m_doc->isModified())
        text += u"  —  değiştirildi"_s;
    const auto &sel = m_doc->selectedObjects();
    if (sel.size() == 1) {
        if (const ReportObject *o = m_doc->object(sel.first()))
            text += u"  |  "_s + o->name;
    } else if (sel.size() > 1) {
        text += u"  |  %1 nesne seçili"_s.arg(sel.size());
    } else if (const Band *b = m_doc->band(m_doc->selection().band)) {
        text += u"  |  "_s + b->name;
    }
    m_fileLabel->setText(text);
    // The first percent sign stays as text and "%1" is replaced, so a zoom of 1.25 reads "%125",
    // with the sign in front as Turkish writes it.
    m_zoomLabel->setText(u"%%1"_s.arg(qRound(m_canvas->zoom() * 100)));
}

// Brings the tab bar in line with the pages while reusing existing tabs. With three tabs and two
// pages, the last tab goes and the other two are renamed. The bar is hidden while there is a
// single page.
void Designer::updateTabs()
{
    const Layout &l = m_engine.layout();
    // Adding, removing or selecting a tab would otherwise emit currentChanged, and its handler
    // would switch the document's page in the middle of the update.
    const QSignalBlocker block(m_tabs);
    while (m_tabs->count() > int(l.pages.size()))
        m_tabs->removeTab(m_tabs->count() - 1);
    for (int i = 0; i < int(l.pages.size()); ++i) {
        const QString name = l.pages[size_t(i)].name.isEmpty() ? u"Sayfa %1"_s.arg(i + 1) : l.pages[size_t(i)].name;
        if (i < m_tabs->count())
            m_tabs->setTabText(i, name);
        else
            m_tabs->addTab(name);
    }
    m_tabs->setCurrentIndex(m_doc->pageIndex());
    m_tabs->setVisible(l.pages.size() > 1);
}

// --- file ---

bool Designer::writeTo(const QString &path)
{
    QString error;
    if (!m_engine.save(path, &error)) {
        ui::Dialogs::instance().message(this, u"Hata"_s, error, ui::Icon::Error);
        return false;
    }
    m_doc->markSaved();
    updateStatus();
    return true;
}

bool Designer::save()
{
    const QString file = m_engine.fileName();
    if (file.isEmpty())
        return saveAs();
    return writeTo(file);
}

// Starts from the layout's own file name, or from the suggested path when it has none. A cancelled
// dialog returns an empty path and counts as not saved, which makes reject() keep the window open.
bool Designer::saveAs()
{
    const QString current = m_engine.fileName().isEmpty() ? m_suggestedPath : m_engine.fileName();
    QString path = ui::Dialogs::instance().saveFileName(this, u"Farklı Kaydet"_s, current, u"Rapor şablonu (*.fr3)"_s,
                                                        u"fr3"_s);
    if (path.isEmpty())
        return false;
    // "rapor" becomes "rapor.fr3", while a name with any suffix, such as "rapor.bak", is kept as
    // typed.
    if (QFileInfo(path).suffix().isEmpty())
        path += u".fr3"_s;
    return writeTo(path);
}

// Runs for Escape and for closing the window. The answer is negative for Cancel, positive for Yes
// and zero for No.
void Designer::reject()
{
    if (m_doc->isModified()) {
        const int answer = ui::Dialogs::instance().questionYesNoCancel(
            this, u"Rapor Tasarımı"_s, u"Değişiklikler kaydedilsin mi?"_s, ui::Icon::Question);
        if (answer < 0)
            return;
        // If saving fails or its file dialog is cancelled, the window stays open with the changes
        // still in it.
        if (answer > 0 && !save())
            return;
        if (answer == 0)
            m_doc->revertToSaved(); // the program's engine goes on with the layout as saved
    }
    QDialog::reject();
}

// Preparing the report can throw, for instance while it is being filled; the error is then shown
// and no preview window opens. The result is declared outside the try block because the window
// takes ownership of it afterwards.
void Designer::preview()
{
    QStringList notes;
    std::unique_ptr<PreparedReport> prepared;
    try {
        prepared = m_engine.prepare(&notes);
    } catch (const std::exception &e) {
        ui::showError(this, e);
        return;
    }
    PreviewWindow w(std::move(prepared), notes, this);
    ui::ModalOpener::exec(&w);
}

// The dialog works on settings read from the page, so cancelling leaves the layout untouched. Only
// accepted settings reach setPageSettings(), which can also be called without the dialog.
void Designer::pageSettings()
{
    PageSettingsDialog d(PageSettings::of(m_doc->page()), this);
    if (ui::ModalOpener::exec(&d) == QDialog::Accepted)
        setPageSettings(d.settings());
}

void Designer::setPageSettings(const PageSettings &settings)
{
    m_doc->change(u"Sayfa ayarları"_s, [&](Layout &, Page &p) { settings.applyTo(p); });
}

// --- editing ---

void Designer::undo() { undoStack()->undo(); }
void Designer::redo() { undoStack()->redo(); }

void Designer::addBand(BandKind kind) { m_doc->addBand(kind); }

void Designer::deleteBand()
{
    m_doc->deleteBand(m_doc->currentBand());
}

// Picks the band index for a new object, or -1 when the page has no band to offer. A band that is
// already current wins, even over the data band of the given dataset. Dataset names are compared
// without regard to case, and an empty name skips that search.
int Designer::bandForNewObject(const QString &dataset) const
{
    if (const int band = m_doc->currentBand(); band >= 0)
        return band;
    const Page &p = m_doc->page();
    // Else the data band of that dataset, a data band, the first band.
    for (int i = 0; i < int(p.bands.size()); ++i)
        if (p.bands[size_t(i)].dataLevel() > 0 && !dataset.isEmpty() &&
            p.bands[size_t(i)].dataSetName.compare(dataset, Qt::CaseInsensitive) == 0)
            return i;
    for (int i = 0; i < int(p.bands.size()); ++i)
        if (p.bands[size_t(i)].dataLevel() > 0)
            return i;
    const auto slots = m_doc->bandSlots();
    return slots.empty() ? -1 : slots.front().band;
}

void Designer::addObject(ObjectKind kind)
{
    const int band = bandForNewObject({});
    if (band < 0) {
        ui::Dialogs::instance().message(this, u"Uyarı"_s, u"Önce sayfaya bir bant ekleyin."_s, ui::Icon::Warning);
        return;
    }
    m_doc->addObject(kind, band);
    // Moves the keyboard to the page, so the arrow keys and Delete act there and not in the pane
    // used before.
    m_canvas->setFocus(Qt::OtherFocusReason);
}

void Designer::deleteSelection() { m_doc->deleteSelection(); }
void Designer::selectAll() { m_doc->selectAll(); }
void Designer::alignLeft() { m_doc->align(Alignment::Left); }
void Designer::alignRight() { m_doc->align(Alignment::Right); }
void Designer::alignTop() { m_doc->align(Alignment::Top); }
void Designer::alignBottom() { m_doc->align(Alignment::Bottom); }
void Designer::alignHorizontalCentre() { m_doc->align(Alignment::HorizontalCentre); }
void Designer::alignVerticalCentre() { m_doc->align(Alignment::VerticalCentre); }
void Designer::sameWidth() { m_doc->align(Alignment::SameWidth); }
void Designer::sameHeight() { m_doc->align(Alignment::SameHeight); }

// Both steps use the same factor, so one undoes the other: 100 becomes 125 and then 100 again. At
// the canvas's limits this no longer holds, because setZoom() there cuts the value off.
void Designer::zoomIn() { setZoom(m_canvas->zoom() * 1.25); }
void Designer::zoomOut() { setZoom(m_canvas->zoom() / 1.25); }

void Designer::setZoom(double zoom)
{
    m_canvas->setZoom(zoom);
    updateStatus();
}

// Chooses the zoom at which sheet plus both canvas margins fill the viewport: 600 pixels left for
// a sheet 800 units wide give 0.75. A viewport that leaves 50 pixels or fewer, or a sheet without
// width, changes nothing.
void Designer::fitWidth()
{
    const int available = m_scroll->viewport()->width() - 2 * PageCanvas::Margin;
    const double sheet = m_doc->sheetSize().width();
    if (available > 50 && sheet > 0)
        setZoom(available / sheet);
}

// The two unit actions are not in an exclusive group, so both marks are set here. This also
// restores the mark when the user clicks the unit already in use, which would otherwise uncheck
// it.
void Designer::setUnit(DisplayUnit unit)
{
    m_panel->setUnit(unit);
    if (QAction *mm = action(u"Milimetre"_s))
        mm->setChecked(unit == DisplayUnit::Millimetre);
    if (QAction *cm = action(u"Santimetre"_s))
        cm->setChecked(unit == DisplayUnit::Centimetre);
}

void Designer::insertField(const QString &dataset, const QString &field)
{
    const QString expression =
        dataset.isEmpty() ? u'[' + field + u']' : DesignDocument::fieldExpression(dataset, field);
    const auto &sel = m_doc->selectedObjects();
    // Only a single selected memo takes the text. With several objects selected, or one of another
    // kind, a new memo is created instead.
    const ReportObject *memo = sel.size() == 1 ? m_doc->object(sel.first()) : nullptr;
    if (memo && (memo->kind == ObjectKind::Memo || memo->kind == ObjectKind::SysMemo)) {
        // At the text cursor of the panel, which shows this memo's text.
        QPlainTextEdit *edit = m_panel->textEdit();
        // With "Ad: " in the field and the cursor at 4, inserting "[Cari]" gives "Ad: [Cari]" and
        // the cursor ends up at 10.
        const int at = edit->textCursor().position();
        QString text = edit->toPlainText();
        text.insert(at, expression);
        // The text field separates lines with "\n" but the layout stores "\r\n", so the text is
        // converted before it goes into the object.
        const QString stored = QString(text).replace(u"\n"_s, u"\r\n"_s);
        m_doc->editObjects(u"Alan ekle"_s, [&](ReportObject &o) { o.text = stored; });
        QTextCursor c = edit->textCursor();
        // The position is limited to the length of whatever text the field holds after the edit,
        // since a cursor cannot be placed beyond the end.
        c.setPosition(qMin(int(at + expression.size()), int(edit->toPlainText().size())));
        edit->setTextCursor(c);
        return;
    }
    const int band = bandForNewObject(dataset);
    if (band < 0) {
        ui::Dialogs::instance().message(this, u"Uyarı"_s, u"Önce sayfaya bir bant ekleyin."_s, ui::Icon::Warning);
        return;
    }
    m_doc->addFieldMemo(dataset, field, band);
}

} // namespace kv::report
