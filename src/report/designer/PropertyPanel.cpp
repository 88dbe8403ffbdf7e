/*
 * Shows the properties of the current selection in a designer document and turns each change the
 * user makes into an edit of that document. A stack holds three pages, for objects, for a band and
 * for the page itself, and refresh() picks and fills one whenever the document reports a changed
 * layout or selection. Control signals go the other way, through edit(), editBand(), setGeometry()
 * or renameObject(), and the panel keeps no copy of the values. The shared flag m_updating is set
 * during refresh() so that filling a control is not taken for user input; signal blockers on the
 * controls serve the same end. Lengths are stored in layout units and converted with unitFactor()
 * on the way in and out.
 */
#include "report/designer/PropertyPanel.h"

#include "data/Dataset.h"
#include "report/Engine.h"
#include "ui/Dialogs.h"
#include "ui/RichTextEditor.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv::report {

namespace {

// A result of 0 from toRgba means no colour and becomes an invalid QColor, which showColor and
// askColor test with isValid().
QColor fileColor(int c)
{
    const unsigned rgba = toRgba(c);
    return rgba ? QColor::fromRgba(rgba) : QColor();
}

// The mask drops the alpha byte that rgb() sets, leaving 24 bits of colour for fromRgb.
int toFileColor(const QColor &c) { return fromRgb(c.rgb() & 0xFFFFFFu); }

// Points as the font dialogs show them <-> the files' character height in pixels.
int pointSize(const Font &f) { return qMax(1, qRound(f.pixelSize() * 72.0 / 96.0)); }
// The height is stored negative: 10 points are 13.33 pixels, stored as -13. Going back, 13 pixels
// are 9.75 points, which pointSize rounds to 10, so whole point sizes survive the round trip.
int heightForPoints(int points) { return -qRound(points * 96.0 / 72.0); }

// Paints a 28 by 14 swatch as the button's icon. An invalid colour leaves it transparent with a
// red diagonal, so that "none" can't be mistaken for white or black.
void showColor(QPushButton *button, const QColor &c)
{
    QPixmap pm(28, 14);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    if (c.isValid()) {
        p.fillRect(pm.rect(), c);
    } else {
        p.setPen(Qt::red);
        p.drawLine(0, pm.height() - 1, pm.width() - 1, 0);
    }
    p.setPen(Qt::gray);
    p.drawRect(pm.rect().adjusted(0, 0, -1, -1));
    p.end();
    button->setIcon(QIcon(pm));
    button->setIconSize(pm.size());
}

// Calls a setter with the widget's signals blocked. V is deduced from both the setter and the
// value, so the two types must agree exactly.
template <typename W, typename V> void quietly(W *w, void (W::*setter)(V), V value)
{
    const QSignalBlocker block(w);
    (w->*setter)(value);
}

// Like the helpers after it, this touches the control only when the value differs, and with
// signals blocked, so a refresh doesn't come back as an edit.
void setIndex(QComboBox *box, int index)
{
    if (box->currentIndex() != index) {
        const QSignalBlocker block(box);
        box->setCurrentIndex(index);
    }
}

void setChecked(QCheckBox *box, bool on)
{
    if (box->isChecked() != on) {
        const QSignalBlocker block(box);
        box->setChecked(on);
    }
}

// Differences up to 1e-9 count as equal, which absorbs the noise of unit conversion. A box with
// the focus is left alone, so a refresh can't replace a number while it is being typed.
void setValue(QDoubleSpinBox *box, double v)
{
    if (qAbs(box->value() - v) > 1e-9 && !box->hasFocus()) {
        const QSignalBlocker block(box);
        box->setValue(v);
    }
}

// Setting equal text again would move the cursor to the end, hence the comparison.
void setText(QLineEdit *edit, const QString &text)
{
    if (edit->text() != text) {
        const QSignalBlocker block(edit);
        edit->setText(text);
    }
}

// With keyboard tracking off, valueChanged waits until the entry is finished, so typing 125 makes
// one edit and not three for 1, 12 and 125.
QDoubleSpinBox *lengthBox(QWidget *parent)
{
    auto *b = new QDoubleSpinBox(parent);
    b->setRange(-10000, 10000);
    b->setDecimals(2);
    b->setKeyboardTracking(false);
    b->setLocale(QLocale(QLocale::Turkish));
    return b;
}

// The lists are static, so the returned references stay valid. The first entry of a list is the
// format given to an object when its kind is changed; the text list is empty, which gives an empty
// format.
const QStringList &formatPresets(DisplayFormat::Kind kind)
{
    static const QStringList text;
    static const QStringList numeric = {u"%2.2n"_s, u"%2.2f"_s, u"%g"_s, u"#,##0.00"_s, u"%2.0n"_s};
    static const QStringList date = {u"dd.mm.yyyy"_s, u"dd.mm.yyyy hh:nn"_s, u"hh:nn"_s, u"d mmmm yyyy"_s};
    static const QStringList boolean = {u"Hayır,Evet"_s, u"Yok,Var"_s};
    switch (kind) {
    case DisplayFormat::Kind::Numeric:
        return numeric;
    case DisplayFormat::Kind::DateTime:
        return date;
    case DisplayFormat::Kind::Boolean:
        return boolean;
    default:
        return text;
    }
}

QString kindName(ObjectKind k)
{
    switch (k) {
    case ObjectKind::Memo:
        return u"Metin"_s;
    case ObjectKind::SysMemo:
        return u"Sistem Metni"_s;
    case ObjectKind::Picture:
        return u"Resim"_s;
    case ObjectKind::Line:
        return u"Çizgi"_s;
    case ObjectKind::Shape:
        return u"Şekil"_s;
    case ObjectKind::Rich:
        return u"Zengin Metin"_s;
    case ObjectKind::Barcode:
        return u"Barkod"_s;
    default:
        return u"Diğer"_s;
    }
}

bool isText(ObjectKind k) { return k == ObjectKind::Memo || k == ObjectKind::SysMemo; }

} // namespace

