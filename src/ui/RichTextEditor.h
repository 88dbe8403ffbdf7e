#pragma once

#include <QColor>
#include <QHash>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <functional>

class QAction;
class QComboBox;
class QFontComboBox;
class QTabBar;
class QTextCharFormat;
class QTextEdit;
class QToolBar;

namespace kv {
class Dataset;
}

namespace kv::ui {

// A rich-text editor with its formatting bar (new, save, open, paste, copy, cut,
// undo, font name, colour, bold, italic, underline, left / centre / right, bullets,
// size), bound to a text column that holds RTF. The bar follows the selection.
// The column is written (only when the text changed) when the editor loses the
// focus, on commit(), when a strip tab is switched, and at once after New and Open.
class RichTextEditor : public QWidget
{
    Q_OBJECT
public:
    enum Command
    {
        New,
        Save,
        Open,
        Paste,
        Copy,
        Cut,
        Undo,
        Color,
        Bold,
        Italic,
        Underline,
        AlignLeft,
        AlignCenter,
        AlignRight,
        Bullets
    };
    Q_ENUM(Command)

    // Asked for the text colour; an invalid colour means cancelled.
    using ColorChooser = std::function<QColor(QWidget *parent, const QColor &initial)>;

    explicit RichTextEditor(QWidget *parent = nullptr);
    ~RichTextEditor() override;

    QTextEdit *textEdit() const { return m_edit; }
    QToolBar *toolBar() const { return m_bar; }
    QAction *action(Command command) const { return m_actions.value(command); }
    QFontComboBox *fontBox() const { return m_fontBox; }
    QComboBox *sizeBox() const { return m_sizeBox; }
    static QList<int> fontSizes();

    // Replaces the colour dialog (tests); empty restores it.
    void setColorChooser(ColorChooser chooser) { m_chooseColor = std::move(chooser); }

    // The file of the last save or open; New forgets it.
    QString fileName() const { return m_fileName; }
    // The text changed since it was entered (loaded, opened, saved or emptied by New).
    bool isModified() const;

    // Shows the text (RTF, or plain text) as freshly entered, not bound to anything.
    void setRtf(const QString &rtf);
    QByteArray rtf() const;

    // Shows ds's field of the current row and writes it back; follows the row.
    void bindField(kv::Dataset *ds, const QString &field);
    kv::Dataset *dataset() const { return m_ds; }
    QString field() const { return m_field; }
    // Fills strip with one tab per (caption, field) and binds the first; choosing a
    // tab writes the current column and shows that tab's column.
    void bindTabs(QTabBar *strip, kv::Dataset *ds, const QList<QPair<QString, QString>> &tabs);

public Q_SLOTS:
    // False when the user cancelled (the question, or the save it asked for).
    bool newFile();
    bool saveFile();
    bool openFile();
    void paste();
    void copy();
    void cut();
    void undo();
    void setFontName(const QString &family);
    void setFontSize(double points);
    void chooseColor();
    void setTextColor(const QColor &color);
    void setBold(bool on);
    void setItalic(bool on);
    void setUnderline(bool on);
    void setAlignLeft(bool on);
    void setAlignCenter(bool on); // releasing it sets left
    void setAlignRight(bool on);  // releasing it sets left
    void setBullets(bool on);
    // Writes the text into the bound column if it changed since it was loaded or
    // last written; false when the dataset refused it (the error is shown).
    bool commit();
    // Shows the selection's formatting on the bar.
    void updateBar();

Q_SIGNALS:
    // The text went into the column.
    void fieldWritten(const QString &field);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAction *addCommand(Command command, const QString &text, const QString &icon, bool checkable = false);
    void merge(const QTextCharFormat &format);
    void applyAlignment(Qt::Alignment alignment);
    void applySizeText(const QString &text);
    void load(const QString &rtf);
    QVariant fieldValue() const;
    void datasetChanged();
    void showTab(int index);
    void paintColorIcon(const QColor &color);

    QToolBar *m_bar = nullptr;
    QTextEdit *m_edit = nullptr;
    QFontComboBox *m_fontBox = nullptr;
    QComboBox *m_sizeBox = nullptr;
    QHash<int, QAction *> m_actions;
    ColorChooser m_chooseColor;
    QString m_fileName;

    QPointer<kv::Dataset> m_ds;
    QString m_field;
    QString m_loadedText; // the column's value as last loaded or written
    QPointer<QTabBar> m_strip;
    QStringList m_tabFields;
    bool m_fieldDirty = false;
    bool m_loading = false;
    bool m_writing = false;
    bool m_updating = false;
};

} // namespace kv::ui
