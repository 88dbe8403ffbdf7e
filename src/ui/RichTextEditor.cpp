/*
 * Joins a text edit and its formatting bar to one RTF column of a dataset. Bar commands change the
 * text, and cursor and format changes come back through updateBar, with m_updating keeping that
 * refresh from being applied as a command. Column text enters through load and leaves through
 * commit, which writes only when m_fieldDirty is set. The document's own modified flag is
 * separate: it concerns the file on disk, so saving a file and writing the column do not clear
 * each other's mark.
 */
#include "ui/RichTextEditor.h"

#include "data/Dataset.h"
#include "data/ProgramFolder.h"
#include "fb/Error.h"
#include "rtf/RtfReader.h"
#include "rtf/RtfWriter.h"
#include "ui/Dialogs.h"
#include "ui/ErrorDisplay.h"

#include <QAction>
#include <QColorDialog>
#include <QComboBox>
#include <QFile>
#include <QFocusEvent>
#include <QFontComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QSaveFile>
#include <QScopedValueRollback>
#include <QTabBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>
#include <QToolBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv::ui {

namespace {

const QString kFilter = u"Rich Text Files (*.RTF)|*.RTF"_s;

// Four significant digits without trailing zeros: 12.0 gives "12" and 10.5 gives "10,5".
// applySizeText turns the comma back into a point.
QString sizeText(double points)
{
    // Turkish decimal comma for half points.
    return QString::number(points, 'g', 4).replace(u'.', u',');
}

} // namespace

