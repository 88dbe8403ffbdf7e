#pragma once

#include <QDialog>

class QCheckBox;
class QTabWidget;

namespace kv {

// The start-up warnings window: its pages host the validity, reminder, task,
// appointment and call lists; the check box decides whether it opens at start-up.
class TFrm_Uyari : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_Uyari(QWidget *parent = nullptr);

    // DURUM of section UYARI in Ayarlar/uyari.ini; "True" (also when not set yet) opens
    // the window at start-up.
    static QString startupSetting();
    static bool writeStartupSetting(bool on);

    QCheckBox *showAtStartup() const { return m_check; }
    QTabWidget *pages() const { return m_tabs; }
    // The window hosted on a page, by the page's title; null until the first show.
    QWidget *hosted(const QString &title) const;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void createHostedWindows();

    QTabWidget *m_tabs;
    QCheckBox *m_check;
    QList<QWidget *> m_hosted;
};

} // namespace kv
