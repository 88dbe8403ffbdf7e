#pragma once

#include <QDialog>

class QButtonGroup;
class QComboBox;
class QDoubleSpinBox;
class QRadioButton;

namespace kv::report {

struct Page;

// Paper size, orientation and margins of a page, in millimetres.
struct PageSettings
{
    double width = 210; // in the page's orientation
    double height = 297;
    bool landscape = false;
    double left = 10, right = 10, top = 10, bottom = 10;
    bool operator==(const PageSettings &) const = default;

    static PageSettings of(const Page &page);
    void applyTo(Page &page) const; // also the paper code and the bands' widths
};

// "Sayfa Ayarları": A4, A5, A3, Letter or a custom size, portrait or landscape, margins.
class PageSettingsDialog : public QDialog
{
    Q_OBJECT
public:
    explicit PageSettingsDialog(const PageSettings &settings, QWidget *parent = nullptr);

    PageSettings settings() const;
    QComboBox *paperBox() const { return m_paper; }
    QDoubleSpinBox *widthBox() const { return m_width; }
    QDoubleSpinBox *heightBox() const { return m_height; }
    QRadioButton *landscapeButton() const { return m_landscape; }
    QDoubleSpinBox *marginBox(int i) const { return m_margins[i]; } // left, right, top, bottom

    // The paper names offered, "Özel" last.
    static QStringList paperNames();

private:
    void paperChosen(int index);
    void orientationChanged();
    void sizeEdited();

    QComboBox *m_paper;
    QDoubleSpinBox *m_width;
    QDoubleSpinBox *m_height;
    QRadioButton *m_portrait;
    QRadioButton *m_landscape;
    QDoubleSpinBox *m_margins[4];
    bool m_updating = false;
};

} // namespace kv::report