QList<int> RichTextEditor::fontSizes()
{
    return {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
}

RichTextEditor::RichTextEditor(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    m_bar = new QToolBar(this);
    m_bar->setIconSize(QSize(16, 16));
    m_edit = new QTextEdit(this);
    m_edit->setAcceptRichText(true);
    // The focus belongs to the inner text edit, not to this widget, so its loss is seen only
    // through eventFilter, which then commits.
    m_edit->installEventFilter(this);

    addCommand(New, u"Yeni"_s, u"document-new"_s);
    addCommand(Save, u"Kaydet"_s, u"document-save"_s);
    addCommand(Open, u"Aç"_s, u"document-open"_s);
    m_bar->addSeparator();
    addCommand(Paste, u"Yapıştır"_s, u"edit-paste"_s);
    addCommand(Copy, u"Kopyala"_s, u"edit-copy"_s);
    addCommand(Cut, u"Kes"_s, u"edit-cut"_s);
    addCommand(Undo, u"Geri Al"_s, u"edit-undo"_s);
    m_bar->addSeparator();

    m_fontBox = new QFontComboBox(m_bar);
    m_fontBox->setToolTip(u"Yazı Tipi"_s);
    m_bar->addWidget(m_fontBox);
    addCommand(Color, u"Yazı Rengi"_s, QString());
    addCommand(Bold, u"Kalın"_s, u"format-text-bold"_s, true)->setShortcut(QKeySequence::Bold);
    addCommand(Italic, u"İtalik"_s, u"format-text-italic"_s, true)->setShortcut(QKeySequence::Italic);
    addCommand(Underline, u"Altı Çizili"_s, u"format-text-underline"_s, true)
        ->setShortcut(QKeySequence::Underline);
    m_bar->addSeparator();
    addCommand(AlignLeft, u"Sola Hizala"_s, u"format-justify-left"_s, true);
    addCommand(AlignCenter, u"Ortala"_s, u"format-justify-center"_s, true);
    addCommand(AlignRight, u"Sağa Hizala"_s, u"format-justify-right"_s, true);
    addCommand(Bullets, u"Madde İşaretleri"_s, u"format-list-unordered"_s, true);
    m_bar->addSeparator();

    m_sizeBox = new QComboBox(m_bar);
    m_sizeBox->setEditable(true);
    // A typed size such as "10,5" is applied to the text without being added to the list.
    m_sizeBox->setInsertPolicy(QComboBox::NoInsert);
    m_sizeBox->setToolTip(u"Yazı Boyutu"_s);
    for (int size : fontSizes())
        m_sizeBox->addItem(QString::number(size));
    m_sizeBox->setMinimumContentsLength(3);
    m_bar->addWidget(m_sizeBox);

    layout->addWidget(m_bar);
    layout->addWidget(m_edit, 1);

    connect(m_actions[New], &QAction::triggered, this, &RichTextEditor::newFile);
    connect(m_actions[Save], &QAction::triggered, this, &RichTextEditor::saveFile);
    connect(m_actions[Open], &QAction::triggered, this, &RichTextEditor::openFile);
    connect(m_actions[Paste], &QAction::triggered, this, &RichTextEditor::paste);
    connect(m_actions[Copy], &QAction::triggered, this, &RichTextEditor::copy);
    connect(m_actions[Cut], &QAction::triggered, this, &RichTextEditor::cut);
    connect(m_actions[Undo], &QAction::triggered, this, &RichTextEditor::undo);
    connect(m_actions[Color], &QAction::triggered, this, &RichTextEditor::chooseColor);
    // triggered comes only from the user's action, not from setChecked, so updateBar can set the
    // check marks without running these slots.
    connect(m_actions[Bold], &QAction::triggered, this, &RichTextEditor::setBold);
    connect(m_actions[Italic], &QAction::triggered, this, &RichTextEditor::setItalic);
    connect(m_actions[Underline], &QAction::triggered, this, &RichTextEditor::setUnderline);
    connect(m_actions[AlignLeft], &QAction::triggered, this, &RichTextEditor::setAlignLeft);
    connect(m_actions[AlignCenter], &QAction::triggered, this, &RichTextEditor::setAlignCenter);
    connect(m_actions[AlignRight], &QAction::triggered, this, &RichTextEditor::setAlignRight);
    connect(m_actions[Bullets], &QAction::triggered, this, &RichTextEditor::setBullets);
    connect(m_fontBox, &QFontComboBox::currentFontChanged, this,
            [this](const QFont &font) { setFontName(font.family()); });
    // Choosing the family already shown changes no font in the box, so currentFontChanged stays
    // silent; this signal still applies it, for example to a selection of mixed fonts.
    connect(m_fontBox, &QComboBox::textActivated, this, &RichTextEditor::setFontName);
    connect(m_sizeBox, &QComboBox::textActivated, this, &RichTextEditor::applySizeText);
    // A typed size that is not in the list causes no textActivated, so Return is handled here as
    // well.
    connect(m_sizeBox->lineEdit(), &QLineEdit::returnPressed, this,
            [this] { applySizeText(m_sizeBox->currentText()); });

    // The signals connected below report changes only, so the state of an empty, unselected text
    // has to be set by hand.
    m_actions[Undo]->setEnabled(false);
    m_actions[Copy]->setEnabled(false);
    m_actions[Cut]->setEnabled(false);
    connect(m_edit, &QTextEdit::undoAvailable, m_actions[Undo], &QAction::setEnabled);
    connect(m_edit, &QTextEdit::copyAvailable, m_actions[Copy], &QAction::setEnabled);
    connect(m_edit, &QTextEdit::copyAvailable, m_actions[Cut], &QAction::setEnabled);
    connect(m_edit, &QTextEdit::currentCharFormatChanged, this, &RichTextEditor::updateBar);
    connect(m_edit, &QTextEdit::cursorPositionChanged, this, &RichTextEditor::updateBar);
    // Formatting changes count as well as typing. The connection is to this one document, so
    // giving m_edit another document would end the tracking.
    connect(m_edit->document(), &QTextDocument::contentsChanged, this, [this] {
        if (!m_loading)
            m_fieldDirty = true;
    });
    updateBar();
}

RichTextEditor::~RichTextEditor() = default;

QAction *RichTextEditor::addCommand(Command command, const QString &text, const QString &icon, bool checkable)
{
    auto *a = new QAction(text, this);
    // With no icon the tool button shows the action's text instead.
    if (!icon.isEmpty() && QIcon::hasThemeIcon(icon))
        a->setIcon(QIcon::fromTheme(icon));
    a->setToolTip(text);
    a->setCheckable(checkable);
    // Shortcuts work while the text has the focus.
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // The shortcut context is judged by the widgets an action belongs to. Adding it to the bar
    // alone would not cover the text edit, which is the bar's sibling.
    addAction(a);
    m_bar->addAction(a);
    m_actions.insert(command, a);
    return a;
}

bool RichTextEditor::isModified() const
{
    return m_edit->document()->isModified();
}

void RichTextEditor::load(const QString &rtf)
{
    {
        // Filling the document emits contentsChanged; the flag keeps that from marking the column
        // dirty and falls back at the end of this block.
        const QScopedValueRollback loading(m_loading, true);
        kv::readRtf(rtf, m_edit->document());
        m_edit->moveCursor(QTextCursor::Start);
    }
    m_edit->document()->setModified(false);
    m_fieldDirty = false;
    // Called outright because a cursor that already stood at the start may have announced no move.
    updateBar();
}

void RichTextEditor::setRtf(const QString &rtf)
{
    load(rtf);
}

QByteArray RichTextEditor::rtf() const
{
    return kv::writeRtf(m_edit->document());
}

// --- bar commands -----------------------------------------------------------------

bool RichTextEditor::newFile()
{
    if (isModified()) {
        const int answer = Dialogs::instance().questionYesNoCancel(
            window(), m_fileName, u"Yaptığınız değişiklikleri kaydetmek istiyor musunuz?"_s, Icon::Question);
        // Negative means cancel, zero means drop the changes, positive means save first. A save
        // that fails or is cancelled stops here too, before the text is cleared.
        if (answer < 0 || (answer > 0 && !saveFile()))
            return false;
    }
    m_edit->clear();
    // clear() keeps the current character format, so without this new text would go on in the last
    // font and colour.
    m_edit->setCurrentCharFormat(QTextCharFormat());
    m_edit->document()->setModified(false);
    m_fileName.clear();
    // Set by hand so that the write does not depend on clear() having reported a change.
    m_fieldDirty = true;
    commit(); // the column is emptied now, not at some later focus change
    updateBar();
    return true;
}

bool RichTextEditor::saveFile()
{
    // The dialog appears only while no file name is known; later saves go to the same file.
    QString name = m_fileName;
    if (name.isEmpty()) {
        name = Dialogs::instance().saveFileName(window(), QString(), kv::ProgramFolder::path(), kFilter,
                                                u"RTF"_s);
        if (name.isEmpty())
            return false;
    }
    // QSaveFile writes to a temporary file and replaces the target in commit(), so a failed write
    // leaves the earlier file as it was.
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly) || file.write(rtf()) < 0 || !file.commit()) {
        Dialogs::instance().message(
            window(), u"Hata"_s, u"Dosya kaydedilemedi: %1\n%2"_s.arg(name, file.errorString()), Icon::Error);
        return false;
    }
    m_fileName = name;
    // Only the file's mark is reset. m_fieldDirty stays, so text not yet in the column is still
    // written later.
    m_edit->document()->setModified(false);
    return true;
}

