/*
 * Declares a scrollable Qt panel that shows one of three pages, for an object, a band or the page,
 * and turns changes made there into changes of a shared design document. The document is handed in
 * at construction and holds the data; the panel holds the widgets, the chosen display unit and an
 * updating flag. Data flows from the document to the widgets through the refresh methods, and back
 * through functions that are given a ReportObject or Band to change. Page settings are not edited
 * here but requested by a signal.
 */
#pragma once

#include "report/designer/DesignDocument.h"

#include <QColor>
#include <QScrollArea>

// Forward declarations are enough because the class only stores and returns pointers. Code that
// calls a method on a returned widget must include that widget's own header.
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;

namespace kv::report {

// Affects only how lengths are shown and typed; the layout keeps its own units.
enum class DisplayUnit { Millimetre, Centimetre };

// The properties of the selected object (or band, or the page when nothing is
// selected). Every edit goes to the document at once, as one undo step; typing in
// one field merges into one step.
class PropertyPanel : public QScrollArea
{
    Q_OBJECT
public:
    explicit PropertyPanel(DesignDocument *doc, QWidget *parent = nullptr);

    DisplayUnit unit() const { return m_unit; }
    void setUnit(DisplayUnit unit);
    // Multiply a shown value by this to get layout units, and divide to go back. The centimetre
    // factor is ten times the millimetre one, so 2.5 cm and 25 mm give the same layout length.
    double unitFactor() const; // layout units per shown unit

    // The dataset names offered: the bound ones, then others the layout names.
    QStringList datasetNames() const;
    QStringList fieldNames(const QString &dataset) const;

    // Object
    QLineEdit *nameEdit() const { return m_name; }
    // The getters return the live widgets, not copies, so setting a value through one can emit the
    // same Qt change signal as typing does. The caller must not delete them.
    QDoubleSpinBox *leftBox() const { return m_left; }
    QDoubleSpinBox *topBox() const { return m_top; }
    QDoubleSpinBox *widthBox() const { return m_width; }
    QDoubleSpinBox *heightBox() const { return m_height; }
    QPlainTextEdit *textEdit() const { return m_text; }
    QFontComboBox *fontBox() const { return m_fontName; }
    QSpinBox *fontSizeBox() const { return m_fontSize; }
    QCheckBox *boldBox() const { return m_bold; }
    QCheckBox *italicBox() const { return m_italic; }
    QCheckBox *underlineBox() const { return m_underline; }
    // The index is not range-checked, so the caller must pass 0 to 3.
    QCheckBox *frameSideBox(int side) const { return m_frameSide[side]; } // 0 left, 1 right, 2 top, 3 bottom
    QDoubleSpinBox *frameWidthBox() const { return m_frameWidth; }
    QComboBox *frameStyleBox() const { return m_frameStyle; }
    QComboBox *hAlignBox() const { return m_hAlign; }
    QComboBox *vAlignBox() const { return m_vAlign; }
    QCheckBox *wordWrapBox() const { return m_wordWrap; }
    QComboBox *formatKindBox() const { return m_formatKind; }
    QComboBox *formatBox() const { return m_format; }
    QComboBox *dataSetBox() const { return m_dataSet; }
    QComboBox *dataFieldBox() const { return m_dataField; }
    QComboBox *stretchBox() const { return m_stretch; }
    QCheckBox *visibleBox() const { return m_visible; }
    // Band
    QLineEdit *bandNameEdit() const { return m_bandName; }
    QDoubleSpinBox *bandHeightBox() const { return m_bandHeight; }
    QComboBox *bandDataSetBox() const { return m_bandDataSet; }
    QLineEdit *conditionEdit() const { return m_condition; }
    QCheckBox *startNewPageBox() const { return m_startNewPage; }
    QCheckBox *stretchedBox() const { return m_stretched; }
    // What is shown: 0 object, 1 band, 2 page
    int shownPage() const;

