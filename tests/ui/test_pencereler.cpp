// Every window as a clerk first sees it: captions in Turkish, never a stored column's name;
// on a 1366×768 screen, at its opening size, every total, caption and command whole.

#include "SignedInSession.h"

#include "TestSupport.h"

#include "app/Ana_Form.h"
#include "app/Tanimlar.h"
#include "app/giris.h"
#include "data/Clock.h"
#include "data/DataFolderSetup.h"
#include "data/ProgramFolder.h"
#include "documents/SiparisKomutlari.h"
#include "documents/Siparis_Formu.h"
#include "documents/TeklifKomutlari.h"
#include "documents/DocumentPages.h"
#include "documents/Teklif_Formu.h"
#include "masterdata/stok_sec.h"
#include "runtime/WindowOpeners.h"
#include "ui/DataGrid.h"
#include "ui/WindowSize.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using kvtest::SignedInSession;

namespace {

const QStringList kSeed = {
    u"INSERT INTO STOK_GRUP (PR_ID, PR_PARENT, PR_NAME) VALUES (101, -1, 'Elektrik')"_s,
    u"INSERT INTO STOK_KARTI (ID, STOK_KODU, STOK_ADI, GRUP_ID, SATIS_FIYAT, SATIS_FIYAT_DOVIZ) "
    "VALUES (201, 'K-1', 'Kablo', 101, 12.5, 'TL')"_s,
    u"INSERT INTO CARI_GRUP (PR_ID, PR_PARENT, PR_NAME) VALUES (1, -1, 'Bayiler')"_s,
    u"INSERT INTO REHBER (ID, UNVANI, CARI_GRUP_ID) VALUES (1, 'Işık Elektrik', 1)"_s,
};

// "OZEL_ALAN_1", "SATIS_FIYAT_DOVIZ": a column name, not a caption.
bool looksStored(const QString &caption)
{
    static const QRegularExpression re(u"^[A-Z0-9_]*_[A-Z0-9_]*$"_s);
    return re.match(caption).hasMatch();
}

// The stored-looking captions of the columns each grid in w shows, as "window: caption".
QStringList storedCaptions(const QString &window, QWidget *w)
{
    QStringList out;
    for (auto *grid : w->findChildren<kv::ui::DataGrid *>()) {
        for (auto band : {kv::ui::GridBand::Left, kv::ui::GridBand::Middle, kv::ui::GridBand::Right}) {
            QTableView *view = grid->view(band);
            if (!view || !view->model() || view->isHidden())
                continue;
            QHeaderView *h = view->horizontalHeader();
            for (int s = 0; s < h->count(); ++s) {
                if (h->isSectionHidden(s))
                    continue;
                const QString caption = view->model()->headerData(s, Qt::Horizontal).toString();
                if (looksStored(caption))
                    out << window + u": "_s + caption;
            }
        }
    }
    return out;
}

// What a clerk cannot read whole in w as it stands: a total, label or command cut by its
// own width or by the window's edge, a tab out of reach, a column caption cut.
QStringList cutTexts(QWidget *w)
{
    QStringList out;
    const QRect window = w->rect();
    const auto shown = [w, &window](QWidget *c) {
        return c->isVisibleTo(w) && window.contains(QRect(c->mapTo(w, QPoint()), c->size()));
    };
    const auto place = [w](QWidget *) { return w->windowTitle() + u": "_s; };
    for (auto *e : w->findChildren<QLineEdit *>()) {
        if (!e->isVisibleTo(w) || !e->isReadOnly() || e->text().isEmpty())
            continue;
        if (!shown(e) || e->fontMetrics().horizontalAdvance(e->text()) + 8 > e->width())
            out << place(e) + e->objectName() + u" \""_s + e->text() + u'"';
    }
    for (auto *l : w->findChildren<QLabel *>()) {
        if (!l->isVisibleTo(w) || l->text().isEmpty() || l->wordWrap() || l->textFormat() == Qt::RichText)
            continue;
        if (!shown(l) || l->fontMetrics().horizontalAdvance(l->text()) > l->contentsRect().width())
            out << place(l) + l->text();
    }
    for (auto *b : w->findChildren<QAbstractButton *>()) {
        if (!b->isVisibleTo(w) || b->text().isEmpty() || qobject_cast<QTabBar *>(b->parentWidget()))
            continue;
        const QString text = QString(b->text()).remove(u'&');
        if (!shown(b) || b->fontMetrics().horizontalAdvance(text) > b->width())
            out << place(b) + text;
    }
    for (auto *bar : w->findChildren<QTabBar *>()) {
        if (!bar->isVisibleTo(w))
            continue;
        for (int i = 0; i < bar->count(); ++i)
            if (!bar->rect().contains(bar->tabRect(i)))
                out << place(bar) + u"sekme "_s + bar->tabText(i);
    }
    for (auto *grid : w->findChildren<kv::ui::DataGrid *>()) {
        if (!grid->isVisibleTo(w))
            continue;
        for (auto band : {kv::ui::GridBand::Left, kv::ui::GridBand::Middle, kv::ui::GridBand::Right}) {
            QTableView *view = grid->view(band);
            if (!view || !view->model() || !view->isVisibleTo(w))
                continue;
            QHeaderView *h = view->horizontalHeader();
            for (int s = 0; s < h->count(); ++s) {
                const QString caption = view->model()->headerData(s, Qt::Horizontal).toString();
                if (!h->isSectionHidden(s) && h->fontMetrics().horizontalAdvance(caption) + 8 > h->sectionSize(s))
                    out << place(grid) + u"kolon "_s + caption;
            }
        }
    }
    return out;
}

// The smallest screen the windows are made for; it leaves room for a frame and a panel.
constexpr QSize kScreen(1366, 768);

// A data folder with the demo data in tmp, this program signed in to it as its
// administrator with the company's settings read; at the end everything is closed again.
struct Demo
{
    kv::DataFolderSetup setup;
    kv::DataFolderSetup::Result made;
    kv::DbSettings db;