bool RichTextEditor::openFile()
{
    const QString name =
        Dialogs::instance().openFileName(window(), QString(), kv::ProgramFolder::path(), kFilter);
    if (name.isEmpty())
        return false;
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) {
        Dialogs::instance().message(window(), u"Hata"_s,
                                    u"Dosya açılamadı: %1\n%2"_s.arg(name, file.errorString()), Icon::Error);
        return false;
    }
    const QByteArray data = file.readAll();
    {
        // As in load, the change is kept from the contentsChanged handler; m_fieldDirty is then
        // set explicitly below, because this text does have to reach the column.
        const QScopedValueRollback loading(m_loading, true);
        kv::readRtf(data, m_edit->document());
        m_edit->moveCursor(QTextCursor::Start);
    }
    m_edit->document()->setModified(false);
    m_fileName = name;
    m_fieldDirty = true;
    commit(); // the file replaces the column's text
    updateBar();
    return true;
}

void RichTextEditor::paste()
{
    m_edit->paste();
}
void RichTextEditor::copy()
{
    m_edit->copy();
}
void RichTextEditor::cut()
{
    m_edit->cut();
}
void RichTextEditor::undo()
{
    m_edit->undo();
}

// Merging touches only the properties set in format, so making a selection bold keeps its
// different fonts and colours. Without a selection it applies to what is typed next. The focus
// goes back to the text so that typing can continue after a click on the bar.
void RichTextEditor::merge(const QTextCharFormat &format)
{
    if (m_updating)
        return;
    m_edit->mergeCurrentCharFormat(format);
    m_edit->setFocus();
}

