// The report designer on in-memory data: a memo placed, moved and resized with the
// mouse and keys, formatted, saved and printed where it was put; undo and redo;
// saving a layout that has no file; the data tree; closing with changes; bands,
// page settings and preview; the shipped quotation template and the program's opener.

#include "data/Dataset.h"
#include "printing/Yazdir.h"
#include "report/DataSource.h"
#include "report/DelphiStream.h"
#include "report/Engine.h"
#include "report/LayoutXml.h"
#include "report/PreparedReport.h"
#include "report/designer/DataTree.h"
#include "report/designer/DesignDocument.h"
#include "report/designer/Designer.h"
#include "report/designer/PageCanvas.h"
#include "report/designer/PageSettingsDialog.h"
#include "report/designer/PropertyPanel.h"
#include "report/preview/PreviewWindow.h"
#include "ui/Dialogs.h"
#include "ui/RichTextEditor.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFontDialog>
#include <QImage>
#include <QLineEdit>
#include <QMap>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QUndoStack>

using namespace Qt::StringLiterals;
using namespace kv::report;

namespace {

constexpr double Mm = UnitsPerMm;

// One master band of "Satis" with the item name in its first 50 mm; a title above.
QString writeLayout(const QString &folder, const QString &name = u"satis.fr3"_s)
{
    const QString path = folder + u'/' + name;
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="6.0">
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">
    <TfrxReportTitle Name="ReportTitle1" Left="0" Top="0" Width="718,1102" Height="37,7953">
      <TfrxMemoView Name="Baslik" Left="0" Top="0" Width="377,9528" Height="18,8976" Text="Satışlar"/>
    </TfrxReportTitle>
    <TfrxMasterData Name="MasterData1" Left="0" Top="60" Width="718,1102" Height="22,6772" DataSetName="Satis">
      <TfrxMemoView Name="Ad" Left="0" Top="0" Width="188,9764" Height="18,8976" Text="[Satis.&#34;AD&#34;]"/>
    </TfrxMasterData>
  </TfrxReportPage>
</TfrxReport>
)");
    return path;
}

std::shared_ptr<TableSource> salesData()
{
    return std::make_shared<TableSource>(QStringList{u"AD"_s, u"TUTAR"_s, u"TARIH"_s},
                                         QList<QVariantList>{{u"Kalem"_s, 1234.5, QDate(2026, 3, 2)}});
}

void sendMouse(QWidget *w, QEvent::Type type, const QPointF &pos, Qt::KeyboardModifiers mods = {})
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, pos, w->mapToGlobal(pos), button, buttons, mods);
    QApplication::sendEvent(w, &e);
}

// A press, a few moves and a release, as a hand would drag.
void drag(QWidget *w, const QPointF &from, const QPointF &to, Qt::KeyboardModifiers mods = {})
{
    sendMouse(w, QEvent::MouseButtonPress, from, mods);
    for (int i = 1; i <= 4; ++i)
        sendMouse(w, QEvent::MouseMove, from + (to - from) * i / 4.0, mods);
    sendMouse(w, QEvent::MouseButtonRelease, to, mods);
}

void click(QWidget *w, const QPointF &at, Qt::KeyboardModifiers mods = {})
{
    sendMouse(w, QEvent::MouseButtonPress, at, mods);
    sendMouse(w, QEvent::MouseButtonRelease, at, mods);
}

// Widget position of a point given in a band's coordinates.
QPointF inBand(const Designer &d, int band, const QPointF &local)
{
    return d.canvas()->toWidget(d.document()->bandOrigin(band) + local);
}

QPointF centreOf(const Designer &d, const ObjectRef &ref)
{
    return d.canvas()->toWidget(d.document()->objectRect(ref).center());
}

bool near(double a, double b) { return qAbs(a - b) < 1e-3; }

const ReportObject *named(const Layout &l, const QString &name)
{
    for (const Page &p : l.pages)
        for (const Band &b : p.bands)
            for (const ReportObject &o : b.objects)
                if (o.name == name)
                    return &o;
    return nullptr;
}

struct Word
{
    QString text;
    double x = 0, y = 0; // points from the page's top-left
};

QList<Word> pdfWords(const PreparedReport &r, const QString &folder)
{
    const QString pdf = folder + u"/cikti.pdf"_s;
    QString error;
    if (!r.exportPdf(pdf, &error))
        return {};
    QProcess p;
    p.start(u"pdftotext"_s, {u"-bbox"_s, pdf, u"-"_s});
    p.waitForFinished(30000);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression re(uR"re(<word xMin="([\d.]+)" yMin="([\d.]+)"[^>]*>([^<]*)</word>)re"_s);
    QList<Word> out;
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        out << Word{m.captured(3), m.captured(1).toDouble(), m.captured(2).toDouble()};
    }
    return out;
}