    explicit Demo(const kvtest::TempFolder &tmp)
    {
        kv::ProgramFolder::setOverride(tmp.path()); // no size a user left
        setup.dataFolder = tmp.file(u"veri"_s);
        setup.adminPassword = u"Demo-1234"_s;
        setup.demoData = true;
        made = setup.run();
        db.dataFolder = setup.dataFolder;
        QDir().mkpath(kv::ProgramFolder::settingsFolder());
        if (!db.save(kv::DbSettings::defaultPath()))
            throw std::runtime_error("settings not written");
        kv::Frm_DataModule_Firma->connectTo(db);
        kv::Frm_DataModule_Firma->Tbl_Kullanicilar->open();
        if (!kv::Frm_DataModule_Firma->Tbl_Kullanicilar->locate(u"KULLANICI_ADI"_s, u"yonetici"_s))
            throw std::runtime_error("no demo administrator");
        kv::Frm_DataModule->connectTo(db, made.dataYol);
        kv::Frm_DataModule->setSessionUser(setup.adminFullName); // as the sign-in does
        kv::Frm_DataModule->Tbl_Tanimlar->open();
        kv::Frm_DataModule->Para_Ondalik();
        kv::Frm_DataModule->Miktar_Ondalik();
    }
    ~Demo()
    {
        kv::ProgramFolder::setOverride(QString());
        kv::ui::ModalOpener::setHook({});
        kv::Frm_DataModule->disconnect();
        kv::Frm_DataModule_Firma->disconnect();
    }
    // The document of this table with the largest total (of those that meet the condition).
    static QVariant largest(const QString &table, const QString &condition = u"1 = 1"_s)
    {
        fb::Statement st(kv::Frm_DataModule->IBDatabase, kv::Frm_DataModule->IBTransaction,
                         u"SELECT FIRST 1 ID FROM %1 WHERE %2 ORDER BY GENEL_TOPLAM DESC"_s.arg(table, condition));
        st.open();
        return st.fetch() ? st.value(0) : QVariant();
    }
};

// Runs a statement on a connection and saves it, as a desk does.
void saved(kv::TFrm_DataModule &desk, const QString &sql)
{
    desk.Tbl_Tmp->setSql(sql);
    desk.Tbl_Tmp->execute();
    desk.IBTransaction.commitRetaining();
}

} // namespace