// Builds all three pages once; later changes only show, hide and fill the controls. The controls
// must exist before the first refresh(), which is why that call comes last.
PropertyPanel::PropertyPanel(DesignDocument *doc, QWidget *parent) : QScrollArea(parent), m_doc(doc)
{
    setObjectName(u"PropertyPanel"_s);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_stack = new QStackedWidget(this);
    auto *objectPage = new QWidget(m_stack);
    auto *bandPage = new QWidget(m_stack);
    auto *pagePage = new QWidget(m_stack);
    buildObjectPage(objectPage);
    buildBandPage(bandPage);

    auto *pl = new QVBoxLayout(pagePage);
    auto *title = new QLabel(u"<b>Sayfa</b>"_s, pagePage);
    m_pageSummary = new QLabel(pagePage);
    m_pageSummary->setWordWrap(true);
    auto *settings = new QPushButton(u"Sayfa Ayarları..."_s, pagePage);
    connect(settings, &QPushButton::clicked, this, &PropertyPanel::pageSettingsRequested);
    pl->addWidget(title);
    pl->addWidget(m_pageSummary);
    pl->addWidget(settings);
    pl->addWidget(new QLabel(u"Bir nesne ya da bant seçin."_s, pagePage));
    pl->addStretch(1);

    // The order of these calls fixes the stack indexes that refresh() uses and shownPage()
    // returns: 0 for objects, 1 for a band, 2 for the page.
    m_stack->addWidget(objectPage);
    m_stack->addWidget(bandPage);
    m_stack->addWidget(pagePage);
    setWidget(m_stack);
    setMinimumWidth(280);

    // Both signals lead to the same full refresh, so undo or a change made on the canvas needs no
    // separate handling here.
    connect(doc, &DesignDocument::layoutChanged, this, &PropertyPanel::refresh);
    connect(doc, &DesignDocument::selectionChanged, this, &PropertyPanel::refresh);
    refresh();
}