void RichTextEditor::setFontName(const QString &family)
{
    if (m_updating || family.trimmed().isEmpty())
        return;
    QTextCharFormat f;
    f.setFontFamilies({family.trimmed()});
    merge(f);
}

void RichTextEditor::setFontSize(double points)
{
    // Written as a negation so that NaN is refused along with zero and negative sizes.
    if (m_updating || !(points > 0))
        return;
    QTextCharFormat f;
    // Sizes outside the range are moved to its nearest end: 0.5 becomes 1 and 2000 becomes 1638.
    f.setFontPointSize(std::clamp(points, 1.0, 1638.0));
    merge(f);
}

void RichTextEditor::applySizeText(const QString &text)
{
    bool ok = false;
    const double points = QString(text).replace(u',', u'.').trimmed().toDouble(&ok);
    if (ok)
        setFontSize(points);
    else
        updateBar(); // show the selection's size again
}

void RichTextEditor::chooseColor()
{
    if (m_updating)
        return;
    const QTextCharFormat current = m_edit->currentCharFormat();
    // Text without a colour of its own is drawn in the palette's text colour, which its format
    // does not hold, so the dialog starts from the palette then.
    const QColor initial = current.hasProperty(QTextFormat::ForegroundBrush)
                               ? current.foreground().color()
                               : m_edit->palette().text().color();
    const QColor chosen =
        m_chooseColor ? m_chooseColor(this, initial) : QColorDialog::getColor(initial, this, u"Yazı Rengi"_s);
    if (chosen.isValid())
        setTextColor(chosen);
}

void RichTextEditor::setTextColor(const QColor &color)
{
    QTextCharFormat f;
    f.setForeground(color);
    merge(f);
}

void RichTextEditor::setBold(bool on)
{
    QTextCharFormat f;
    f.setFontWeight(on ? QFont::Bold : QFont::Normal);
    merge(f);
}

void RichTextEditor::setItalic(bool on)
{
    QTextCharFormat f;
    f.setFontItalic(on);
    merge(f);
}

void RichTextEditor::setUnderline(bool on)
{
    QTextCharFormat f;
    f.setFontUnderline(on);
    merge(f);
}

// Alignment belongs to the paragraph and so does not go through merge. Changing it need not move
// the cursor or alter the character format, hence the direct updateBar, which also releases the
// alignment button that no longer applies.
void RichTextEditor::applyAlignment(Qt::Alignment alignment)
{
    if (m_updating)
        return;
    m_edit->setAlignment(alignment);
    m_edit->setFocus();
    updateBar();
}

// The argument is ignored: a click on the pressed button unchecks it, and updateBar then checks it
// again because the paragraph is still aligned left.
void RichTextEditor::setAlignLeft(bool)
{
    applyAlignment(Qt::AlignLeft);
}
void RichTextEditor::setAlignCenter(bool on)
{
    applyAlignment(on ? Qt::AlignHCenter : Qt::AlignLeft);
}
void RichTextEditor::setAlignRight(bool on)
{
    applyAlignment(on ? Qt::AlignRight : Qt::AlignLeft);
}

