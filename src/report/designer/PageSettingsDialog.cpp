/*
 * Copies a page's paper size, orientation and margins into a plain value struct, lets the user
 * edit them in a dialog, and writes them back. Data goes from Page through PageSettings::of into
 * the dialog's constructor, and returns through settings() and applyTo; the dialog itself never
 * touches a Page. Inside the dialog the paper list, the orientation buttons and the two size boxes
 * keep each other in step, with m_updating set while code changes both sizes. Sizes are held as
 * the page is turned, so landscape A4 is 297 wide and 210 high.
 */
#include "report/designer/PageSettingsDialog.h"

#include "report/Layout.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv::report {

namespace {

struct Paper
{
    const char16_t *name;
    double width, height; // portrait, mm
    int code;             // the Windows paper code the files keep in PaperSize
};

// The index here is also the index in the dialog's paper list, because paperNames() walks this
// table in order and adds the custom entry after it.
constexpr Paper Papers[] = {
    {u"A4", 210, 297, 9},
    {u"A5", 148, 210, 11},
    {u"A3", 297, 420, 8},
    {u"Letter", 215.9, 279.4, 1},
};
constexpr int CustomCode = 256;

// The paper of these dimensions in either orientation, or -1.
int paperIndex(double w, double h)
{
    // The tolerance absorbs sizes that were rounded or converted: 210.5 by 297 still counts as A4,
    // while 211 by 297 does not.
    const auto near = [](double a, double b) { return qAbs(a - b) < 0.6; };
    for (int i = 0; i < int(std::size(Papers)); ++i) {
        const Paper &p = Papers[i];
        if ((near(w, p.width) && near(h, p.height)) || (near(w, p.height) && near(h, p.width)))
            return i;
    }
    return -1;
}

QDoubleSpinBox *mmBox(QWidget *parent, double max)
{
    auto *b = new QDoubleSpinBox(parent);
    b->setRange(0, max);
    b->setDecimals(1);
    b->setSuffix(u" mm"_s);
    b->setLocale(QLocale(QLocale::Turkish));
    return b;
}

} // namespace

PageSettings PageSettings::of(const Page &page)
{
    PageSettings s;
    s.width = page.paperWidth;
    s.height = page.paperHeight;
    s.landscape = page.landscape;
    s.left = page.leftMargin;
    s.right = page.rightMargin;
    s.top = page.topMargin;
    s.bottom = page.bottomMargin;
    return s;
}

void PageSettings::applyTo(Page &page) const
{
    page.paperWidth = width;
    page.paperHeight = height;
    page.landscape = landscape;
    page.leftMargin = left;
    page.rightMargin = right;
    page.topMargin = top;
    page.bottomMargin = bottom;
    // The code comes from the size alone, in either orientation: 148 by 210 and 210 by 148 both
    // store "11", and 200 by 200 matches nothing and stores "256".
    const int i = paperIndex(width, height);
    page.properties.set(u"PaperSize"_s, QString::number(i >= 0 ? Papers[i].code : CustomCode));
    // Bands span the printable width.
    for (Band &b : page.bands)
        b.width = page.bodyWidth();
}

QStringList PageSettingsDialog::paperNames()
{
    QStringList out;
    for (const Paper &p : Papers)
        out << QString::fromUtf16(p.name);
    out << u"Özel"_s;
    return out;
}