    // Asks for a colour (tests replace it); an invalid colour means cancelled.
    static QColor askColor(QWidget *parent, const QColor &initial, const QString &caption);

public Q_SLOTS:
    // Takes no argument, so what to show has to be worked out from the document, not from the
    // sender.
    void refresh();
    void chooseFont();
    void chooseFontColor();
    void chooseFillColor();
    void clearFill();
    void chooseFrameColor();
    void loadPicture();
    void clearPicture();
    void editRichText();

Q_SIGNALS:
    // Carries no data; nothing happens unless a receiver is connected.
    void pageSettingsRequested();

private:
    void buildObjectPage(QWidget *page);
    void buildBandPage(QWidget *page);
    void refreshObject();
    void refreshBand();
    void refreshPage();
    // The change is passed as a function that alters the given object in place and returns
    // nothing, so a caller needs no object of its own.
    void edit(const QString &text, const std::function<void(ReportObject &)> &fn, const QString &mergeKey = {});
    void editBand(const QString &text, const std::function<void(Band &)> &fn, const QString &mergeKey = {});
    void setGeometry(int which, double value);
    // The box is a parameter because both the object page and the band page have a dataset box;
    // fillFieldBox needs none, as there is a single field box.
    void fillDatasetBox(QComboBox *box, const QString &current);
    void fillFieldBox(const QString &dataset, const QString &current);
    QString selectionKey() const;

    // Has no default, unlike the other pointers, so the constructor must set it. It is a plain
    // pointer: destroying this member does not delete the document.
    DesignDocument *m_doc;
    DisplayUnit m_unit = DisplayUnit::Millimetre;
    // Qt spin boxes emit valueChanged for values set by code too, so this flag is what can tell a
    // refill from a user's edit.
    bool m_updating = false;
    // This and the widget pointers below stay null until the pages are built, and the getters
    // return them as they are.
    QStackedWidget *m_stack = nullptr;

    QLabel *m_kind = nullptr;
    QLineEdit *m_name = nullptr;
    QGroupBox *m_geometryGroup = nullptr;
    QDoubleSpinBox *m_left = nullptr, *m_top = nullptr, *m_width = nullptr, *m_height = nullptr;
    QGroupBox *m_textGroup = nullptr;
    QPlainTextEdit *m_text = nullptr;
    QComboBox *m_hAlign = nullptr, *m_vAlign = nullptr;
    QCheckBox *m_wordWrap = nullptr;
    QGroupBox *m_fontGroup = nullptr;
    QFontComboBox *m_fontName = nullptr;
    QSpinBox *m_fontSize = nullptr;
    QCheckBox *m_bold = nullptr, *m_italic = nullptr, *m_underline = nullptr;
    QPushButton *m_fontColor = nullptr;
    QGroupBox *m_lookGroup = nullptr;
    QPushButton *m_fill = nullptr;
    QPushButton *m_noFill = nullptr;
    QWidget *m_frameSides = nullptr;
    // The order is not that of the geometry fields: index 1 is the right side, not the top.
    QCheckBox *m_frameSide[4] = {};
    QPushButton *m_frameColor = nullptr;
    QDoubleSpinBox *m_frameWidth = nullptr;
    QComboBox *m_frameStyle = nullptr;
    QGroupBox *m_formatGroup = nullptr;
    QComboBox *m_formatKind = nullptr, *m_format = nullptr;
    QGroupBox *m_dataGroup = nullptr;
    QComboBox *m_dataSet = nullptr, *m_dataField = nullptr;
    QGroupBox *m_pictureGroup = nullptr;
    QGroupBox *m_richGroup = nullptr;
    QComboBox *m_stretch = nullptr;
    QCheckBox *m_visible = nullptr;

    QLabel *m_bandKind = nullptr;
    QLineEdit *m_bandName = nullptr;
    QDoubleSpinBox *m_bandHeight = nullptr;
    QComboBox *m_bandDataSet = nullptr;
    // A label is a separate widget that does not follow its box when that is hidden, hence the
    // pointer to it.
    QLabel *m_bandDataSetLabel = nullptr;
    QLineEdit *m_condition = nullptr;
    QLabel *m_conditionLabel = nullptr;
    // m_stretched is a band check box; the object's m_stretch is a combo box.
    QCheckBox *m_startNewPage = nullptr, *m_stretched = nullptr, *m_bandVisible = nullptr;

    QLabel *m_pageSummary = nullptr;
};

} // namespace kv::report
