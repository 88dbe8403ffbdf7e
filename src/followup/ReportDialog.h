#pragma once

#include <QDialog>

namespace kv {

// A report window over the data module's shared datasets: it lets them go once, when
// it closes or, when it never was closed, when it is destroyed (the destructor of each
// window calls release(): a base destructor cannot reach the window's own part).
class ReportDialog : public QDialog
{
    Q_OBJECT
public:
    using QDialog::QDialog;

protected:
    void done(int result) override
    {
        release();
        QDialog::done(result);
    }
    void release()
    {
        if (m_released)
            return;
        m_released = true;
        releaseData();
    }
    // Clears the filters, stores what is kept and closes the datasets.
    virtual void releaseData() = 0;

private:
    bool m_released = false;
};

} // namespace kv