PageSettingsDialog::PageSettingsDialog(const PageSettings &s, QWidget *parent) : QDialog(parent)
{
    setObjectName(u"PageSettingsDialog"_s);
    setWindowTitle(u"Sayfa Ayarları"_s);
    auto *paperGroup = new QGroupBox(u"Kâğıt"_s, this);
    auto *pf = new QFormLayout(paperGroup);
    m_paper = new QComboBox(paperGroup);
    m_paper->addItems(paperNames());
    m_width = mmBox(paperGroup, 5000);
    m_height = mmBox(paperGroup, 5000);
    // Raises the lower bound of 0 that mmBox sets; a page read with a smaller size is shown, and
    // returned, as 10.
    m_width->setMinimum(10);
    m_height->setMinimum(10);
    pf->addRow(u"Boyut:"_s, m_paper);
    pf->addRow(u"Genişlik:"_s, m_width);
    pf->addRow(u"Yükseklik:"_s, m_height);

    auto *orientGroup = new QGroupBox(u"Yön"_s, this);
    auto *ol = new QHBoxLayout(orientGroup);
    m_portrait = new QRadioButton(u"Dikey"_s, orientGroup);
    m_landscape = new QRadioButton(u"Yatay"_s, orientGroup);
    ol->addWidget(m_portrait);
    ol->addWidget(m_landscape);

    auto *marginGroup = new QGroupBox(u"Kenar Boşlukları"_s, this);
    auto *mf = new QFormLayout(marginGroup);
    // This order (left, right, top, bottom) is shared by the margins array below, settings() and
    // marginBox().
    const QString names[4] = {u"Sol:"_s, u"Sağ:"_s, u"Üst:"_s, u"Alt:"_s};
    for (int i = 0; i < 4; ++i) {
        m_margins[i] = mmBox(marginGroup, 500);
        mf->addRow(names[i], m_margins[i]);
    }

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(u"Tamam"_s);
    buttons->button(QDialogButtonBox::Cancel)->setText(u"Vazgeç"_s);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *l = new QVBoxLayout(this);
    l->addWidget(paperGroup);
    l->addWidget(orientGroup);
    l->addWidget(marginGroup);
    l->addWidget(buttons);

    // The starting values go in before the signals are connected, so none of the slots run while
    // the dialog is half filled.
    m_width->setValue(s.width);
    m_height->setValue(s.height);
    (s.landscape ? m_landscape : m_portrait)->setChecked(true);
    const double margins[4] = {s.left, s.right, s.top, s.bottom};
    for (int i = 0; i < 4; ++i)
        m_margins[i]->setValue(margins[i]);
    const int paper = paperIndex(s.width, s.height);
    // The custom entry is the last one, index 4 with four known papers.
    m_paper->setCurrentIndex(paper >= 0 ? paper : m_paper->count() - 1);

    // The activated signal comes from the user's choice and not from setCurrentIndex, so
    // sizeEdited can move the list without paperChosen overwriting the typed size.
    connect(m_paper, &QComboBox::activated, this, &PageSettingsDialog::paperChosen);
    // The two radio buttons exclude each other within their group box, so watching one of them
    // catches a change in both directions.
    connect(m_landscape, &QRadioButton::toggled, this, &PageSettingsDialog::orientationChanged);
    connect(m_width, &QDoubleSpinBox::valueChanged, this, &PageSettingsDialog::sizeEdited);
    connect(m_height, &QDoubleSpinBox::valueChanged, this, &PageSettingsDialog::sizeEdited);
}

void PageSettingsDialog::paperChosen(int index)
{
    // Choosing the custom entry leaves the sizes as they are, for the user to edit.
    if (index < 0 || index >= int(std::size(Papers)))
        return;
    const Paper &p = Papers[index];
    // Without the flag, the first setValue would run sizeEdited on a mixed pair: going from A4 to
    // A5 passes through 148 by 297, which would switch the list to custom.
    m_updating = true;
    const bool landscape = m_landscape->isChecked();
    m_width->setValue(landscape ? p.height : p.width);
    m_height->setValue(landscape ? p.width : p.height);
    m_updating = false;
}

void PageSettingsDialog::orientationChanged()
{
    // The sizes are kept in the page's orientation: turning the page swaps them.
    const double w = m_width->value(), h = m_height->value();
    const bool landscape = m_landscape->isChecked();
    // Swaps only when the sides disagree with the chosen orientation: 210 by 297 turned to
    // landscape becomes 297 by 210, while a square or an already wide sheet stays as it is.
    if ((landscape && w < h) || (!landscape && w > h)) {
        m_updating = true;
        m_width->setValue(h);
        m_height->setValue(w);
        m_updating = false;
    }
}

void PageSettingsDialog::sizeEdited()
{
    if (m_updating)
        return;
    // A typed size selects its paper in the list by itself, so entering 297 by 420 shows A3.
    const int paper = paperIndex(m_width->value(), m_height->value());
    m_paper->setCurrentIndex(paper >= 0 ? paper : m_paper->count() - 1);
}

PageSettings PageSettingsDialog::settings() const
{
    PageSettings s;
    s.width = m_width->value();
    s.height = m_height->value();
    s.landscape = m_landscape->isChecked();
    s.left = m_margins[0]->value();
    s.right = m_margins[1]->value();
    s.top = m_margins[2]->value();
    s.bottom = m_margins[3]->value();
    return s;
}

} // namespace kv::report