class TestPencereler : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { kvtest::createProgram(this); }

    // The main window, the product picker and every window the main window opens by name.
    void noColumnShowsItsStoredName()
    {
        SignedInSession s(u"yonetici"_s, kSeed);
        QStringList found;
        QStringList walked;
        kv::ui::ModalOpener::setHook([&](QDialog *d) {
            d->show();
            QCoreApplication::processEvents();
            walked << d->windowTitle();
            found << storedCaptions(d->windowTitle(), d);
            return 0;
        });
        kv::TFrm_Ana_Form main;
        main.show();
        QCoreApplication::processEvents();
        found << storedCaptions(u"Ana Form"_s, &main);
        // Whose data this is: the company and the user signed in.
        QCOMPARE(main.windowTitle(), u"Kavrin Velvora — Merkez — Sistem Yöneticisi"_s);
        {
            kv::TFrm_Stok_Sec picker(&main);
            picker.show();
            QCoreApplication::processEvents();
            found << storedCaptions(u"Ürün Seçimi"_s, &picker);
        }
        const QStringList names = kv::WindowOpeners::names();
        QVERIFY(names.size() > 10);
        // The page whose focused row a "…Takip İşlemleri/…" window is opened for; the other
        // names with a '/' are commands on the list (print it, change a status), not windows.
        const auto pageFor = [](const QString &name) {
            if (name.startsWith(u"Müşteri Takip İşlemleri/"_s))
                return int(kv::TFrm_Ana_Form::PageCari);
            if (name.startsWith(u"Ürün Takip İşlemleri/"_s))
                return int(kv::TFrm_Ana_Form::PageStok);
            if (name.startsWith(u"Takip İşlemleri/"_s))
                return int(kv::TFrm_Ana_Form::PageTeklif);
            return name.contains(u'/') ? -1 : int(kv::TFrm_Ana_Form::PageTeklif);
        };
        for (const QString &name : names) {
            const int page = pageFor(name);
            if (page < 0)
                continue;
            main.showPage(page);
            QCoreApplication::processEvents();
            const QSet<QWidget *> before = [] {
                const auto list = QApplication::topLevelWidgets();
                return QSet<QWidget *>(list.begin(), list.end());
            }();
            s.dialogs.answers.clear();
            kv::WindowOpeners::get(name)(&main);
            QCoreApplication::processEvents();
            // Windows that stay open beside the main window: read, then gone for good, so
            // that the next name starts from the main window alone.
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (before.contains(w) || !w->isVisible())
                    continue;
                found << storedCaptions(name, w);
                walked << w->windowTitle();
                QPointer<QWidget> alive(w);
                w->close();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                delete alive.data();
            }
        }
        // The report windows of a customer's and a product's row were among them.
        QVERIFY(walked.size() > 10);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(u"\n"_s)));
    }

    // The quotation and order editors on the demo document with the largest total, the
    // settings and the sign-in window, each at its opening size. With KV_README_SCREENSHOTS
    // naming a folder, each is written there as the README's picture:
    // KV_README_SCREENSHOTS=docs/img QT_QPA_PLATFORM=offscreen build/tests/test_pencereler
    void openingSizesShowEverything()
    {
        QVERIFY(QGuiApplication::primaryScreen()->size() == kScreen);
        // A fixed day, so that the pictures are the same on every machine.
        kv::Clock::set(QDateTime(QDate(2026, 6, 15), QTime(10, 0)));
        const auto restore = qScopeGuard([] { kv::Clock::set({}); });
        kvtest::TempFolder tmp;
        Demo demo(tmp);
        const auto largest = [](const QString &table) { return Demo::largest(table); };
        const QString folder = qEnvironmentVariable("KV_README_SCREENSHOTS");
        QStringList cut;
        QStringList pictures;
        const auto check = [&](QWidget *w, const QString &picture) {
            w->show();
            QVERIFY(QTest::qWaitForWindowExposed(w));
            QApplication::processEvents();
            QVERIFY2(w->width() <= kScreen.width() - 16 && w->height() <= kScreen.height() - 40,
                     qPrintable(w->windowTitle()));
            cut << cutTexts(w);
            pictures << picture;
            if (!folder.isEmpty())
                QVERIFY(w->grab().save(folder + u'/' + picture));
        };
        kv::ui::ModalOpener::setHook([&](QDialog *d) {
            if (qobject_cast<kv::TFrm_Teklif *>(d))
                check(d, u"teklif.png"_s);
            else if (qobject_cast<kv::TFrm_Siparis *>(d))
                check(d, u"siparis.png"_s);
            return 0;
        });
        kv::teklif::teklifAc(nullptr, largest(u"TEKLIF"_s), {}, true);
        kv::siparis::siparisAc(nullptr, largest(u"SIPARIS"_s), true);
        kv::ui::ModalOpener::setHook({});
        {
            kv::TFrm_Tanimlar w;
            check(&w, u"ayarlar.png"_s);
        }
        {
            kv::TFrm_Giris w;
            check(&w, u"giris.png"_s);
        }
        QCOMPARE(pictures, (QStringList{u"teklif.png"_s, u"siparis.png"_s, u"ayarlar.png"_s, u"giris.png"_s}));
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u"\n"_s)));
    }

    // The "Geçmiş" tab of the pending demo quotation of the largest total after two users edited it
    // at their desks: every change under its author's name, newest first, in plain words,
    // and nothing in it can be edited. With KV_README_SCREENSHOTS naming a folder, the
    // editor on that tab is written there as teklif_gecmis.png.
    void historyOfADemoQuotationEditedByTwoUsers()
    {
        kvtest::TempFolder tmp;
        Demo demo(tmp);
        const QString admin = demo.setup.adminFullName;
        kv::TFrm_DataModule ayse; // the second desk
        ayse.connectTo(demo.db, demo.made.dataYol);
        ayse.setSessionUser(u"Ayşe Demir"_s);
        const auto closeAyse = qScopeGuard([&] { ayse.disconnect(); });
        kv::TFrm_DataModule &mine = *kv::Frm_DataModule;
        const QString id = Demo::largest(u"TEKLIF"_s, u"TEKLIF_SON_DURUM = 'BEKLEMEDE' AND REVIZYON = 0"_s).toString();
        const QString line = u" WHERE TEKLIF_ID = %1 AND SIRA = %2"_s.arg(id);
        saved(mine, u"UPDATE TEKLIF SET TEKLIFIN_KONUSU = 'Fabrika aydınlatması, 2. etap' WHERE ID = "_s + id);
        saved(ayse, u"UPDATE TEKLIF_SATIR SET MIKTAR = MIKTAR + 10"_s + line.arg(1));
        saved(mine, u"UPDATE TEKLIF_SATIR SET BIRIM_FIYAT = ROUND(BIRIM_FIYAT * 0.95, 2)"_s + line.arg(2));
        saved(ayse, u"UPDATE TEKLIF SET TEKLIF_SON_DURUM = 'GÖNDERİLDİ' WHERE ID = "_s + id);
        saved(mine, u"DELETE FROM TEKLIF_SATIR"_s + line.arg(3));

        const QString folder = qEnvironmentVariable("KV_README_SCREENSHOTS");
        QStringList shown;
        bool editable = true;
        kv::ui::ModalOpener::setHook([&](QDialog *d) {
            auto *e = qobject_cast<kv::TFrm_Teklif *>(d);
            if (!e)
                return 0;
            e->show();
            QTabWidget *tabs = e->tabs();
            tabs->setCurrentWidget(e->historyPage());
            QApplication::processEvents();
            kv::ui::DataGrid *grid = e->historyPage()->grid();
            for (int r = 0; r < grid->rowCount(); ++r)
                shown << grid->cellText(r, u"KULLANICI"_s) + u" | "_s + grid->cellText(r, u"NEREDE"_s).section(u':', 0, 0)
                             + u" | "_s + grid->cellText(r, u"NE"_s);
            editable = !grid->dataset()->isReadOnly();
            if (!folder.isEmpty())
                e->grab().save(folder + u"/teklif_gecmis.png"_s);
            return 0;
        });
        kv::teklif::teklifAc(nullptr, id, {}, false);
        QCOMPARE(shown.mid(0, 5), (QStringList{
                                      admin + u" | 3. satır | Satır silindi"_s,
                                      u"Ayşe Demir | Başlık | Durum Beklemede iken Gönderildi olarak değiştirildi."_s,
                                      admin + u" | 2. satır | Birim Fiyat"_s,
                                      u"Ayşe Demir | 1. satır | Miktar"_s,
                                      admin + u" | Başlık | Teklifin Konusu"_s,
                                  }));
        QVERIFY2(shown.last() == admin + u" | Başlık | Teklif oluşturuldu"_s, qPrintable(shown.last()));
        QVERIFY(!editable);
    }

    // A size the user gives a window is the size it opens at next time, within the screen.
    void theUsersSizeIsKept()
    {
        kvtest::TempFolder tmp;
        kv::ProgramFolder::setOverride(tmp.path());
        const auto restore = qScopeGuard([] { kv::ProgramFolder::setOverride(QString()); });
        for (const auto &[given, opens] : {std::pair{QSize(900, 500), QSize(900, 500)},
                                           std::pair{QSize(3000, 2000), QSize(kScreen.width() - 16, kScreen.height() - 40)}}) {
            {
                QWidget w;
                kv::ui::keepWindowSize(&w, u"Deneme"_s, {600, 400});
                QCOMPARE(w.size(), QSize(600, 400)); // nothing kept yet, or kept the last round
                w.show();
                w.resize(given);
                w.close();
            }
            QWidget again;
            kv::ui::keepWindowSize(&again, u"Deneme"_s, {600, 400});
            QCOMPARE(again.size(), opens);
            QFile::remove(kv::ui::windowSizesFile());
        }
    }
};

// The offscreen screen is made the size of the smallest screen the windows are made for.
int main(int argc, char **argv)
{
    QTemporaryDir dir;
    const QString config = dir.filePath(u"ekran.json"_s);
    QFile f(config);
    if (!f.open(QIODevice::WriteOnly))
        return 1;
    f.write(QStringLiteral(R"({"screens": [{"name": "ekran", "x": 0, "y": 0, "width": %1, "height": %2,
                                "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                .arg(kScreen.width())
                .arg(kScreen.height())
                .toUtf8());
    f.close();
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + config.toLocal8Bit());
    QApplication app(argc, argv);
    QTEST_DISABLE_KEYPAD_NAVIGATION
    TestPencereler t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}
#include "test_pencereler.moc"