// Creates the controls of the object page and connects each one to an edit. Which groups are
// visible is decided later, in refreshObject(), from the kind of the selected object.
void PropertyPanel::buildObjectPage(QWidget *page)
{
    auto *v = new QVBoxLayout(page);
    v->setContentsMargins(4, 4, 4, 4);
    // Adds a titled box to the page and returns it with its form layout. The callers keep the box
    // in a member where refreshObject() has to show, hide or disable it.
    const auto group = [&](const QString &title) {
        auto *g = new QGroupBox(title, page);
        auto *f = new QFormLayout(g);
        f->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
        v->addWidget(g);
        return std::make_pair(g, f);
    };

    auto [objGroup, objForm] = group(u"Nesne"_s);
    m_kind = new QLabel(objGroup);
    m_name = new QLineEdit(objGroup);
    objForm->addRow(u"Tür:"_s, m_kind);
    objForm->addRow(u"Ad:"_s, m_name);
    connect(m_name, &QLineEdit::editingFinished, this, [this] {
        // A name belongs to one object, so a multiple selection is refused here as well as by the
        // disabled box.
        if (m_updating || m_doc->selectedObjects().size() != 1)
            return;
        const ObjectRef ref = m_doc->selectedObjects().first();
        // The document decides whether the name can be used. On refusal the user is told, and the
        // refresh below puts the object's real name back in the box.
        if (!m_doc->renameObject(ref, m_name->text())) {
            ui::Dialogs::instance().message(this, u"Uyarı"_s,
                                            u"'%1' adı kullanılamaz: boş ya da başka bir nesnenin adı."_s.arg(
                                                m_name->text().trimmed()),
                                            ui::Icon::Warning);
            refresh();
        }
    });

    auto [geoGroup, geoForm] = group(u"Konum ve Boyut"_s);
    m_geometryGroup = geoGroup;
    m_left = lengthBox(geoGroup);
    m_top = lengthBox(geoGroup);
    m_width = lengthBox(geoGroup);
    m_height = lengthBox(geoGroup);
    geoForm->addRow(u"Sol:"_s, m_left);
    geoForm->addRow(u"Üst:"_s, m_top);
    geoForm->addRow(u"Genişlik:"_s, m_width);
    geoForm->addRow(u"Yükseklik:"_s, m_height);
    // The position in this array is the "which" argument of setGeometry(): 0 left, 1 top, 2 width,
    // 3 height.
    QDoubleSpinBox *boxes[4] = {m_left, m_top, m_width, m_height};
    for (int i = 0; i < 4; ++i)
        connect(boxes[i], &QDoubleSpinBox::valueChanged, this, [this, i](double v) { setGeometry(i, v); });

    auto [textGroup, textForm] = group(u"Metin"_s);
    m_textGroup = textGroup;
    m_text = new QPlainTextEdit(textGroup);
    m_text->setTabChangesFocus(true);
    m_text->setUndoRedoEnabled(false); // the designer's undo covers it
    m_text->setFixedHeight(72);
    textForm->addRow(m_text);
    // Fires at every keystroke. The edits carry the key "text" plus the selection, so the document
    // can tell that they belong together.
    connect(m_text, &QPlainTextEdit::textChanged, this, [this] {
        if (m_updating)
            return;
        QString t = m_text->toPlainText();
        // The object keeps CR LF line ends while the editor works with LF alone; refreshObject()
        // does the reverse. "a" and "b" on two lines are stored as "a\r\nb".
        t.replace(u"\n"_s, u"\r\n"_s);
        edit(u"Metin"_s, [t](ReportObject &o) { o.text = t; }, u"text"_s);
    });
    m_hAlign = new QComboBox(textGroup);
    // The item's index is cast straight to HAlign, so the order must follow that enum's values:
    // left, right, centre, justified. Sorting or inserting items would change what gets stored.
    m_hAlign->addItems({u"Sola"_s, u"Sağa"_s, u"Ortaya"_s, u"İki yana"_s});
    m_vAlign = new QComboBox(textGroup);
    // The same rule ties these items to VAlign: top, bottom, centre.
    m_vAlign->addItems({u"Üste"_s, u"Alta"_s, u"Ortaya"_s});
    m_wordWrap = new QCheckBox(u"Sözcükleri kaydır"_s, textGroup);
    textForm->addRow(u"Yatay hizalama:"_s, m_hAlign);
    textForm->addRow(u"Dikey hizalama:"_s, m_vAlign);
    textForm->addRow(m_wordWrap);
    // A combo box emits activated for the user's choice and not for setCurrentIndex, so refreshing
    // it starts no edit.
    connect(m_hAlign, &QComboBox::activated, this,
            [this](int i) { edit(u"Yatay hizalama"_s, [i](ReportObject &o) { o.hAlign = HAlign(i); }); });
    connect(m_vAlign, &QComboBox::activated, this,
            [this](int i) { edit(u"Dikey hizalama"_s, [i](ReportObject &o) { o.vAlign = VAlign(i); }); });
    // Unlike activated, toggled also fires when code sets the box. The signal blocker in
    // setChecked and the m_updating test in edit() keep a refresh from becoming an edit.
    connect(m_wordWrap, &QCheckBox::toggled, this,
            [this](bool on) { edit(u"Sözcük kaydırma"_s, [on](ReportObject &o) { o.wordWrap = on; }); });

    auto [fontGroup, fontForm] = group(u"Yazı Tipi"_s);
    m_fontGroup = fontGroup;
    m_fontName = new QFontComboBox(fontGroup);
    m_fontSize = new QSpinBox(fontGroup);
    m_fontSize->setRange(1, 200);
    m_fontSize->setSuffix(u" pt"_s);
    m_fontSize->setKeyboardTracking(false);
    fontForm->addRow(u"Ad:"_s, m_fontName);
    fontForm->addRow(u"Boyut:"_s, m_fontSize);
    auto *styles = new QWidget(fontGroup);
    auto *sl = new QHBoxLayout(styles);
    sl->setContentsMargins(0, 0, 0, 0);
    m_bold = new QCheckBox(u"Kalın"_s, styles);
    m_italic = new QCheckBox(u"İtalik"_s, styles);
    m_underline = new QCheckBox(u"Altı çizili"_s, styles);
    sl->addWidget(m_bold);
    sl->addWidget(m_italic);
    sl->addWidget(m_underline);
    fontForm->addRow(styles);
    m_fontColor = new QPushButton(u"Renk..."_s, fontGroup);
    auto *fontDialog = new QPushButton(u"Yazı Tipi..."_s, fontGroup);
    auto *fontButtons = new QWidget(fontGroup);
    auto *fb = new QHBoxLayout(fontButtons);
    fb->setContentsMargins(0, 0, 0, 0);
    fb->addWidget(m_fontColor);
    fb->addWidget(fontDialog);
    fontForm->addRow(fontButtons);
    // The family is copied out first because the edit function captures its values by copy and
    // doesn't depend on the signal's argument.
    connect(m_fontName, &QFontComboBox::currentFontChanged, this, [this](const QFont &f) {
        const QString family = f.family();
        edit(u"Yazı tipi"_s, [family](ReportObject &o) { o.font.name = family; });
    });
    connect(m_fontSize, &QSpinBox::valueChanged, this, [this](int pt) {
        edit(u"Yazı boyutu"_s, [pt](ReportObject &o) { o.font.height = heightForPoints(pt); });
    });
    // Sets or clears a single style bit and keeps the others, so making several objects bold
    // leaves the italic or strikeout of each as it was.
    const auto styleBox = [this](QCheckBox *box, int flag, const QString &text) {
        connect(box, &QCheckBox::toggled, this, [this, flag, text](bool on) {
            edit(text, [flag, on](ReportObject &o) { o.font.style = on ? (o.font.style | flag) : (o.font.style & ~flag); });
        });
    };
    styleBox(m_bold, Font::Bold, u"Kalın"_s);
    styleBox(m_italic, Font::Italic, u"İtalik"_s);
    styleBox(m_underline, Font::Underline, u"Altı çizili"_s);
    connect(m_fontColor, &QPushButton::clicked, this, &PropertyPanel::chooseFontColor);
    connect(fontDialog, &QPushButton::clicked, this, &PropertyPanel::chooseFont);

    auto [lookGroup, lookForm] = group(u"Dolgu ve Çerçeve"_s);
    m_lookGroup = lookGroup;
    m_fill = new QPushButton(u"Dolgu rengi..."_s, lookGroup);
    m_noFill = new QPushButton(u"Dolgu yok"_s, lookGroup);
    auto *fillRow = new QWidget(lookGroup);
    auto *fr = new QHBoxLayout(fillRow);
    fr->setContentsMargins(0, 0, 0, 0);
    fr->addWidget(m_fill);
    fr->addWidget(m_noFill);
    lookForm->addRow(fillRow);
    connect(m_fill, &QPushButton::clicked, this, &PropertyPanel::chooseFillColor);
    connect(m_noFill, &QPushButton::clicked, this, &PropertyPanel::clearFill);
    m_frameSides = new QWidget(lookGroup);
    auto *sides = new QHBoxLayout(m_frameSides);
    sides->setContentsMargins(0, 0, 0, 0);
    const QString sideNames[4] = {u"Sol"_s, u"Sağ"_s, u"Üst"_s, u"Alt"_s};
    // Paired by index with the names above and with the flags array in refreshObject(); all three
    // must keep the order left, right, top, bottom.
    const int sideFlags[4] = {Frame::Left, Frame::Right, Frame::Top, Frame::Bottom};
    for (int i = 0; i < 4; ++i) {
        m_frameSide[i] = new QCheckBox(sideNames[i], m_frameSides);
        sides->addWidget(m_frameSide[i]);
        // The lambda needs its own copy of the flag, since the array and the loop variable are
        // gone by the time a box is toggled.
        const int flag = sideFlags[i];
        connect(m_frameSide[i], &QCheckBox::toggled, this, [this, flag](bool on) {
            edit(u"Çerçeve"_s, [flag, on](ReportObject &o) {
                o.frame.sides = on ? (o.frame.sides | flag) : (o.frame.sides & ~flag);
            });
        });
    }
    lookForm->addRow(u"Çerçeve:"_s, m_frameSides);
    m_frameColor = new QPushButton(u"Renk..."_s, lookGroup);
    lookForm->addRow(u"Çizgi rengi:"_s, m_frameColor);
    connect(m_frameColor, &QPushButton::clicked, this, &PropertyPanel::chooseFrameColor);
    m_frameWidth = new QDoubleSpinBox(lookGroup);
    m_frameWidth->setRange(0.1, 50);
    m_frameWidth->setSingleStep(0.5);
    m_frameWidth->setDecimals(1);
    m_frameWidth->setKeyboardTracking(false);
    lookForm->addRow(u"Çizgi kalınlığı:"_s, m_frameWidth);
    // The key "framewidth" marks repeated steps of the spin box on the same selection as belonging
    // together.
    connect(m_frameWidth, &QDoubleSpinBox::valueChanged, this,
            [this](double w) { edit(u"Çizgi kalınlığı"_s, [w](ReportObject &o) { o.frame.width = w; }, u"framewidth"_s); });
    m_frameStyle = new QComboBox(lookGroup);
    // The index is cast to LineStyle, so the order must match the enum.
    m_frameStyle->addItems({u"Düz"_s, u"Kesik"_s, u"Noktalı"_s, u"Kesik-nokta"_s, u"Kesik-nokta-nokta"_s, u"Çift"_s});
    lookForm->addRow(u"Çizgi biçimi:"_s, m_frameStyle);
    connect(m_frameStyle, &QComboBox::activated, this,
            [this](int i) { edit(u"Çizgi biçimi"_s, [i](ReportObject &o) { o.frame.style = LineStyle(i); }); });

    auto [formatGroup, formatForm] = group(u"Görüntü Biçimi"_s);
    m_formatGroup = formatGroup;
    m_formatKind = new QComboBox(formatGroup);
    // The index is cast to DisplayFormat::Kind, in this order: text, number, date and time,
    // boolean.
    m_formatKind->addItems({u"Metin"_s, u"Sayı"_s, u"Tarih/Saat"_s, u"Mantıksal"_s});
    m_format = new QComboBox(formatGroup);
    m_format->setEditable(true);
    formatForm->addRow(u"Tür:"_s, m_formatKind);
    formatForm->addRow(u"Biçim:"_s, m_format);
    connect(m_formatKind, &QComboBox::activated, this, [this](int i) {
        const auto kind = DisplayFormat::Kind(i);
        const QString preset = formatPresets(kind).value(0);
        edit(u"Görüntü biçimi"_s, [kind, preset](ReportObject &o) {
            // Only an object whose kind really changes gets the preset; choosing the same kind
            // again keeps its own format. The test must come before kind is assigned, or it would
            // never be true.
            if (o.displayFormat.kind != kind)
                o.displayFormat.formatStr = preset;
            o.displayFormat.kind = kind;
        });
    });
    // Covers both typing and picking a preset, since each changes the edit text. The edit text
    // also changes while the list is refilled, which the m_updating test ignores.
    connect(m_format, &QComboBox::editTextChanged, this, [this](const QString &text) {
        if (m_updating)
            return;
        edit(u"Görüntü biçimi"_s, [text](ReportObject &o) { o.displayFormat.formatStr = text; }, u"format"_s);
    });

    auto [dataGroup, dataForm] = group(u"Veri"_s);
    m_dataGroup = dataGroup;
    m_dataSet = new QComboBox(dataGroup);
    m_dataField = new QComboBox(dataGroup);
    m_dataField->setEditable(true);
    dataForm->addRow(u"Veri kümesi:"_s, m_dataSet);
    dataForm->addRow(u"Veri alanı:"_s, m_dataField);
    connect(m_dataSet, &QComboBox::activated, this, [this](int) {
        const QString ds = m_dataSet->currentText();
        edit(u"Veri kümesi"_s, [ds](ReportObject &o) {
            // The old expression must be built before dataSetName changes. It tells whether the
            // text is just the field's expression, which follows the new data set, or something
            // the user wrote, which stays.
            const QString old = DesignDocument::fieldExpression(o.dataSetName, o.dataField);
            o.dataSetName = ds;
            o.dataSet.clear();
            // Without a data set the field has no meaning, so it is cleared as well. The text is
            // then left as it is, because the next test requires a field.
            if (ds.isEmpty())
                o.dataField.clear();
            if (isText(o.kind) && !o.dataField.isEmpty() && o.text == old)
                o.text = DesignDocument::fieldExpression(o.dataSetName, o.dataField);
        });
    });
    // Shared by the two ways to set a field: picking from the list, and typing a name and leaving
    // the box. A typed name need not be in the list.
    const auto setField = [this] {
        if (m_updating)
            return;
        const QString field = m_dataField->currentText().trimmed();
        edit(u"Veri alanı"_s, [field](ReportObject &o) {
            // A memo that showed its old field shows the new one.
            const QString old = DesignDocument::fieldExpression(o.dataSetName, o.dataField);
            // An empty memo also takes the field's expression. The dataField test ensures that a
            // comparison with the old expression counts only if there was an old field.
            const bool follow = o.text.isEmpty() || (!o.dataField.isEmpty() && o.text == old);
            o.dataField = field;
            // Clearing the field empties a memo that was following it; other text is untouched.
            // Pictures and rich texts get the field but no expression.
            if (isText(o.kind) && follow)
                o.text = field.isEmpty() ? QString() : DesignDocument::fieldExpression(o.dataSetName, field);
        });
    };
    connect(m_dataField, &QComboBox::activated, this, setField);
    connect(m_dataField->lineEdit(), &QLineEdit::editingFinished, this, setField);

    auto [pictureGroup, pictureForm] = group(u"Resim"_s);
    m_pictureGroup = pictureGroup;
    auto *load = new QPushButton(u"Dosyadan Yükle..."_s, pictureGroup);
    auto *clear = new QPushButton(u"Resmi Kaldır"_s, pictureGroup);
    pictureForm->addRow(load);
    pictureForm->addRow(clear);
    connect(load, &QPushButton::clicked, this, &PropertyPanel::loadPicture);
    connect(clear, &QPushButton::clicked, this, &PropertyPanel::clearPicture);

    auto [richGroup, richForm] = group(u"Zengin Metin"_s);
    m_richGroup = richGroup;
    auto *editRich = new QPushButton(u"Metni Düzenle..."_s, richGroup);
    richForm->addRow(editRich);
    connect(editRich, &QPushButton::clicked, this, &PropertyPanel::editRichText);

    auto [otherGroup, otherForm] = group(u"Diğer"_s);
    m_stretch = new QComboBox(otherGroup);
    // The index is cast to StretchMode, in the order: no stretching, as high as the text, as high
    // as the band.
    m_stretch->addItems({u"Uzamaz"_s, u"Metin kadar"_s, u"Bant kadar"_s});
    otherForm->addRow(u"Uzama:"_s, m_stretch);
    connect(m_stretch, &QComboBox::activated, this,
            [this](int i) { edit(u"Uzama"_s, [i](ReportObject &o) { o.stretchMode = StretchMode(i); }); });
    m_visible = new QCheckBox(u"Görünür"_s, otherGroup);
    otherForm->addRow(m_visible);
    connect(m_visible, &QCheckBox::toggled, this,
            [this](bool on) { edit(u"Görünür"_s, [on](ReportObject &o) { o.visible = on; }); });
    v->addStretch(1);
}

