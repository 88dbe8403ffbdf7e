// A company on the test server that stops answering in the middle of a user action: the
// wait window, its "Bağlantıyı Kes", and what the user finds afterwards. How the server
// falls silent (a relay process stopped, the server process itself) is the caller's.
#pragma once

#include "AppFixture.h"
#include "TestSupport.h"

#include "data/datamodul.h"
#include "data/datamodul_firma.h"
#include "fb/Transaction.h"
#include "runtime/Application.h"
#include "runtime/ConnectionRecovery.h"
#include "ui/Dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>

namespace kvtest {

// The program's data modules and its way back from a lost server, as main() sets them up.
inline void installConnectionRecovery(QObject *owner)
{
    kv::Frm_DataModule_Firma = new kv::TFrm_DataModule_Firma(owner);
    kv::Frm_DataModule = new kv::TFrm_DataModule(owner);
    kv::ConnectionRecovery::install();
}

// What the wait window showed, seen from a timer while the program waits.
struct WaitWindowSeen
{
    int shown = 0;
    qint64 firstAfterMs = -1;
    QStringList texts;
};

// Watches for the wait window; `onShown` decides what to do once it is there.
inline std::unique_ptr<QTimer> watchWaitWindow(WaitWindowSeen &seen, const QElapsedTimer &since,
                                               std::function<void(QDialog *)> onShown)
{
    using namespace Qt::StringLiterals;
    auto t = std::make_unique<QTimer>();
    QObject::connect(t.get(), &QTimer::timeout, [&seen, &since, onShown] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *d = qobject_cast<QDialog *>(w);
            if (!d || !d->isVisible() || d->objectName() != u"SunucuBekleme"_s || d->property("kv_seen").toBool())
                continue;
            d->setProperty("kv_seen", true);
            ++seen.shown;
            if (seen.firstAfterMs < 0)
                seen.firstAfterMs = since.elapsed();
            seen.texts << d->windowTitle();
            for (const QLabel *l : d->findChildren<QLabel *>())
                seen.texts << l->text();
            for (const QPushButton *b : d->findChildren<QPushButton *>())
                seen.texts << b->text();
            onShown(d);
        }
    });
    t->start(100);
    return t;
}

// A signed-in administrator whose company is a copy on the test server, not connected
// yet; ready is false when the copy could not be made.
struct CompanyOnServer
{
    kv::ui::ScopedScriptedDialogs dialogs;
    AppFixture fixture;
    QString file;
    bool ready = false;

    explicit CompanyOnServer(const QString &name)
    {
        using namespace Qt::StringLiterals;
        fixture.signIn(u"yonetici"_s);
        file = serverFolder() + u"/%1_%2.fdb"_s.arg(name).arg(QRandomGenerator::global()->generate());
        if (!QFile::copy(fixture.companyPath(), file))
            return;
        shareWithServer(file);
        ready = true;
    }
    ~CompanyOnServer()
    {
        fixture.signOut();
        QFile::remove(file);
    }
    CompanyOnServer(const CompanyOnServer &) = delete;
    CompanyOnServer &operator=(const CompanyOnServer &) = delete;
};

// The group names of the company as the program lists them now, through the user's
// action; false when the action failed or said anything.
inline bool listGroups(CompanyOnServer &company, QStringList *names)
{
    using namespace Qt::StringLiterals;
    kv::Dataset *groups = kv::Frm_DataModule->Tbl_Cari_Grup;
    company.dialogs.records.clear();
    const bool done = kv::Application::guarded([&] {
        groups->open();
        for (int i = 0; i < groups->rowCount(); ++i) {
            groups->setCurrentRow(i);
            *names << groups->value(u"PR_NAME"_s).toString();
        }
    });
    return done && company.dialogs.records.isEmpty();
}

// One group saved, one added and left unsaved, a window open; `silence` makes the server
// stop answering, and a requery waits for it. `onShown` runs once the wait window is
// there, with its "Bağlantıyı Kes" button: it clicks it and lets the server answer again
// (in either order). Checks what the user sees, that the reconnect path ran, that what
// was saved is there and what was not is gone, and that the next action (a save) works.
inline void cutASilentServer(CompanyOnServer &company, const std::function<void()> &silence,
                             const std::function<void(QPushButton *cut)> &onShown)
{
    using namespace Qt::StringLiterals;
    kv::Dataset *groups = kv::Frm_DataModule->Tbl_Cari_Grup;
    groups->open();
    const auto addGroup = [&](const QString &name) {
        groups->append();
        groups->setValue(u"PR_PARENT"_s, -1);
        groups->setValue(u"PR_NAME"_s, name);
        groups->post();
    };
    addGroup(u"Kaydedilen"_s);
    groups->transaction()->commitRetaining();
    addGroup(u"Kaydedilmeyen"_s);
    QDialog window;
    window.show();

    silence();
    WaitWindowSeen seen;
    QElapsedTimer since;
    since.start();
    const auto watch = watchWaitWindow(seen, since, [&](QDialog *d) {
        auto *cut = d->findChild<QPushButton *>(u"BaglantiyiKes"_s);
        QVERIFY(cut);
        onShown(cut);
    });
    QVERIFY(!kv::Application::guarded([&] { groups->requery(); }));
    QCOMPARE(seen.shown, 1);
    QVERIFY2(seen.firstAfterMs >= 2900 && seen.firstAfterMs < 10000, qPrintable(QString::number(seen.firstAfterMs)));
    QVERIFY2(seen.texts.contains(u"Sunucu yanıt vermiyor"_s), qPrintable(seen.texts.join(u" / "_s)));
    QVERIFY(seen.texts.contains(u"Bağlantıyı Kes"_s));
    QVERIFY(std::any_of(seen.texts.begin(), seen.texts.end(),
                        [](const QString &t) { return t.contains(u"beklemeyi sürdürüyor"_s); }));
    QVERIFY(company.dialogs.last());
    const QString said = company.dialogs.last()->text;
    QVERIFY2(said.startsWith(u"Veri tabanı sunucusu yanıt vermediği için bağlantı kesildi."_s), qPrintable(said));
    QVERIFY2(said.contains(u"Kaydetmediğiniz değişiklikler sunucudaki işlemle birlikte kayboldu"_s), qPrintable(said));
    QVERIFY2(said.contains(u"Daha önce kaydettikleriniz sunucuda duruyor."_s), qPrintable(said));
    QVERIFY2(said.contains(u"Program aynı firmaya yeniden bağlandı"_s), qPrintable(said));
    QVERIFY(!window.isVisible());

    // What was saved is there, what was not is gone.
    QStringList names;
    QVERIFY2(listGroups(company, &names), qPrintable(company.dialogs.texts().join(u" / "_s)));
    QVERIFY2(names.contains(u"Kaydedilen"_s), qPrintable(names.join(u", "_s)));
    QVERIFY2(!names.contains(u"Kaydedilmeyen"_s), qPrintable(names.join(u", "_s)));

    // The work goes on: a new group is saved, and other users see it.
    company.dialogs.records.clear();
    QVERIFY2(kv::Application::guarded([&] {
                 addGroup(u"Sonradan"_s);
                 groups->transaction()->commitRetaining();
             }) && company.dialogs.records.isEmpty(),
             qPrintable(company.dialogs.texts().join(u" / "_s)));
    QCOMPARE(firstValue(server(company.file), u"SELECT COUNT(*) FROM CARI_GRUP WHERE PR_NAME = 'Sonradan'"_s),
             u"1"_s);
}

} // namespace kvtest