void RichTextEditor::setBullets(bool on)
{
    if (m_updating)
        return;
    QTextCursor c = m_edit->textCursor();
    // Groups the changes to all selected paragraphs into one undo step.
    c.beginEditBlock();
    if (on) {
        // Only the cursor's own paragraph is tested; if it is already in a list, nothing changes.
        if (!c.currentList()) {
            QTextListFormat lf;
            lf.setStyle(QTextListFormat::ListDisc);
            lf.setIndent(1);
            c.createList(lf);
        }
    } else {
        QTextBlock b = m_edit->document()->findBlock(c.selectionStart());
        const QTextBlock last = m_edit->document()->findBlock(c.selectionEnd());
        // The end is tested after the removal so that the last paragraph is included. A selection
        // over paragraphs 2 to 4 visits 2, 3 and 4; without a selection, start and end fall in the
        // same one.
        for (;; b = b.next()) {
            if (QTextList *list = b.textList())
                list->remove(b);
            if (!b.isValid() || b == last)
                break;
        }
    }
    c.endEditBlock();
    m_edit->setFocus();
    updateBar();
}

void RichTextEditor::paintColorIcon(const QColor &color)
{
    QPixmap swatch(16, 16);
    swatch.fill(Qt::transparent);
    QPainter p(&swatch);
    p.setFont(QFont(font().family(), 9, QFont::Bold));
    p.setPen(palette().text().color());
    p.drawText(QRect(0, 0, 16, 12), Qt::AlignCenter, u"A"_s);
    p.fillRect(QRect(1, 12, 14, 4), color);
    // The painter must be finished before the pixmap it draws on is used for the icon.
    p.end();
    m_actions[Color]->setIcon(QIcon(swatch));
}

void RichTextEditor::updateBar()
{
    // Setting the controls must not apply anything to the text.
    const QScopedValueRollback updating(m_updating, true);
    const QTextCharFormat f = m_edit->currentCharFormat();
    const QFont base = m_edit->document()->defaultFont();

    // A format that names no family or size leaves them to the document's default font, so the bar
    // shows those values.
    QString family = f.fontFamilies().toStringList().value(0);
    if (family.isEmpty())
        family = base.family();
    m_fontBox->setCurrentFont(QFont(family));
    m_fontBox->setEditText(family); // also a font this machine does not have
    const double points = f.fontPointSize() > 0 ? f.fontPointSize() : base.pointSizeF();
    m_sizeBox->setEditText(sizeText(points));
    paintColorIcon(f.hasProperty(QTextFormat::ForegroundBrush) ? f.foreground().color()
                                                               : m_edit->palette().text().color());
    // DemiBold and heavier show as bold, so imported text of such a weight also presses the
    // button.
    m_actions[Bold]->setChecked(f.fontWeight() >= QFont::DemiBold);
    m_actions[Italic]->setChecked(f.fontItalic());
    m_actions[Underline]->setChecked(f.fontUnderline());
    m_actions[Bullets]->setChecked(m_edit->textCursor().currentList() != nullptr);
    // Strips the vertical and AlignAbsolute bits, which would defeat the comparisons below.
    // Justified text matches none of them and leaves all three buttons released.
    const Qt::Alignment a = m_edit->alignment() & Qt::AlignHorizontal_Mask & ~Qt::AlignAbsolute;
    m_actions[AlignCenter]->setChecked(a == Qt::AlignHCenter);
    m_actions[AlignRight]->setChecked(a == Qt::AlignRight);
    m_actions[AlignLeft]->setChecked(a == Qt::AlignLeft);
}

// --- binding ----------------------------------------------------------------------

QVariant RichTextEditor::fieldValue() const
{
    // Without a dataset, an active row or the named field the result is an invalid variant, whose
    // text is empty, so callers need no separate check.
    if (!m_ds || m_field.isEmpty() || !m_ds->isActive() || m_ds->currentRow() < 0 || !m_ds->hasField(m_field))
        return {};
    return m_ds->value(m_field);
}