// Builds the band page in the same way. The labels of the data set and the condition are kept in
// members because hiding a control in a form layout does not hide a label that was added as a
// separate widget.
void PropertyPanel::buildBandPage(QWidget *page)
{
    auto *v = new QVBoxLayout(page);
    v->setContentsMargins(4, 4, 4, 4);
    auto *g = new QGroupBox(u"Bant"_s, page);
    auto *f = new QFormLayout(g);
    f->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    v->addWidget(g);
    v->addStretch(1);
    m_bandKind = new QLabel(g);
    m_bandName = new QLineEdit(g);
    m_bandHeight = lengthBox(g);
    // Narrows the range of lengthBox, which allows negative values for positions; a height starts
    // at 0.
    m_bandHeight->setMinimum(0);
    m_bandDataSet = new QComboBox(g);
    m_condition = new QLineEdit(g);
    m_startNewPage = new QCheckBox(u"Yeni sayfada başla"_s, g);
    m_stretched = new QCheckBox(u"İçeriğe göre uzar"_s, g);
    m_bandVisible = new QCheckBox(u"Görünür"_s, g);
    f->addRow(u"Tür:"_s, m_bandKind);
    f->addRow(u"Ad:"_s, m_bandName);
    f->addRow(u"Yükseklik:"_s, m_bandHeight);
    m_bandDataSetLabel = new QLabel(u"Veri kümesi:"_s, g);
    f->addRow(m_bandDataSetLabel, m_bandDataSet);
    m_conditionLabel = new QLabel(u"Koşul:"_s, g);
    f->addRow(m_conditionLabel, m_condition);
    f->addRow(m_startNewPage);
    f->addRow(m_stretched);
    f->addRow(m_bandVisible);

    connect(m_bandName, &QLineEdit::editingFinished, this, [this] {
        const QString name = m_bandName->text().trimmed();
        const Band *b = m_doc->band(m_doc->selection().band);
        // Leaving the box without a change also emits editingFinished. Returning here avoids an
        // empty edit, and a missing band or a running refresh ends here too.
        if (m_updating || !b || name == b->name)
            return;
        // A change of case alone, such as "Header1" to "HEADER1", skips the nameUsed test, since
        // the band's own name could otherwise count as taken.
        if (name.isEmpty() || (name.compare(b->name, Qt::CaseInsensitive) != 0 && m_doc->nameUsed(name))) {
            ui::Dialogs::instance().message(this, u"Uyarı"_s,
                                            u"'%1' adı kullanılamaz: boş ya da başka bir nesnenin adı."_s.arg(name),
                                            ui::Icon::Warning);
            refresh();
            return;
        }
        editBand(u"Bant adı"_s, [name](Band &band) { band.name = name; });
    });
    connect(m_bandHeight, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        // Converted before the edit is made, so the stored height doesn't depend on the unit the
        // panel is showing.
        const double units = v * unitFactor();
        editBand(u"Bant yüksekliği"_s, [units](Band &b) { b.height = units; }, u"bandheight"_s);
    });
    connect(m_bandDataSet, &QComboBox::activated, this, [this](int) {
        // The first item is empty, so choosing it removes the data set from the band.
        const QString ds = m_bandDataSet->currentText();
        editBand(u"Bant veri kümesi"_s, [ds](Band &b) {
            b.dataSetName = ds;
            b.dataSet.clear();
        });
    });
    connect(m_condition, &QLineEdit::editingFinished, this, [this] {
        const QString c = m_condition->text();
        editBand(u"Grup koşulu"_s, [c](Band &b) { b.condition = c; });
    });
    connect(m_startNewPage, &QCheckBox::toggled, this,
            [this](bool on) { editBand(u"Yeni sayfa"_s, [on](Band &b) { b.startNewPage = on; }); });
    connect(m_stretched, &QCheckBox::toggled, this,
            [this](bool on) { editBand(u"Uzama"_s, [on](Band &b) { b.stretched = on; }); });
    connect(m_bandVisible, &QCheckBox::toggled, this,
            [this](bool on) { editBand(u"Görünür"_s, [on](Band &b) { b.visible = on; }); });
}

