/*
 * Puts a modal window before the user while a database call waits for its answer. The handler
 * registered with fb runs the window's own event loop, so control returns to fb only once the
 * window has closed. A timer keeps asking the Waiting object whether it has finished, and the
 * button tells it to cut; either way the dialog is then accepted.
 */
#include "ui/ServerWait.h"

#include "fb/SlowServer.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv::ui {

namespace {

class ServerWaitDialog : public QDialog
{
public:
    explicit ServerWaitDialog(fb::Waiting &waiting) : QDialog(QApplication::activeWindow()), m_waiting(waiting)
    {
        setObjectName(u"SunucuBekleme"_s);
        setWindowTitle(u"Sunucu yanıt vermiyor"_s);
        setWindowModality(Qt::ApplicationModal);
        // Closing the window is no answer: it waits or cuts.
        setWindowFlags((windowFlags() | Qt::CustomizeWindowHint) & ~Qt::WindowCloseButtonHint);
        auto *layout = new QVBoxLayout(this);
        auto *text = new QLabel(u"Veri tabanı sunucusu yanıt vermiyor. Program yanıtı beklemeyi sürdürüyor; sunucu "
                                "yanıt verdiğinde bu pencere kendiliğinden kapanır ve işleminiz kaldığı yerden "
                                "devam eder."_s,
                                this);
        text->setWordWrap(true);
        layout->addWidget(text);
        m_elapsed = new QLabel(this);
        m_elapsed->setObjectName(u"Sure"_s);
        layout->addWidget(m_elapsed);
        auto *bar = new QProgressBar(this);
        bar->setRange(0, 0); // moves while the program waits
        bar->setTextVisible(false);
        layout->addWidget(bar);
        auto *hint = new QLabel(u"Beklemek istemiyorsanız bağlantıyı kesebilirsiniz: açık pencerelerde "
                                "kaydetmediğiniz değişiklikler kaybolur, kaydettikleriniz sunucuda kalır. Program "
                                "sunucuya yeniden bağlanmayı dener."_s,
                                this);
        hint->setWordWrap(true);
        layout->addWidget(hint);
        m_cut = new QPushButton(u"Bağlantıyı Kes"_s, this);
        m_cut->setObjectName(u"BaglantiyiKes"_s);
        // Push buttons in a dialog are auto-default unless told otherwise, and a stray Enter would
        // then cut the connection.
        m_cut->setAutoDefault(false);
        layout->addWidget(m_cut, 0, Qt::AlignRight);
        connect(m_cut, &QPushButton::clicked, this, [this] {
            m_waiting.cut();
            accept();
        });
        resize(460, sizeHint().height());
        // Fills the label at once; the first timer tick comes only later.
        showElapsed();
        auto *poll = new QTimer(this);
        connect(poll, &QTimer::timeout, this, [this] {
            if (m_waiting.finished())
                accept();
            else
                showElapsed();
        });
        // The timer ticks in the event loop of exec(), so the window closes about 50 ms after the
        // wait finishes at the latest, as long as that loop is not held up.
        poll->start(50);
    }

    void reject() override {} // Escape keeps waiting

private:
    void showElapsed()
    {
        // Whole seconds, cut off and not rounded: 3900 ms shows as 3.
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(m_waiting.elapsed()).count();
        m_elapsed->setText(u"Yanıt bekleniyor: %1 saniye"_s.arg(seconds));
    }

    // Not owned: the dialog is a local of the handler and is gone before the handler returns.
    fb::Waiting &m_waiting;
    QLabel *m_elapsed = nullptr;
    QPushButton *m_cut = nullptr;
};

} // namespace

void installServerWait()
{
    fb::setSlowServerHandler([](fb::Waiting &waiting) {
        // Without this test a wait that is already over would make the window flash up until the
        // first poll.
        if (waiting.finished())
            return;
        ServerWaitDialog dialog(waiting);
        dialog.exec();
    });
}

void uninstallServerWait() { fb::setSlowServerHandler({}); }

} // namespace kv::ui