QString pdfFonts(const QString &folder)
{
    QProcess p;
    p.start(u"pdffonts"_s, {folder + u"/cikti.pdf"_s});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

const Word *findWord(const QList<Word> &words, const QString &text)
{
    for (const Word &w : words)
        if (w.text == text)
            return &w;
    return nullptr;
}

// A one-row source for each dataset the layout's texts and bindings name, with the
// fields they use, as the program binds its datasets before designing.
void bindWhatTheLayoutUses(Engine &target, const QString &path)
{
    Engine reader;
    QString error;
    reader.load(path, &error);
    QMap<QString, QStringList> fields;
    static const QRegularExpression re(u"\\[(\\w+)\\.\"([^\"]+)\"\\]"_s);
    for (const Band &b : reader.layout().pages[0].bands)
        for (const ReportObject &o : b.objects) {
            for (auto it = re.globalMatch(o.text); it.hasNext();) {
                const auto m = it.next();
                if (!fields[m.captured(1)].contains(m.captured(2)))
                    fields[m.captured(1)] << m.captured(2);
            }
            if (!o.dataField.isEmpty() && !fields[o.dataSetName].contains(o.dataField))
                fields[o.dataSetName] << o.dataField;
        }
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        target.bind(it.key(), std::make_shared<TableSource>(it.value(), QList<QVariantList>{}));
}

void showAtFullSize(Designer &d)
{
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    d.setZoom(1.0);
}

} // namespace