// Switches the length boxes between millimetres and centimetres. The stored lengths don't change;
// only the suffix, decimals and step do, and refresh() then converts the values anew.
void PropertyPanel::setUnit(DisplayUnit unit)
{
    m_unit = unit;
    const QString suffix = unit == DisplayUnit::Millimetre ? u" mm"_s : u" cm"_s;
    for (QDoubleSpinBox *b : {m_left, m_top, m_width, m_height, m_bandHeight}) {
        // Reducing the decimals can round the value in the box and emit valueChanged, which would
        // write a rounded length into the document just because the unit was switched.
        const QSignalBlocker block(b);
        b->setSuffix(suffix);
        // One decimal of a millimetre and two of a centimetre give the same precision, 0.1 mm.
        b->setDecimals(unit == DisplayUnit::Millimetre ? 1 : 2);
        b->setSingleStep(unit == DisplayUnit::Millimetre ? 1 : 0.1);
    }
    refresh();
}

// Layout units in one shown unit: multiply what is read from a box, divide what is put into one.
double PropertyPanel::unitFactor() const { return m_unit == DisplayUnit::Millimetre ? UnitsPerMm : UnitsPerCm; }

int PropertyPanel::shownPage() const { return m_stack->currentIndex(); }

// Lists the selected objects as band and index, so objects 2 and 5 of band 0 give "0.2;0.5;". The
// same objects selected in another order give another key.
QString PropertyPanel::selectionKey() const
{
    QString key;
    for (const ObjectRef &r : m_doc->selectedObjects())
        key += u"%1.%2;"_s.arg(r.band).arg(r.index);
    return key;
}