void RichTextEditor::bindField(kv::Dataset *ds, const QString &field)
{
    // Switching tabs comes here with the same dataset; connecting again would make each signal
    // call datasetChanged several times.
    if (m_ds != ds) {
        if (m_ds)
            disconnect(m_ds, nullptr, this, nullptr);
        m_ds = ds;
        if (ds) {
            connect(ds, &kv::Dataset::currentRowChanged, this, &RichTextEditor::datasetChanged);
            connect(ds, &kv::Dataset::rowChanged, this, &RichTextEditor::datasetChanged);
            connect(ds, &kv::Dataset::rowsReset, this, &RichTextEditor::datasetChanged);
            connect(ds, &kv::Dataset::closed, this, &RichTextEditor::datasetChanged);
        }
    }
    m_field = field;
    // fieldValue reads m_field, so the new name must be set first. Unwritten edits are dropped by
    // the load, which is why showTab commits beforehand.
    m_loadedText = fieldValue().toString();
    load(m_loadedText);
}

void RichTextEditor::datasetChanged()
{
    // Our own write, or another column of the row: the text stays as it is.
    if (m_writing || fieldValue().toString() == m_loadedText)
        return;
    m_loadedText = fieldValue().toString();
    load(m_loadedText);
}

bool RichTextEditor::commit()
{
    // Having nothing to write counts as success.
    if (!m_fieldDirty || !m_ds || m_field.isEmpty())
        return true;
    // An empty editor stores no value rather than an empty document.
    const QVariant value =
        m_edit->document()->isEmpty() ? QVariant() : QVariant(QString::fromLatin1(rtf())); // the RTF is ASCII
    try {
        // Thrown so that a missing row is reported in the same way as a refusal by the dataset. In
        // both cases m_fieldDirty stays set and the next commit tries again.
        if (!m_ds->isActive() || m_ds->currentRow() < 0)
            throw fb::Error(u"Düzenlenecek kayıt yok."_s);
        // m_loadedText is still the old text here, so a change signal during setValue would
        // otherwise reload the editor and send the cursor to the start. The flag is restored after
        // an exception too.
        const QScopedValueRollback writing(m_writing, true);
        m_ds->setValue(m_field, value);
    } catch (const fb::Error &e) {
        showError(window(), e);
        return false;
    }
    // Brought up to date before the signal, so that listeners find the editor in its settled
    // state.
    m_loadedText = value.toString();
    m_fieldDirty = false;
    Q_EMIT fieldWritten(m_field);
    return true;
}

void RichTextEditor::bindTabs(QTabBar *strip, kv::Dataset *ds, const QList<QPair<QString, QString>> &tabs)
{
    if (m_strip)
        disconnect(m_strip, nullptr, this, nullptr);
    m_strip = strip;
    m_tabFields.clear();
    {
        // Adding the first tab selects it and emits currentChanged; blocking keeps listeners from
        // seeing a half-filled strip.
        const QSignalBlocker block(strip);
        while (strip->count() > 0)
            strip->removeTab(0);
        for (const auto &[caption, field] : tabs) {
            strip->addTab(caption);
            // The list runs parallel to the tab indexes, so the tabs must keep this order.
            m_tabFields << field;
        }
        strip->setCurrentIndex(0);
    }
    connect(strip, &QTabBar::currentChanged, this, &RichTextEditor::showTab);
    // The strip was filled silently, so the first tab is bound here. With no tabs the field name
    // is empty and the editor shows an empty text.
    bindField(ds, m_tabFields.value(0));
}

void RichTextEditor::showTab(int index)
{
    // QTabBar reports index -1 when its last tab is removed.
    if (index < 0 || index >= m_tabFields.size())
        return;
    // m_field still names the column being left, so the write has to come before bindField.
    commit();
    bindField(m_ds, m_tabFields.at(index));
}

bool RichTextEditor::eventFilter(QObject *watched, QEvent *event)
{
    // Opening a popup such as the context menu takes the focus only for a moment and does not
    // count as leaving the text.
    if (watched == m_edit && event->type() == QEvent::FocusOut &&
        static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason)
        commit();
    return QWidget::eventFilter(watched, event);
}

} // namespace kv::ui