class TestDesigner : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { kv::ui::ModalOpener::setHook({}); }

    // A field double-clicked into the master band, dragged with the mouse (snapping to
    // the millimetre grid), nudged with the arrows, widened with Shift+arrow and a handle,
    // made bold, 12 pt and numeric; saved, read by a fresh engine and printed: the
    // formatted value stands where the memo was put, in a bold font.
    void placedMemoPrintsWhereItWasPut()
    {
        QTemporaryDir dir;
        kv::ui::ScopedScriptedDialogs dialogs;
        const QString path = writeLayout(dir.path());
        Engine engine;
        engine.bind(u"Satis"_s, salesData());
        QString error;
        QVERIFY(engine.load(path, &error));
        Designer d(engine);
        showAtFullSize(d);
        DesignDocument *doc = d.document();
        PageCanvas *canvas = d.canvas();

        // A click on the empty part of the master band selects the band.
        const int master = 1;
        click(canvas, inBand(d, master, {600, 10}));
        QCOMPARE(doc->selection().band, master);
        QVERIFY(doc->selectedObjects().isEmpty());

        // Double click on the field: a memo bound to it, beside the name.
        QTreeWidgetItem *tutar = d.dataTree()->fieldItem(u"Satis"_s, u"TUTAR"_s);
        QVERIFY(tutar);
        Q_EMIT d.dataTree()->itemDoubleClicked(tutar, 0);
        const Band &band = doc->page().bands[master];
        QCOMPARE(int(band.objects.size()), 2);
        const ObjectRef memo{master, 1};
        QCOMPARE(doc->selectedObjects(), QList<ObjectRef>{memo});
        QCOMPARE(doc->object(memo)->text, u"[Satis.\"TUTAR\"]"_s);
        QCOMPARE(doc->object(memo)->dataSetName, u"Satis"_s);
        QCOMPARE(doc->object(memo)->dataField, u"TUTAR"_s);
        QVERIFY(qAbs(doc->object(memo)->rect.left() - 50 * Mm) < 0.001);
        const QString memoName = doc->object(memo)->name;

        // Dragged 189 px at 100 %: it lands on the 100 mm line.
        const QPointF grab = centreOf(d, memo);
        drag(canvas, grab, grab + QPointF(189, 0));
        QVERIFY(near(doc->object(memo)->rect.left(), 100 * Mm));
        QCOMPARE(doc->object(memo)->rect.top(), 0.0);

        // Arrow: one grid step; Shift+arrow: one step wider.
        QTest::keyClick(canvas, Qt::Key_Right);
        QVERIFY(near(doc->object(memo)->rect.left(), 101 * Mm));
        QTest::keyClick(canvas, Qt::Key_Right, Qt::ShiftModifier);
        QVERIFY(near(doc->object(memo)->rect.width(), 26 * Mm));

        // The right-hand handle dragged 38 px: the right edge snaps to 137 mm.
        const QPointF handle = canvas->handlePos(memo, 3);
        drag(canvas, handle, handle + QPointF(38, 0));
        QVERIFY2(near(doc->object(memo)->rect.width(), 36 * Mm),
                 qPrintable(QString::number(doc->object(memo)->rect.width() / Mm)));
        QVERIFY(near(doc->object(memo)->rect.left(), 101 * Mm));

        // Ctrl+arrow: one layout unit, off the grid.
        QTest::keyClick(canvas, Qt::Key_Left, Qt::ControlModifier);
        const double left = 101 * Mm - 1;
        QVERIFY(near(doc->object(memo)->rect.left(), left));

        // Font and display format through the property panel.
        PropertyPanel *panel = d.propertyPanel();
        QCOMPARE(panel->shownPage(), 0);
        panel->boldBox()->click();
        panel->fontSizeBox()->setValue(12);
        panel->formatKindBox()->setCurrentIndex(1);
        Q_EMIT panel->formatKindBox()->activated(1);
        QCOMPARE(doc->object(memo)->displayFormat.formatStr, u"%2.2n"_s);
        panel->formatBox()->setEditText(u"%2.2n TL"_s);
        QCOMPARE(doc->object(memo)->font.style, int(Font::Bold));
        QCOMPARE(doc->object(memo)->font.height, -16);

        QVERIFY(d.save());
        QVERIFY(dialogs.records.isEmpty());
        QVERIFY(!doc->isModified());

        // A fresh engine reads what was saved.
        Engine fresh;
        fresh.bind(u"Satis"_s, salesData());
        QVERIFY(fresh.load(path, &error));
        const ReportObject *saved = named(fresh.layout(), memoName);
        QVERIFY(saved);
        QVERIFY(qAbs(saved->rect.left() - left) < 0.01);
        QVERIFY(qAbs(saved->rect.width() - 36 * Mm) < 0.01);
        QCOMPARE(saved->displayFormat.kind, DisplayFormat::Kind::Numeric);
        QCOMPARE(saved->displayFormat.formatStr, u"%2.2n TL"_s);

        const auto report = fresh.prepare();
        const QList<Word> words = pdfWords(*report, dir.path());
        const Word *value = findWord(words, u"1.234,50"_s);
        const Word *name = findWord(words, u"Kalem"_s);
        QVERIFY2(value && name, "the printed values are missing");
        QVERIFY(findWord(words, u"TL"_s));
        // Points: the left margin, the memo's left and its text gap.
        const double expectedX = (10 * Mm + left + 2) * 0.75;
        QVERIFY2(qAbs(value->x - expectedX) < 1.5, qPrintable(u"x %1, expected %2"_s.arg(value->x).arg(expectedX)));
        QVERIFY2(qAbs(value->y - name->y) < 3, "not on the item's row");
        QVERIFY(pdfFonts(dir.path()).contains(u"Bold"_s));
    }

    // Undo puts back what a move, a delete, a property change and typing changed, and
    // redo does it again; typing in the text field is one step; Ctrl+Z and Ctrl+Y work.
    void undoAndRedo()
    {
        QTemporaryDir dir;
        kv::ui::ScopedScriptedDialogs dialogs;
        Engine engine;
        engine.bind(u"Satis"_s, salesData());
        QString error;
        QVERIFY(engine.load(writeLayout(dir.path()), &error));
        Designer d(engine);
        showAtFullSize(d);
        DesignDocument *doc = d.document();
        const Layout original = engine.layout();
        const ObjectRef ad{1, 0};

        // Move with the mouse.
        click(d.canvas(), centreOf(d, ad));
        QCOMPARE(doc->selectedObjects(), QList<ObjectRef>{ad});
        drag(d.canvas(), centreOf(d, ad), centreOf(d, ad) + QPointF(76, 0));
        const QRectF moved = doc->object(ad)->rect;
        QVERIFY(near(moved.left(), 20 * Mm));
        d.undo();
        QCOMPARE(engine.layout(), original);
        QCOMPARE(doc->selectedObjects(), QList<ObjectRef>{ad});
        d.redo();
        QCOMPARE(doc->object(ad)->rect, moved);

        // Delete with the key.
        const Layout beforeDelete = engine.layout();
        QTest::keyClick(d.canvas(), Qt::Key_Delete);
        QVERIFY(doc->page().bands[1].objects.empty());
        d.undo();
        QCOMPARE(engine.layout(), beforeDelete);
        d.redo();
        QVERIFY(doc->page().bands[1].objects.empty());
        d.undo();

        // A property: the panel follows undo and redo.
        doc->select({ad});
        d.propertyPanel()->italicBox()->click();
        QVERIFY(doc->object(ad)->font.style & Font::Italic);
        d.undo();
        QVERIFY(!(doc->object(ad)->font.style & Font::Italic));
        QVERIFY(!d.propertyPanel()->italicBox()->isChecked());
        d.redo();
        QVERIFY(d.propertyPanel()->italicBox()->isChecked());

        // Typing: every key changes the memo, and one undo takes the whole word back.
        QPlainTextEdit *text = d.propertyPanel()->textEdit();
        text->setFocus();
        text->moveCursor(QTextCursor::End);
        const int steps = d.undoStack()->count();
        QTest::keyClicks(text, u" adet"_s);
        QCOMPARE(doc->object(ad)->text, u"[Satis.\"AD\"] adet"_s);
        QCOMPARE(d.undoStack()->count(), steps + 1);
        d.undo();
        QCOMPARE(doc->object(ad)->text, u"[Satis.\"AD\"]"_s);
        QCOMPARE(text->toPlainText(), u"[Satis.\"AD\"]"_s);

        // The keys of the window.
        d.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        d.canvas()->setFocus();
        QTest::keyClick(d.canvas(), Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(!(doc->object(ad)->font.style & Font::Italic));
        QTest::keyClick(d.canvas(), Qt::Key_Y, Qt::ControlModifier);
        QVERIFY(doc->object(ad)->font.style & Font::Italic);

        // Back to the start, step by step, is the layout as opened and not modified.
        while (d.undoStack()->canUndo())
            d.undo();
        QCOMPARE(engine.layout(), original);
        QVERIFY(!doc->isModified());
    }

    // The panel's fields each change the selected memo at once, as one step to undo:
    // sizes shown in centimetres, the font dialog, colours, frame, alignment, the data
    // field the text follows, the name (refused when taken); pictures from a file (a
    // file that is no picture is refused) and the rich text editor.
    void propertyPanelEdits()
    {
        QTemporaryDir dir;
        kv::ui::ScopedScriptedDialogs dialogs;
        Engine engine;
        engine.bind(u"Satis"_s, salesData());
        QString error;
        QVERIFY(engine.load(writeLayout(dir.path()), &error));
        Designer d(engine);
        showAtFullSize(d);
        DesignDocument *doc = d.document();
        PropertyPanel *panel = d.propertyPanel();
        doc->selectBand(1);
        d.insertField(u"Satis"_s, u"TUTAR"_s);
        const ObjectRef memo{1, 1};
        const auto obj = [&] { return *doc->object(memo); };
        QUndoStack *undo = d.undoStack();
        int steps = undo->count();
        const auto oneStep = [&] {
            const bool ok = undo->count() == steps + 1;
            steps = undo->count();
            return ok;
        };

        d.setUnit(DisplayUnit::Centimetre);
        QCOMPARE(panel->leftBox()->value(), 5.0);
        QCOMPARE(panel->widthBox()->value(), 2.5);
        panel->leftBox()->setValue(7.5);
        QVERIFY(near(obj().rect.left(), 7.5 * UnitsPerCm));
        QVERIFY(oneStep());
        panel->heightBox()->setValue(1);
        QVERIFY(near(obj().rect.height(), UnitsPerCm));
        QVERIFY(oneStep());

        kv::ui::ModalOpener::setHook([](QDialog *w) {
            if (auto *f = qobject_cast<QFontDialog *>(w)) {
                QFont font(u"DejaVu Serif"_s, 14);
                font.setItalic(true);
                f->setCurrentFont(font);
                return int(QDialog::Accepted);
            }
            if (auto *c = qobject_cast<QColorDialog *>(w)) {
                c->setCurrentColor(QColor(255, 0, 0));
                return int(QDialog::Accepted);
            }
            return int(QDialog::Rejected);
        });
        panel->chooseFont();
        QCOMPARE(obj().font.name, u"DejaVu Serif"_s);
        QCOMPARE(obj().font.height, -19);
        QCOMPARE(obj().font.style, int(Font::Italic));
        QVERIFY(oneStep());
        QCOMPARE(panel->fontSizeBox()->value(), 14);
        QVERIFY(panel->italicBox()->isChecked());
        panel->chooseFillColor();
        QCOMPARE(toRgba(obj().fillColor), 0xFFFF0000u);
        QVERIFY(oneStep());
        panel->chooseFontColor();
        QCOMPARE(toRgba(obj().font.color), 0xFFFF0000u);
        QVERIFY(oneStep());
        panel->clearFill();
        QCOMPARE(obj().fillColor, ColorNone);
        QVERIFY(oneStep());
        // A cancelled colour dialog changes nothing.
        kv::ui::ModalOpener::setHook([](QDialog *) { return int(QDialog::Rejected); });
        panel->chooseFrameColor();
        QCOMPARE(undo->count(), steps);

        panel->frameSideBox(3)->click();
        panel->frameSideBox(0)->click();
        QCOMPARE(obj().frame.sides, Frame::Bottom | Frame::Left);
        panel->frameWidthBox()->setValue(2);
        QCOMPARE(obj().frame.width, 2.0);
        panel->hAlignBox()->setCurrentIndex(1);
        Q_EMIT panel->hAlignBox()->activated(1);
        QCOMPARE(obj().hAlign, HAlign::Right);
        panel->wordWrapBox()->click();
        QVERIFY(!obj().wordWrap);
        panel->stretchBox()->setCurrentIndex(1);
        Q_EMIT panel->stretchBox()->activated(1);
        QCOMPARE(obj().stretchMode, StretchMode::ActualHeight);
        QCOMPARE(undo->count(), steps + 6);
        steps = undo->count();

        // The text follows the field while it shows the field.
        panel->dataFieldBox()->setCurrentText(u"AD"_s);
        Q_EMIT panel->dataFieldBox()->activated(panel->dataFieldBox()->currentIndex());
        QCOMPARE(obj().dataField, u"AD"_s);
        QCOMPARE(obj().text, u"[Satis.\"AD\"]"_s);

        panel->nameEdit()->setText(u"Ad"_s);
        Q_EMIT panel->nameEdit()->editingFinished();
        QCOMPARE(dialogs.last()->caption, u"Uyarı"_s);
        QVERIFY(obj().name != u"Ad"_s);
        QCOMPARE(panel->nameEdit()->text(), obj().name);
        panel->nameEdit()->setText(u"Tutar"_s);
        Q_EMIT panel->nameEdit()->editingFinished();
        QCOMPARE(obj().name, u"Tutar"_s);

        // Pictures.
        d.addPicture();
        const ObjectRef picture{1, 2};
        QCOMPARE(doc->selectedObjects(), QList<ObjectRef>{picture});
        QImage image(8, 4, QImage::Format_RGB32);
        image.fill(Qt::blue);
        const QString png = dir.path() + u"/logo.png"_s;
        QVERIFY(image.save(png));
        const QString notPicture = dir.path() + u"/not.png"_s;
        QFile bad(notPicture);
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("not a picture");
        bad.close();
        dialogs.answers = {notPicture};
        panel->loadPicture();
        QCOMPARE(dialogs.last()->caption, u"Hata"_s);
        QVERIFY(doc->object(picture)->picture.isEmpty());
        dialogs.answers = {png};
        panel->loadPicture();
        QCOMPARE(QImage::fromData(doc->object(picture)->picture).size(), QSize(8, 4));

        // Rich text through its editor, printed.
        d.addRichText();
        const ObjectRef rich{1, 3};
        kv::ui::ModalOpener::setHook([](QDialog *w) {
            auto *editor = w->findChild<kv::ui::RichTextEditor *>();
            if (!editor)
                return int(QDialog::Rejected);
            editor->textEdit()->setPlainText(u"Teşekkürler"_s);
            return int(QDialog::Accepted);
        });
        panel->editRichText();
        QVERIFY(!doc->object(rich)->rtf.isEmpty());
        QVERIFY(d.save());
        Engine fresh;
        fresh.bind(u"Satis"_s, salesData());
        QVERIFY(fresh.load(engine.fileName(), &error));
        const QString printed = fresh.prepare()->pageText(0);
        QVERIFY2(printed.contains(u"Teşekkürler"_s), qPrintable(printed));
        QVERIFY2(printed.contains(u"Kalem"_s), qPrintable(printed));
        QCOMPARE(QImage::fromData(named(fresh.layout(), doc->object(picture)->name)->picture).size(), QSize(8, 4));
    }

    // A layout without a file asks where to save; cancelling writes nothing; the answer
    // is where it goes. "Farklı Kaydet" always asks; a folder that cannot be written
    // gives the error message and keeps the changes.
    void savingWithoutFileName()
    {
        QTemporaryDir dir;
        kv::ui::ScopedScriptedDialogs dialogs;
        Engine engine;
        QString error;
        const QString missing = dir.path() + u"/yok.fr3"_s;
        QVERIFY(engine.load(missing, &error));
        QVERIFY(engine.fileName().isEmpty());
        Designer d(engine);
        d.setSuggestedPath(missing);
        QCOMPARE(int(engine.layout().pages.size()), 1); // a sheet to draw on
        d.addBand(BandKind::MasterData);
        d.addMemo();
        QVERIFY(d.document()->isModified());

        dialogs.answers = {QString()};
        QVERIFY(!d.save());
        QCOMPARE(dialogs.records.size(), 1);
        QCOMPARE(dialogs.records[0].kind, u"save"_s);
        QCOMPARE(dialogs.records[0].text, u"Rapor şablonu (*.fr3)"_s);
        QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
        QVERIFY(d.document()->isModified());

        const QString chosen = dir.path() + u"/yeni"_s; // the suffix is added
        dialogs.answers = {chosen};
        QVERIFY(d.save());
        QCOMPARE(engine.fileName(), chosen + u".fr3"_s);
        QVERIFY(!d.document()->isModified());
        Layout read;
        QVERIFY(loadLayoutFile(chosen + u".fr3"_s, &read, &error));
        QCOMPARE(int(read.pages[0].bands.size()), 1);
        QCOMPARE(read.pages[0].bands[0].kind, BandKind::MasterData);
        QCOMPARE(read.pages[0].bands[0].objects[0].name, u"Memo1"_s);

        // Now it has a name: "Kaydet" asks nothing.
        dialogs.records.clear();
        d.addLine();
        QVERIFY(d.save());
        QVERIFY(dialogs.records.isEmpty());

        dialogs.answers = {QString(dir.path() + u"/kopya.fr3"_s)};
        QVERIFY(d.saveAs());
        QCOMPARE(dialogs.records.size(), 1);
        QCOMPARE(dialogs.records[0].caption, u"Farklı Kaydet"_s);
        QVERIFY(QFile::exists(dir.path() + u"/kopya.fr3"_s));
        QCOMPARE(engine.fileName(), dir.path() + u"/kopya.fr3"_s);

        d.addShape();
        dialogs.answers = {QString(dir.path() + u"/olmayan/klasor/x.fr3"_s)};
        QVERIFY(!d.saveAs());
        QCOMPARE(dialogs.last()->kind, u"message"_s);
        QCOMPARE(dialogs.last()->caption, u"Hata"_s);
        QCOMPARE(dialogs.last()->icon, kv::ui::Icon::Error);
        QVERIFY(dialogs.last()->text.contains(u"x.fr3"_s));
        QVERIFY(d.document()->isModified());
    }

    // The tree shows each bound dataset's fields, datasets the layout names without a
    // binding, and the variables with the program's own. A double click inserts at the
    // memo's text cursor, or makes a memo in the dataset's band; a field dropped on a
    // band becomes a memo at the drop point.
    void dataTree()
    {
        QTemporaryDir dir;
        kv::ui::ScopedScriptedDialogs dialogs;
        Engine engine;
        engine.bind(u"Satis"_s, salesData());
        engine.bind(u"Firma"_s, std::make_shared<TableSource>(QStringList{u"UNVAN"_s}, QList<QVariantList>{{u"Acme"_s}}));
        QString error;
        const QString path = writeLayout(dir.path());
        QVERIFY(engine.load(path, &error));
        engine.layout().pages[0].bands[0].objects[0].dataSetName = u"Eski"_s; // named, not bound
        Designer d(engine, {u"Yazi_Doviz"_s});
        showAtFullSize(d);
        DataTree *tree = d.dataTree();
        DesignDocument *doc = d.document();

        for (const QString &f : {u"AD"_s, u"TUTAR"_s, u"TARIH"_s})
            QVERIFY2(tree->fieldItem(u"Satis"_s, f), qPrintable(f));
        QVERIFY(tree->fieldItem(u"Firma"_s, u"UNVAN"_s));
        QCOMPARE(tree->datasetItem(u"Satis"_s)->childCount(), 3);
        QVERIFY(tree->datasetItem(u"Eski"_s));
        QCOMPARE(tree->datasetItem(u"Eski"_s)->childCount(), 0);
        QVERIFY(tree->variableItem(u"Yazi_Doviz"_s));
        QVERIFY(tree->variableItem(u"Page#"_s));

        // Into the selected memo, where its text cursor stands.
        const ObjectRef ad{1, 0};
        doc->select({ad});
        QPlainTextEdit *text = d.propertyPanel()->textEdit();
        QTextCursor c = text->textCursor();
        c.setPosition(0);
        text->setTextCursor(c);
        Q_EMIT tree->itemDoubleClicked(tree->fieldItem(u"Firma"_s, u"UNVAN"_s), 0);
        QCOMPARE(doc->object(ad)->text, u"[Firma.\"UNVAN\"][Satis.\"AD\"]"_s);
        Q_EMIT tree->itemDoubleClicked(tree->variableItem(u"Yazi_Doviz"_s), 0);
        QCOMPARE(doc->object(ad)->text, u"[Firma.\"UNVAN\"][Yazi_Doviz][Satis.\"AD\"]"_s);
        // A dataset heading inserts nothing.
        Q_EMIT tree->itemDoubleClicked(tree->datasetItem(u"Satis"_s), 0);
        QCOMPARE(doc->object(ad)->text, u"[Firma.\"UNVAN\"][Yazi_Doviz][Satis.\"AD\"]"_s);

        // Nothing selected: a new memo in the band of that dataset.
        doc->clearSelection();
        Q_EMIT tree->itemDoubleClicked(tree->fieldItem(u"Satis"_s, u"TUTAR"_s), 0);
        QCOMPARE(int(doc->page().bands[1].objects.size()), 2);
        QCOMPARE(doc->page().bands[1].objects[1].dataField, u"TUTAR"_s);

        // Dragging TARIH onto the master band at 150 mm.
        tree->setCurrentItem(tree->fieldItem(u"Satis"_s, u"TARIH"_s));
        QMimeData *mime = tree->model()->mimeData(tree->selectionModel()->selectedIndexes());
        QVERIFY(mime && mime->hasFormat(PageCanvas::fieldMimeType()));
        const QPointF at = inBand(d, 1, {150 * Mm + 1, 1});
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, mime, Qt::LeftButton, {});
        QApplication::sendEvent(d.canvas(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, mime, Qt::LeftButton, {});
        QApplication::sendEvent(d.canvas(), &drop);
        delete mime;
        QCOMPARE(int(doc->page().bands[1].objects.size()), 3);
        const ReportObject &dropped = doc->page().bands[1].objects[2];
        QCOMPARE(dropped.text, u"[Satis.\"TARIH\"]"_s);
        QVERIFY(near(dropped.rect.left(), 150 * Mm));
        QCOMPARE(dropped.rect.top(), 0.0);

        // With a date format it previews as a date.
        d.propertyPanel()->formatKindBox()->setCurrentIndex(2);
        Q_EMIT d.propertyPanel()->formatKindBox()->activated(2);
        QCOMPARE(dropped.displayFormat.formatStr, u"dd.mm.yyyy"_s);
        QString shown;
        kv::ui::ModalOpener::setHook([&](QDialog *w) {
            if (auto *p = qobject_cast<PreviewWindow *>(w))
                shown = p->report()->pageText(0);
            return 1;
        });
        d.preview();
        QVERIFY2(shown.contains(u"02.03.2026"_s), qPrintable(shown));
        QVERIFY2(shown.contains(u"Kalem"_s), qPrintable(shown));
    }

    // Closing with changes asks: Cancel keeps the window, No closes and puts the layout
    // back as saved, Yes saves. Without changes nothing is asked.
    void closingWithChanges()
    {
        QTemporaryDir dir;
        kv::ui::ScopedScriptedDialogs dialogs;
        Engine engine;
        QString error;
        const QString path = writeLayout(dir.path());
        QVERIFY(engine.load(path, &error));
        const Layout original = engine.layout();
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        const QByteArray onDisk = f.readAll();
        f.close();
        {
            Designer d(engine);
            d.show();
            d.document()->select({{1, 0}});
            d.deleteSelection();
            dialogs.answers = {-1};
            QVERIFY(!d.close());
            QVERIFY(d.isVisible());
            QCOMPARE(dialogs.records.size(), 1);
            QCOMPARE(dialogs.records[0].kind, u"question3"_s);
            QCOMPARE(dialogs.records[0].text, u"Değişiklikler kaydedilsin mi?"_s);
            // Escape asks the same.
            dialogs.answers = {-1};
            QTest::keyClick(&d, Qt::Key_Escape);
            QVERIFY(d.isVisible());
            QCOMPARE(dialogs.records.size(), 2);

            dialogs.answers = {0};
            QVERIFY(d.close());
            QVERIFY(!d.isVisible());
            QCOMPARE(engine.layout(), original);
            f.open(QIODevice::ReadOnly);
            QCOMPARE(f.readAll(), onDisk);
            f.close();
        }
        {
            Designer d(engine);
            d.show();
            dialogs.records.clear();
            QVERIFY(d.close());
            QVERIFY(dialogs.records.isEmpty());
        }
        {
            Designer d(engine);
            d.show();
            d.document()->select({{1, 0}});
            d.deleteSelection();
            dialogs.answers = {1};
            QVERIFY(d.close());
            Layout read;
            QVERIFY(loadLayoutFile(path, &read, &error));
            QVERIFY(read.pages[0].bands[1].objects.empty());
        }
    }

    // Bands from the menu go where they belong; a group header gets its condition; the
    // bottom edge dragged resizes a band; deleting a band is undone whole. Alignment
    // follows the first selected object. Page settings: A5 landscape and margins, the
    // bands' width follows, undo restores.
    void bandsAlignmentAndPage()
    {
        QTemporaryDir dir;
        kv::ui::ScopedScriptedDialogs dialogs;
        Engine engine;
        engine.bind(u"Satis"_s, salesData());
        QString error;
        QVERIFY(engine.load(writeLayout(dir.path()), &error));
        Designer d(engine);
        showAtFullSize(d);
        DesignDocument *doc = d.document();
        const auto order = [&] {
            QStringList out;
            for (const BandSlot &s : doc->bandSlots())
                out << doc->page().bands[size_t(s.band)].name;
            return out.join(u' ');
        };

        // A header goes above the selected band, a footer below it; a page footer goes
        // to the end and a page header after the title, whatever is selected.
        doc->selectBand(1);
        d.action(u"Bant: Grup Başlığı"_s)->trigger();
        QCOMPARE(order(), u"ReportTitle1 GroupHeader1 MasterData1"_s);
        QCOMPARE(doc->selection().band, 2);
        d.propertyPanel()->conditionEdit()->setText(u"[Satis.\"AD\"]"_s);
        Q_EMIT d.propertyPanel()->conditionEdit()->editingFinished();
        QCOMPARE(doc->band(2)->condition, u"[Satis.\"AD\"]"_s);
        doc->selectBand(1);
        d.addBand(BandKind::GroupFooter);
        d.addBand(BandKind::PageFooter);
        d.addBand(BandKind::PageHeader);
        QCOMPARE(order(), u"ReportTitle1 PageHeader1 GroupHeader1 MasterData1 GroupFooter1 PageFooter1"_s);
        // The file order of design positions follows.
        Layout saved = engine.layout();
        QVERIFY(saved.pages[0].band(u"GroupHeader1"_s)->top < saved.pages[0].band(u"MasterData1"_s)->top);

        // Dragging the master band's bottom edge 38 px down: 10 mm taller, snapped.
        const BandSlot slot = [&] {
            for (const BandSlot &s : doc->bandSlots())
                if (s.band == 1)
                    return s;
            return BandSlot{};
        }();
        const QPointF edge = d.canvas()->toWidget(QPointF(slot.area.center().x(), slot.area.bottom())) + QPointF(0, 1);
        drag(d.canvas(), edge, edge + QPointF(0, 38));
        QVERIFY2(near(doc->band(1)->height, 16 * Mm), qPrintable(QString::number(doc->band(1)->height / Mm)));

        // The memo dragged up into the title band belongs to it there.
        const QPointF from = centreOf(d, {1, 0});
        const QPointF to = inBand(d, 0, {from.x() - d.canvas()->toWidget(doc->bandOrigin(0)).x(), 5.3 * Mm});
        drag(d.canvas(), from, to);
        QCOMPARE(int(doc->band(0)->objects.size()), 2);
        QVERIFY(doc->band(1)->objects.empty());
        QCOMPARE(doc->selectedObjects(), (QList<ObjectRef>{ObjectRef{0, 1}}));
        QCOMPARE(doc->band(0)->objects[1].name, u"Ad"_s);
        QVERIFY(near(doc->band(0)->objects[1].rect.top(), 3 * Mm)); // 2.8 mm snapped
        d.undo();
        QCOMPARE(doc->band(1)->objects[0].name, u"Ad"_s);

        // The band's dataset through the panel.
        doc->selectBand(1);
        QComboBox *bandData = d.propertyPanel()->bandDataSetBox();
        QVERIFY(bandData->findText(u"Satis"_s) >= 0);
        bandData->setCurrentIndex(0);
        Q_EMIT bandData->activated(0);
        QVERIFY(doc->band(1)->dataSetName.isEmpty());
        d.undo();
        QCOMPARE(doc->band(1)->dataSetName, u"Satis"_s);

        // Deleting the band takes its memo; undo brings both.
        const Layout beforeDelete = engine.layout();
        doc->selectBand(1);
        d.deleteBand();
        QVERIFY(!engine.layout().pages[0].band(u"MasterData1"_s));
        d.undo();
        QCOMPARE(engine.layout(), beforeDelete);

        // Two memos: the second aligned to the first (Ctrl-click adds to the selection).
        doc->selectBand(1);
        d.addMemo();
        const ObjectRef second{1, 1};
        const ObjectRef first{1, 0};
        doc->setObjectRect(second, QRectF(80 * Mm, 5 * Mm, 30 * Mm, 4 * Mm));
        doc->select({first});
        click(d.canvas(), centreOf(d, second), Qt::ControlModifier);
        QCOMPARE(doc->selectedObjects(), (QList<ObjectRef>{first, second}));
        d.alignTop();
        d.sameWidth();
        d.sameHeight();
        d.alignRight();
        QCOMPARE(doc->object(second)->rect, doc->object(first)->rect);
        // A rubber band around the memos selects both.
        doc->clearSelection();
        drag(d.canvas(), inBand(d, 1, {-10, -8}), inBand(d, 1, {60 * Mm, 10 * Mm}));
        QCOMPARE(doc->selectedObjects().size(), 2);

        // Page settings through the dialog.
        const Layout beforePage = engine.layout();
        kv::ui::ModalOpener::setHook([](QDialog *w) {
            auto *p = qobject_cast<PageSettingsDialog *>(w);
            if (!p)
                return 0;
            p->paperBox()->setCurrentIndex(1);
            Q_EMIT p->paperBox()->activated(1);
            p->landscapeButton()->setChecked(true);
            p->marginBox(0)->setValue(15);
            return int(QDialog::Accepted);
        });
        d.pageSettings();
        const Page &page = doc->page();
        QCOMPARE(page.paperWidth, 210.0);
        QCOMPARE(page.paperHeight, 148.0);
        QVERIFY(page.landscape);
        QCOMPARE(page.leftMargin, 15.0);
        QCOMPARE(page.properties.value(u"PaperSize"_s), u"11"_s);
        QCOMPARE(page.bands[1].width, (210 - 15 - 10) * Mm);
        d.undo();
        QCOMPARE(engine.layout(), beforePage);
        // Cancelled: nothing changes.
        kv::ui::ModalOpener::setHook([](QDialog *) { return int(QDialog::Rejected); });
        const int steps = d.undoStack()->count();
        d.pageSettings();
        QCOMPARE(d.undoStack()->count(), steps);
    }

    // A page's background picture (a letterhead) shows on the sheet as it prints:
    // within the margins, behind the bands, and not in the margins.
    void backPictureOnTheSheet()
    {
        QTemporaryDir dir;
        QImage red(20, 10, QImage::Format_RGB32);
        red.fill(QColor(255, 0, 0));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        red.save(&buffer, "PNG");
        const QString path = dir.filePath(u"antet.fr3"_s);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(u"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TfrxReport Version=\"6.0\">\n"
                "<TfrxReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\" LeftMargin=\"10\" "
                "RightMargin=\"10\" TopMargin=\"10\" BottomMargin=\"10\" BackPicture.PropData=\"%1\">\n"
                "<TfrxReportTitle Name=\"ReportTitle1\" Left=\"0\" Top=\"0\" Width=\"718\" Height=\"40\"/>\n"
                "</TfrxReportPage>\n</TfrxReport>\n"_s
                    .arg(QString::fromLatin1(kv::report::delphi::pictureToPropData(png).toHex().toUpper()))
                    .toUtf8());
        f.close();
        Engine engine;
        QString error;
        QVERIFY(engine.load(path, &error));
        Designer d(engine);
        showAtFullSize(d);
        PageCanvas *canvas = d.canvas();
        const QImage shot = canvas->grab().toImage();
        const QPointF body = d.document()->bodyOrigin();
        const auto at = [&](const QPointF &sheet) {
            return shot.pixelColor(canvas->toWidget(sheet).toPoint());
        };
        QCOMPARE(at(body + QPointF(300, 800)), QColor(255, 0, 0));
        QCOMPARE(at(QPointF(body.x() / 2, 800)), QColor(Qt::white));
        QCOMPARE(at(QPointF(300, 297 * Mm - body.y() / 2)), QColor(Qt::white));
    }

    // The shipped quotation template opens with every band in order, to scale, and saves
    // back unchanged; the program's "Çıktı Tasarla" opens the designer on it. With
    // KV_DESIGNER_SCREENSHOT set, the window is written there as a picture.
    void shippedTemplateThroughTheProgram()
    {
        QTemporaryDir dir;
        kv::ui::ScopedScriptedDialogs dialogs;
        const QString path = dir.path() + u"/Standart_Teklif.fr3"_s;
        QVERIFY(QFile::copy(QStringLiteral(KV_SOURCE_DIR "/Rapor/Standart_Teklif.fr3"), path));

        bindWhatTheLayoutUses(kv::yazdir::engine(), path);

        bool opened = false;
        kv::ui::ModalOpener::setHook([&](QDialog *w) {
            auto *d = qobject_cast<Designer *>(w);
            if (!d)
                return 0;
            opened = true;
            d->show();
            const Layout loaded = kv::yazdir::engine().layout();
            const Page &page = d->document()->page();
            const auto slots = d->document()->bandSlots();
            [&] {
                QCOMPARE(int(slots.size()), int(page.bands.size()));
                QCOMPARE(int(slots.size()), 8);
                for (size_t i = 0; i < slots.size(); ++i) {
                    QCOMPARE(slots[i].area.height(), page.bands[size_t(slots[i].band)].height);
                    if (i > 0)
                        QVERIFY(page.bands[size_t(slots[i - 1].band)].top < page.bands[size_t(slots[i].band)].top);
                }
                QCOMPARE(page.bands[size_t(slots.front().band)].kind, BandKind::ReportTitle);
                QCOMPARE(page.bands[size_t(slots.back().band)].kind, BandKind::PageFooter);
                QVERIFY(d->dataTree()->variableItem(u"Yazi_Doviz"_s));
                QVERIFY(d->dataTree()->fieldItem(u"Fr_TA"_s, u"STOK_ADI"_s));
                // Saved untouched, the file reads back as it was read.
                QVERIFY(d->save());
                Layout again;
                QString error;
                QVERIFY(loadLayoutFile(path, &again, &error));
                QCOMPARE(again, loaded);
            }();
            if (const QByteArray shot = qgetenv("KV_DESIGNER_SCREENSHOT"); !shot.isEmpty()) {
                d->resize(1200, 800);
                d->fitWidth();
                // The memo of the title, as one would click it.
                d->document()->select({{0, 4}});
                d->dataTree()->datasetItem(u"Fr_TA"_s)->setExpanded(true);
                QApplication::processEvents();
                d->grab().save(QString::fromLocal8Bit(shot));
            }
            return 0;
        });
        kv::yazdir::design(nullptr, path);
        kv::ui::ModalOpener::setHook({});
        QVERIFY(opened);
        QVERIFY(dialogs.records.isEmpty());
    }
};

QTEST_MAIN(TestDesigner)
#include "test_designer.moc"