// The common way for object controls to change the document; calls made during refresh() are
// dropped. The key is joined with the selection, as in "text:0.2;", so typing in one object isn't
// joined with typing in another. Without a key the document gets an empty string.
void PropertyPanel::edit(const QString &text, const std::function<void(ReportObject &)> &fn, const QString &mergeKey)
{
    if (m_updating)
        return;
    m_doc->editObjects(text, fn, mergeKey.isEmpty() ? QString() : mergeKey + u':' + selectionKey());
}

// Does the same for the selected band, whose number completes the key: "bandheight:3" for band 3.
void PropertyPanel::editBand(const QString &text, const std::function<void(Band &)> &fn, const QString &mergeKey)
{
    if (m_updating)
        return;
    const int band = m_doc->selection().band;
    m_doc->editBand(band, text, fn, mergeKey.isEmpty() ? QString() : mergeKey + u':' + QString::number(band));
}

// Changes one side of the rectangle of a single selected object. Absolute positions make no sense
// for several objects at once, so those are refused.
void PropertyPanel::setGeometry(int which, double value)
{
    if (m_updating || m_doc->selectedObjects().size() != 1)
        return;
    const ObjectRef ref = m_doc->selectedObjects().first();
    const ReportObject *o = m_doc->object(ref);
    if (!o)
        return;
    // Works on a copy, so the document's rectangle changes only through setObjectRect below.
    QRectF r = o->rect;
    const double units = value * unitFactor();
    switch (which) {
    case 0:
        // Moving keeps the size, whereas setWidth and setHeight keep the top left corner. With
        // left 10 and width 50, a new left of 20 puts the right edge at 70.
        r.moveLeft(units);
        break;
    case 1:
        r.moveTop(units);
        break;
    case 2:
        r.setWidth(units);
        break;
    default:
        r.setHeight(units);
        break;
    }
    m_doc->setObjectRect(ref, r);
}

// Data sets bound to the engine come first, followed by names that occur only in the layout. Names
// differing in case alone are listed once, with the engine's spelling preferred.
QStringList PropertyPanel::datasetNames() const
{
    QStringList names = m_doc->engine().boundNames();
    for (const QString &n : m_doc->layout().dataSetNames())
        if (!names.contains(n, Qt::CaseInsensitive))
            names << n;
    return names;
}

// The fields come from the live source, so a data set that is named in the layout but not bound
// gives an empty list; its field name can still be typed.
QStringList PropertyPanel::fieldNames(const QString &dataset) const
{
    if (dataset.isEmpty())
        return {};
    const auto source = m_doc->engine().source(dataset);
    return source ? source->fieldNames() : QStringList();
}

// Fills the list and selects the current name without emitting signals. The empty first item
// stands for no data set.
void PropertyPanel::fillDatasetBox(QComboBox *box, const QString &current)
{
    QStringList items{QString()};
    items << datasetNames();
    // A name known neither to the engine nor to the collected list is added, so that the box shows
    // what the object holds and not a blank.
    if (!current.isEmpty() && !items.contains(current, Qt::CaseInsensitive))
        items << current;
    const QSignalBlocker block(box);
    QStringList now;
    for (int i = 0; i < box->count(); ++i)
        now << box->itemText(i);
    // Rebuilds only if the items differ, since refresh() runs on every layout or selection change.
    if (now != items) {
        box->clear();
        box->addItems(items);
    }
    // Takes the first match regardless of case, so "orders" in the object selects "Orders" in the
    // list. An empty name matches the first item.
    int i = 0;
    for (; i < items.size(); ++i)
        if (items[i].compare(current, Qt::CaseInsensitive) == 0)
            break;
    box->setCurrentIndex(i < items.size() ? i : 0);
}

// Does for the editable field list what fillDatasetBox does for data sets, except that an unknown
// field goes only into the edit line and not into the items.
void PropertyPanel::fillFieldBox(const QString &dataset, const QString &current)
{
    QStringList items{QString()};
    items << fieldNames(dataset);
    const QSignalBlocker block(m_dataField);
    QStringList now;
    for (int i = 0; i < m_dataField->count(); ++i)
        now << m_dataField->itemText(i);
    if (now != items) {
        m_dataField->clear();
        m_dataField->addItems(items);
    }
    // MatchFixedString compares without regard to case.
    const int i = m_dataField->findText(current, Qt::MatchFixedString);
    if (i >= 0)
        m_dataField->setCurrentIndex(i);
    // Comes after setCurrentIndex, which writes the item's spelling into the edit line. This puts
    // the object's own spelling back, and shows a field that isn't in the list at all.
    m_dataField->setEditText(current);
}

// Chooses the page by what is selected: objects first, then a band, otherwise the page. The
// helpers may return early, so the flag is set and cleared here and not in them.
void PropertyPanel::refresh()
{
    m_updating = true;
    if (!m_doc->selectedObjects().isEmpty()) {
        m_stack->setCurrentIndex(0);
        refreshObject();
    } else if (m_doc->selection().band >= 0) {
        m_stack->setCurrentIndex(1);
        refreshBand();
    } else {
        m_stack->setCurrentIndex(2);
        refreshPage();
    }
    m_updating = false;
}

void PropertyPanel::refreshObject()
{
    const auto &sel = m_doc->selectedObjects();
    // The first selected object supplies the values shown for the whole selection. Values that
    // differ in the others aren't marked.
    const ReportObject *o = m_doc->object(sel.first());
    if (!o)
        return;
    // With several objects the kind label shows their number, the name is blank, and name and
    // geometry are disabled.
    const bool single = sel.size() == 1;
    m_kind->setText(single ? kindName(o->kind) : u"%1 nesne seçili"_s.arg(sel.size()));
    setText(m_name, single ? o->name : QString());
    m_name->setEnabled(single);
    m_geometryGroup->setEnabled(single);
    const double f = unitFactor();
    // The boxes show layout units divided by the factor, the inverse of the multiplication in
    // setGeometry().
    setValue(m_left, o->rect.left() / f);
    setValue(m_top, o->rect.top() / f);
    setValue(m_width, o->rect.width() / f);
    setValue(m_height, o->rect.height() / f);

    // Visibility follows the kind of the first object alone. In a mixed selection other kinds can
    // therefore receive an edit, so a function meant for one kind has to test it, as loadPicture()
    // does.
    const bool text = isText(o->kind);
    m_textGroup->setVisible(text);
    m_fontGroup->setVisible(text);
    m_formatGroup->setVisible(text);
    m_fill->setVisible(o->kind != ObjectKind::Line);
    m_noFill->setVisible(o->kind != ObjectKind::Line);
    m_frameSides->setVisible(o->kind != ObjectKind::Line && o->kind != ObjectKind::Shape);
    m_dataGroup->setVisible(text || o->kind == ObjectKind::Picture || o->kind == ObjectKind::Rich);
    m_pictureGroup->setVisible(o->kind == ObjectKind::Picture);
    m_richGroup->setVisible(o->kind == ObjectKind::Rich);
    m_stretch->setEnabled(text || o->kind == ObjectKind::Rich);

    QString shown = o->text;
    shown.replace(u"\r\n"_s, u"\n"_s);
    // While the user types, the editor already holds the same text and is left alone. Setting it
    // again would throw the cursor out of its place at every keystroke.
    if (m_text->toPlainText() != shown) {
        const QSignalBlocker block(m_text);
        m_text->setPlainText(shown);
        m_text->moveCursor(QTextCursor::End);
    }
    setIndex(m_hAlign, int(o->hAlign));
    setIndex(m_vAlign, int(o->vAlign));
    setChecked(m_wordWrap, o->wordWrap);

    if (m_fontName->currentFont().family() != o->font.name) {
        const QSignalBlocker block(m_fontName);
        m_fontName->setCurrentFont(QFont(o->font.name));
        // Writes the name itself into the edit line, so a font that isn't installed is shown under
        // its stored name and not under a substitute's.
        m_fontName->setEditText(o->font.name);
    }
    // Compared in whole points, since pointSize() rounds the stored pixel height.
    if (m_fontSize->value() != pointSize(o->font))
        quietly(m_fontSize, &QSpinBox::setValue, pointSize(o->font));
    setChecked(m_bold, o->font.style & Font::Bold);
    setChecked(m_italic, o->font.style & Font::Italic);
    setChecked(m_underline, o->font.style & Font::Underline);
    showColor(m_fontColor, fileColor(o->font.color));

    showColor(m_fill, fileColor(o->fillColor));
    const int flags[4] = {Frame::Left, Frame::Right, Frame::Top, Frame::Bottom};
    for (int i = 0; i < 4; ++i)
        setChecked(m_frameSide[i], o->frame.sides & flags[i]);
    showColor(m_frameColor, fileColor(o->frame.color));
    setValue(m_frameWidth, o->frame.width);
    setIndex(m_frameStyle, int(o->frame.style));

    setIndex(m_formatKind, int(o->displayFormat.kind));
    {
        // Blocked for the whole step, because clearing and refilling the list changes the edit
        // text several times.
        const QSignalBlocker block(m_format);
        const QStringList presets = formatPresets(o->displayFormat.kind);
        QStringList now;
        for (int i = 0; i < m_format->count(); ++i)
            now << m_format->itemText(i);
        if (now != presets) {
            m_format->clear();
            m_format->addItems(presets);
        }
        // Filling an empty combo box selects its first item and puts that into the edit line. This
        // restores the object's own format, which need not be one of the presets.
        if (m_format->currentText() != o->displayFormat.formatStr)
            m_format->setEditText(o->displayFormat.formatStr);
    }
    // Plain text takes no format, so the box is disabled; a format that is present anyway keeps it
    // enabled, so that it can be seen and removed.
    m_format->setEnabled(o->displayFormat.kind != DisplayFormat::Kind::Text || !o->displayFormat.formatStr.isEmpty());

    fillDatasetBox(m_dataSet, o->dataSetName);
    fillFieldBox(o->dataSetName, o->dataField);
    setIndex(m_stretch, int(o->stretchMode));
    setChecked(m_visible, o->visible);
}

// Fills the band page from the selected band. Controls that don't apply to its kind are hidden but
// still filled, so they hold no value from the band before.
void PropertyPanel::refreshBand()
{
    const Band *b = m_doc->band(m_doc->selection().band);
    if (!b)
        return;
    m_bandKind->setText(DesignDocument::bandCaption(b->kind));
    setText(m_bandName, b->name);
    setValue(m_bandHeight, b->height / unitFactor());
    // A data set applies only to bands with a data level above 0, and a condition, further down,
    // only to group headers.
    const bool data = b->dataLevel() > 0;
    m_bandDataSet->setVisible(data);
    m_bandDataSetLabel->setVisible(data);
    fillDatasetBox(m_bandDataSet, b->dataSetName);
    const bool group = b->kind == BandKind::GroupHeader;
    m_condition->setVisible(group);
    m_conditionLabel->setVisible(group);
    setText(m_condition, b->condition);
    setChecked(m_startNewPage, b->startNewPage);
    setChecked(m_stretched, b->stretched);
    setChecked(m_bandVisible, b->visible);
}

// The summary is in millimetres whatever unit the panel shows, and is formatted with the Turkish
// decimal comma: 215.9 appears as "215,9".
void PropertyPanel::refreshPage()
{
    const Page &p = m_doc->page();
    const QLocale tr(QLocale::Turkish);
    const auto mm = [&](double v) { return tr.toString(v, 'f', 1); };
    m_pageSummary->setText(u"Kâğıt: %1 × %2 mm, %3\nKenar boşlukları: sol %4, sağ %5, üst %6, alt %7 mm"_s.arg(
        mm(p.paperWidth), mm(p.paperHeight), p.landscape ? u"yatay"_s : u"dikey"_s, mm(p.leftMargin),
        mm(p.rightMargin), mm(p.topMargin), mm(p.bottomMargin)));
}

// --- dialogs ---

QColor PropertyPanel::askColor(QWidget *parent, const QColor &initial, const QString &caption)
{
    // An object without a colour starts the dialog at black, since an invalid colour can't be
    // preselected.
    QColorDialog d(initial.isValid() ? initial : QColor(Qt::black), parent);
    d.setWindowTitle(caption);
    // Cancelling returns an invalid colour, which the callers take as "change nothing".
    if (ui::ModalOpener::exec(&d) != QDialog::Accepted)
        return {};
    return d.currentColor();
}

// Opens the font dialog with the first object's font and applies the accepted result to the
// selection in one edit covering name, size and style.
void PropertyPanel::chooseFont()
{
    if (m_doc->selectedObjects().isEmpty())
        return;
    const ReportObject *o = m_doc->object(m_doc->selectedObjects().first());
    QFont f(o->font.name);
    f.setPointSize(pointSize(o->font));
    f.setBold(o->font.style & Font::Bold);
    f.setItalic(o->font.style & Font::Italic);
    f.setUnderline(o->font.style & Font::Underline);
    f.setStrikeOut(o->font.style & Font::StrikeOut);
    QFontDialog d(f, this);
    d.setWindowTitle(u"Yazı Tipi"_s);
    if (ui::ModalOpener::exec(&d) != QDialog::Accepted)
        return;
    const QFont chosen = d.currentFont();
    edit(u"Yazı tipi"_s, [chosen](ReportObject &x) {
        x.font.name = chosen.family();
        // A QFont sized in pixels reports a point size of -1; each object then keeps its height.
        if (chosen.pointSize() > 0)
            x.font.height = heightForPoints(chosen.pointSize());
        // Replaces the whole style value, unlike the check boxes on the panel, which change one
        // bit. Strikeout has no check box and can be set only through this dialog.
        x.font.style = (chosen.bold() ? Font::Bold : 0) | (chosen.italic() ? Font::Italic : 0) |
                       (chosen.underline() ? Font::Underline : 0) | (chosen.strikeOut() ? Font::StrikeOut : 0);
    });
}

void PropertyPanel::chooseFontColor()
{
    if (m_doc->selectedObjects().isEmpty())
        return;
    const QColor c = askColor(this, fileColor(m_doc->object(m_doc->selectedObjects().first())->font.color),
                              u"Yazı Rengi"_s);
    // The dialog has finished before the edit begins, so a cancelled choice never reaches the
    // document.
    if (c.isValid())
        edit(u"Yazı rengi"_s, [c](ReportObject &o) { o.font.color = toFileColor(c); });
}

void PropertyPanel::chooseFillColor()
{
    if (m_doc->selectedObjects().isEmpty())
        return;
    const QColor c = askColor(this, fileColor(m_doc->object(m_doc->selectedObjects().first())->fillColor),
                              u"Dolgu Rengi"_s);
    if (c.isValid())
        edit(u"Dolgu rengi"_s, [c](ReportObject &o) { o.fillColor = toFileColor(c); });
}

void PropertyPanel::clearFill()
{
    // Stores the special "none" value directly; toFileColor isn't used, as it turns real colours
    // into file values.
    edit(u"Dolgu yok"_s, [](ReportObject &o) { o.fillColor = ColorNone; });
}

void PropertyPanel::chooseFrameColor()
{
    if (m_doc->selectedObjects().isEmpty())
        return;
    const QColor c = askColor(this, fileColor(m_doc->object(m_doc->selectedObjects().first())->frame.color),
                              u"Çizgi Rengi"_s);
    if (c.isValid())
        edit(u"Çizgi rengi"_s, [c](ReportObject &o) { o.frame.color = toFileColor(c); });
}

// Puts the bytes of a chosen picture file into the selected picture objects. They are checked
// before the edit, so a bad file leaves the old picture in place.
void PropertyPanel::loadPicture()
{
    if (m_doc->selectedObjects().isEmpty())
        return;
    const QString path = ui::Dialogs::instance().openFileName(
        this, u"Resim Yükle"_s, QString(),
        u"Resimler (*.png *.jpg *.jpeg *.bmp *.gif)|*.png;*.jpg;*.jpeg;*.bmp;*.gif"_s);
    if (path.isEmpty())
        return;
    QFile f(path);
    // A file that can't be opened leaves this empty and ends in the same message as a file that is
    // no picture.
    QByteArray bytes;
    if (f.open(QIODevice::ReadOnly))
        bytes = f.readAll();
    // The decoded image serves only as a test. What gets stored is the file's bytes, so the
    // picture keeps its format and isn't compressed a second time.
    if (bytes.isEmpty() || QImage::fromData(bytes).isNull()) {
        ui::Dialogs::instance().message(this, u"Hata"_s,
                                        u"'%1' resim olarak okunamadı."_s.arg(QFileInfo(path).fileName()),
                                        ui::Icon::Error);
        return;
    }
    edit(u"Resim"_s, [bytes](ReportObject &o) {
        // The selection can mix kinds, and the function can meet objects that hold no picture.
        if (o.kind == ObjectKind::Picture)
            o.picture = bytes;
    });
}

void PropertyPanel::clearPicture()
{
    edit(u"Resmi kaldır"_s, [](ReportObject &o) {
        // Both fields are emptied, so that neither is left as a source for the picture.
        o.picture.clear();
        o.pictureBlob.clear();
    });
}

// Edits the text of exactly one rich text object in a modal dialog. The object is changed only
// after the dialog is accepted, as a single edit, whatever was done inside the editor.
void PropertyPanel::editRichText()
{
    if (m_doc->selectedObjects().size() != 1)
        return;
    const ReportObject *o = m_doc->object(m_doc->selectedObjects().first());
    if (!o || o->kind != ObjectKind::Rich)
        return;
    QDialog d(this);
    d.setObjectName(u"RichTextDialog"_s);
    d.setWindowTitle(u"Zengin Metin - %1"_s.arg(o->name));
    auto *editor = new ui::RichTextEditor(&d);
    // Latin-1 maps each byte to the character of the same number, so the RTF reaches the editor
    // without any byte being reinterpreted.
    editor->setRtf(QString::fromLatin1(o->rtf));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    buttons->button(QDialogButtonBox::Ok)->setText(u"Tamam"_s);
    buttons->button(QDialogButtonBox::Cancel)->setText(u"Vazgeç"_s);
    connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    auto *l = new QVBoxLayout(&d);
    l->addWidget(editor);
    l->addWidget(buttons);
    d.resize(640, 420);
    if (ui::ModalOpener::exec(&d) != QDialog::Accepted)
        return;
    // Read while the dialog still exists, because the editor is its child and is destroyed along
    // with it.
    const QByteArray rtf = editor->rtf();
    edit(u"Zengin metin"_s, [rtf](ReportObject &x) { x.rtf = rtf; });
}

} // namespace kv::report
