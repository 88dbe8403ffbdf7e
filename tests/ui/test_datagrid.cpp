// The shared data grid over a real company database's customer rows.

#include "GridDriver.h"
#include "TestSupport.h"

#include "data/DatasetModel.h"
#include "data/DisplayStyles.h"
#include "data/ProgramFolder.h"
#include "data/datamodul.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/FilterHeader.h"
#include "ui/GridGroupPanel.h"
#include "xlsx/XlsxReader.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QStandardPaths>
#include <QTest>
#include <QWheelEvent>
#include <functional>

using namespace Qt::StringLiterals;
using kv::ui::DataGrid;
using kvtest::gridCell, kvtest::key, kvtest::typeKeys, kvtest::typeText;

namespace {

// One customer row for init() to append. The two QVariant fields let a row carry NULL, as A06 does
// for both; the NULL-first sort, the empty group caption and the sums that pass over a missing
// discount depend on that row. In kNamed the number in the code is the source row plus one, so A07
// is source row 6.
struct Customer
{
    QString name;
    QString city;
    QVariant term;     // VADE
    QVariant discount; // ISKONTO_ORANI
    // Codes of the named rows start with A and those of the generated rows with F, so filtering
    // KODU for "a" leaves exactly the twelve named rows.
    QString code;
};

// Source rows 0..11; 24 plain "Firma nn" rows follow in ADANA and KONYA.
const QList<Customer> kNamed = {
    {u"Zeynep Tekstil"_s, u"İSTANBUL"_s, 30, 5.0, u"A01"_s},
    {u"Çelik Yapı A.Ş."_s, u"ANKARA"_s, 60, 10.0, u"A02"_s},
    {u"IŞIK ELEKTRİK"_s, u"İZMİR"_s, 5, 12.5, u"A03"_s},
    {u"Cem Otomotiv"_s, u"İSTANBUL"_s, 100, 0.0, u"A04"_s},
    {u"Şahin Ticaret"_s, u"BURSA"_s, 45, 7.25, u"A05"_s},
    {u"Sabri Gıda"_s, u"ANKARA"_s, QVariant(), QVariant(), u"A06"_s},
    {u"Işıklar Market"_s, u"İSTANBUL"_s, 15, 2.5, u"A07"_s},
    {u"İnci Kırtasiye"_s, u"İZMİR"_s, 90, 3.0, u"A08"_s},
    {u"Ilgaz Turizm"_s, u"BURSA"_s, 20, 1.0, u"A09"_s},
    {u"Öztürk İnşaat"_s, u"ANKARA"_s, 7, 4.0, u"A10"_s},
    {u"Ülker Market"_s, u"İSTANBUL"_s, 120, 6.0, u"A11"_s},
    {u"Ahmet Ticaret"_s, u"İZMİR"_s, 30, 8.0, u"A12"_s},
};
// Total number of rows, the named ones included: init() fills up with kRows - 12 = 24 generated
// rows at source rows 12 to 35. Changing it shifts the counts and sums written out in the tests.
constexpr int kRows = 36;

// Builds a column that is read-only and can take the cursor; callers switch on editing, footers,
// pick lists and the rest on the returned copy.
DataGrid::Column column(const QString &field, const QString &caption, int width,
                        DataGrid::Band band = DataGrid::Band::Middle)
{
    DataGrid::Column c;
    c.field = field;
    c.caption = caption;
    c.width = width;
    c.band = band;
    return c;
}

// The plain list design most tests start from. The order within each band is the order shown, and
// the widths matter too: ID and UNVANI add up to the 250 pixels that the left band is checked
// against.
QList<DataGrid::Column> design()
{
    // Gives the cells Turkish number text with two decimals, so 12.5 is shown as "12,50". The
    // filter works on this text, which is why typing "12,5" finds the row.
    const kv::NumberStyle money{2, u",0.00"_s, u",0.00"_s, {}, Qt::AlignRight | Qt::AlignVCenter};
    DataGrid::Column id = column(u"ID"_s, u"No"_s, 50, DataGrid::Band::Left);
    // The footer counts the rows that pass the filter; the literal text in the format is kept,
    // giving "Satır: 36" for the full table.
    id.footer = DataGrid::Footer::Count;
    id.footerFormat = u"Satır: ,0"_s;
    DataGrid::Column discount = column(u"ISKONTO_ORANI"_s, u"İskonto"_s, 80);
    discount.format = DataGrid::numberFormat(money);
    discount.editable = true;
    discount.footer = DataGrid::Footer::Sum;
    discount.footerFormat = u",0.00"_s;
    DataGrid::Column contact = column(u"YETKILI"_s, u"Yetkili"_s, 120);
    contact.editable = true;
    return {id,
            column(u"UNVANI"_s, u"Ünvanı"_s, 200, DataGrid::Band::Left),
            column(u"IL"_s, u"İl"_s, 100),
            column(u"VADE"_s, u"Vade"_s, 60),
            discount,
            contact,
            column(u"KODU"_s, u"Kod"_s, 60, DataGrid::Band::Right)};
}

// A grid as a document's lines have it: a left band of ID and the name (input), then
// IL (read-only), VADE (passed over), ISKONTO_ORANI (input, Delete empties it), YETKILI,
// OZEL_KOD (a currency code from a list of codes and names), ULKE (a currency code shown
// by its name), NOTLAR (a pop-up), and a right band with KODU (input with a "…").
QList<DataGrid::Column> editorDesign(kv::Dataset *currencies, std::function<void()> ellipsis)
{
    // Most columns here take input, so this shortcut uses the field name as the caption and
    // switches editing on. Columns built with column() directly stay read-only, which is what
    // Enter has to walk past.
    const auto input = [](const QString &field, int width, DataGrid::Band band = DataGrid::Band::Middle) {
        DataGrid::Column c = column(field, field, width, band);
        c.editable = true;
        return c;
    };
    DataGrid::Column vade = column(u"VADE"_s, u"Vade"_s, 60);
    // Unlike a read-only cell, which can hold the cursor, this one is stepped over by clicks,
    // arrows and code.
    vade.focusable = false;
    DataGrid::Column discount = input(u"ISKONTO_ORANI"_s, 80);
    discount.deleteEmpties = true;
    DataGrid::Column code = input(u"OZEL_KOD"_s, 60);
    // The first field name is the key that gets stored, the list behind it names the columns the
    // drop-down shows. The dataset is passed as a plain pointer, so it has to outlive the grid;
    // cleanup() destroys the grid before the data module.
    code.pickList = {currencies, u"KOD"_s, {u"KOD"_s, u"TANIM"_s}};
    DataGrid::Column country = input(u"ULKE"_s, 100);
    // The same key, but shown by TANIM alone: a stored "GBP" reads "İngiliz Sterlini" in the cell.
    country.pickList = {currencies, u"KOD"_s, {u"TANIM"_s}};
    DataGrid::Column notes = input(u"NOTLAR"_s, 120);
    notes.popupHeight = 200;
    DataGrid::Column kodu = input(u"KODU"_s, 80, DataGrid::Band::Right);
    // The command is moved in and may capture the test object, as showEditorGrid() does to count
    // its runs.
    kodu.ellipsis = std::move(ellipsis);
    return {column(u"ID"_s, u"No"_s, 50, DataGrid::Band::Left),
            input(u"UNVANI"_s, 150, DataGrid::Band::Left),
            column(u"IL"_s, u"İl"_s, 80),
            vade,
            discount,
            input(u"YETKILI"_s, 100),
            code,
            country,
            notes,
            kodu};
}

} // namespace

// Qt Test calls init() and cleanup() around each test function, and once per row for those fed by
// a _data function, so every case starts with a new database and a new grid and may change rows
// freely. Tests find rows by source row, the index in the dataset, because the row number in the
// grid changes with sorting, filtering and grouping.
class TestDataGrid : public QObject
{
    Q_OBJECT

    std::unique_ptr<kvtest::TempFolder> tmp;
    // The order of these three members matters: the data module works on a database inside the
    // temporary folder, and the grid on a dataset of the data module. Members are destroyed in
    // reverse order, which matches cleanup().
    std::unique_ptr<kv::TFrm_DataModule> dm;
    std::unique_ptr<DataGrid> grid;

    // The dataset belongs to the data module, so the pointer holds from init() until cleanup()
    // resets dm.
    kv::Dataset *ds() const { return dm->Tbl_Cari_Kart; }

    // Builds a grid with design() on the shared dataset, without showing it. Tests call it again
    // to get a grid in its design state. In "grid = makeGrid()" the new grid is built before the
    // old one is destroyed, and pointers taken from the old one, such as its proxy model, are
    // dangling afterwards.
    std::unique_ptr<DataGrid> makeGrid()
    {
        auto g = std::make_unique<DataGrid>();
        g->setColumns(design());
        g->setDataset(ds());
        // The tester watches the proxy model for the whole life of the grid and reports a broken
        // model contract, such as wrong row insert or remove signals, as a failure of the running
        // test. The grid is its parent and deletes it.
        new QAbstractItemModelTester(g->proxyModel(), QAbstractItemModelTester::FailureReportingMode::QtTest,
                                     g.get());
        g->resize(900, 300);
        return g;
    }

    // Source rows in the order the grid shows them (group headers left out).
    QList<int> shownRows() const
    {
        QList<int> out;
        // Group header rows have a negative source row, so the test on s leaves them out. Rows
        // inside a closed group are missing here too, as the model has no row for them while the
        // group is closed.
        const kv::ui::GridProxyModel *p = grid->proxyModel();
        for (int r = 0; r < p->rowCount(); ++r)
            if (const int s = p->sourceRow(r); s >= 0)
                out << s;
        return out;
    }

    // The display text of one field, row by row in the order shown. Comparing KODU this way checks
    // the filter and the order at once.
    QStringList shownValues(const QString &field) const
    {
        QStringList out;
        for (const int s : shownRows())
            out << grid->cellText(s, field);
        return out;
    }

    // The cast is unchecked and relies on each band's view having a FilterHeader as its horizontal
    // header.
    kv::ui::FilterHeader *header(DataGrid::Band band) const
    {
        return static_cast<kv::ui::FilterHeader *>(grid->view(band)->horizontalHeader());
    }

    // Goes from a source row and a field to an index of the proxy model, which the views of all
    // bands take. The tests use it on grids without a filter, where each source row has a grid
    // row.
    QModelIndex indexOf(int sourceRow, const QString &field) const
    {
        const kv::ui::GridProxyModel *p = grid->proxyModel();
        return p->index(p->proxyRow(sourceRow), p->columnOf(field));
    }

    // Keyboard focus needs an active window, so tests that send keys or look at the focus widget
    // call this first. Geometry read from the views is also taken after showing, when the layout
    // has been done.
    void showGrid()
    {
        grid->show();
        grid->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(grid.get()));
    }

    // Counts the runs of the "…" command. cleanup() sets it back to 0, so each test counts from
    // zero.
    int ellipsisRuns = 0;

    // The grid of a document editor, shown.
    void showEditorGrid()
    {
        // The currency list is opened before the columns refer to it, so the pick lists have rows
        // to offer and ULKE can show names.
        dm->Tbl_Doviz_Lkp->open();
        grid->setColumns(editorDesign(dm->Tbl_Doviz_Lkp, [this] { ++ellipsisRuns; }));
        // With these three off, grid row n is dataset row n, and the tests can use one number for
        // both.
        grid->setSortingEnabled(false);
        grid->setFilterRowEnabled(false);
        grid->setGroupingEnabled(false);
        // Return now walks the input cells. Without this call it raises rowActivated, which
        // currentRowFollowsTheDatasetAndDrivesIt() checks.
        grid->setEnterMovesToNextCell(true);
        showGrid();
    }

    // The grids here are neither sorted nor filtered: shown rows are the dataset's rows.
    std::pair<QTableView *, QRect> cell(int row, const QString &field) const { return gridCell(grid.get(), row, field); }
    // xFraction is the place across the cell's width: 0.2 is near the left edge, 0.8 near the
    // right. The tests use it to aim at the nearer neighbour of a cell or away from the "…"
    // button.
    void clickCell(int row, const QString &field, double xFraction = 0.5)
    {
        kvtest::clickCell(grid.get(), row, field, xFraction);
    }
    void doubleClickCell(int row, const QString &field) { kvtest::doubleClickCell(grid.get(), row, field); }
    std::pair<QString, int> currentCell() const { return kvtest::currentCell(grid.get()); }

    // Reads a value back from the database rather than from the dataset's buffer, which proves
    // that it was posted. It moves the dataset's current row to the row it finds.
    QVariant stored(int sourceRow, const QString &field) const
    {
        // The ID is read before the requery, because afterwards the same row number need not mean
        // the same record.
        const QVariant id = ds()->valueAt(sourceRow, ds()->fieldIndex(u"ID"_s));
        ds()->requery();
        // A text that no test expects stands for a lost row, so it cannot be mistaken for a NULL
        // value.
        return ds()->locate(u"ID"_s, id) ? ds()->value(field) : QVariant(u"(row gone)"_s);
    }

private Q_SLOTS:
    // Makes the database, fills it through the dataset and puts a grid on it. The grid comes last,
    // so it starts on rows that are complete and already read back.
    void init()
    {
        tmp = std::make_unique<kvtest::TempFolder>();
        const QString path = kvtest::makeCompanyDatabase(tmp->path());
        dm = std::make_unique<kv::TFrm_DataModule>();
        dm->connectToPath(kvtest::embedded(path));
        kv::Dataset *c = ds();
        c->open();
        // Appends and posts one customer. YETKILI, OZEL_KOD, ULKE and NOTLAR are not set, so the
        // tests of those cells start from empty ones.
        auto add = [c](const Customer &r) {
            c->append();
            c->setValue(u"UNVANI"_s, r.name);
            c->setValue(u"IL"_s, r.city);
            c->setValue(u"VADE"_s, r.term);
            c->setValue(u"ISKONTO_ORANI"_s, r.discount);
            c->setValue(u"KODU"_s, r.code);
            c->post();
        };
        for (const Customer &r : kNamed)
            add(r);
        // Odd numbers go to ADANA and even ones to KONYA, 12 each. Terms run from 11 to 34 and so
        // miss the 5, 7 and 120 that the tests look for; each discount is 1.0, adding 24.00 to the
        // sum. Firma 01 is source row 12.
        for (int i = 1; i <= kRows - kNamed.size(); ++i)
            add({u"Firma %1"_s.arg(i, 2, 10, QChar(u'0')), i % 2 ? u"ADANA"_s : u"KONYA"_s, 10 + i, 1.0,
                 u"F%1"_s.arg(i, 2, 10, QChar(u'0'))});
        c->requery(); // the rows as the database returns them
        c->first();
        grid = makeGrid();
    }

    // Takes things down in the order of their dependence: first the grid that uses the dataset,
    // then the data module that has the database open, then the folder holding the file.
    void cleanup()
    {
        grid.reset();
        dm.reset();
        tmp.reset();
        // The overrides are global and would leak into the next test. -1 takes the Shift override
        // away, while 0 and 1 stand for Shift up and down.
        kv::ui::Keyboard::setShiftOverride(-1);
        kv::ProgramFolder::setOverride(QString());
        ellipsisRuns = 0;
    }

    // The bands are three views over one proxy model with the same columns; each view hides those
    // of the other bands. The test therefore has to ask every view which columns it leaves
    // visible.
    void bandsShowOnlyTheirColumns()
    {
        QCOMPARE(grid->visibleColumnsInOrder(), (QStringList{u"ID"_s, u"UNVANI"_s, u"IL"_s, u"VADE"_s,
                                                             u"ISKONTO_ORANI"_s, u"YETKILI"_s, u"KODU"_s}));
        const kv::ui::GridProxyModel *p = grid->proxyModel();
        const QList<std::pair<DataGrid::Band, QStringList>> expected{
            {DataGrid::Band::Left, {u"ID"_s, u"UNVANI"_s}},
            {DataGrid::Band::Middle, {u"IL"_s, u"VADE"_s, u"ISKONTO_ORANI"_s, u"YETKILI"_s}},
            {DataGrid::Band::Right, {u"KODU"_s}}};
        for (const auto &[band, fields] : expected) {
            QTableView *v = grid->view(band);
            QStringList shown;
            // Walks the visual positions and translates them to logical columns, since the order
            // on screen can differ from the order in the model.
            for (int vis = 0; vis < v->horizontalHeader()->count(); ++vis) {
                const int l = v->horizontalHeader()->logicalIndex(vis);
                if (!v->isColumnHidden(l))
                    shown << p->fieldOf(l);
            }
            QCOMPARE(shown, fields);
        }
        // The left band is exactly as wide as its columns: 50 for ID plus 200 for UNVANI.
        QCOMPARE(grid->view(DataGrid::Band::Left)->width(), 250);
        QCOMPARE(p->headerData(p->columnOf(u"UNVANI"_s), Qt::Horizontal).toString(), u"Ünvanı"_s);
        // Fields outside the design stay hidden; a hidden design column leaves its band.
        QVERIFY(grid->view()->isColumnHidden(p->columnOf(u"EMAIL"_s)));
        // KODU is the right band's single column, so hiding it must take away the whole band and
        // not leave an empty strip.
        grid->setColumnVisible(u"KODU"_s, false);
        QVERIFY(grid->view(DataGrid::Band::Right)->isHidden());
        QVERIFY(!grid->isColumnVisible(u"KODU"_s));
    }

    // Turkish has two letter pairs, i with İ and ı with I. Plain case folding pairs i with I,
    // which would miss "istanbul" in İSTANBUL and "ışık" in IŞIK, so both directions have a row
    // here.
    void filterMatchesDisplayTextAcrossCases_data()
    {
        QTest::addColumn<QStringList>("filters"); // field, text, field, text...
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("lower i finds İ")
            << QStringList{u"IL"_s, u"istanbul"_s} << QStringList{u"A01"_s, u"A04"_s, u"A07"_s, u"A11"_s};
        QTest::newRow("upper İ") << QStringList{u"IL"_s, u"İSTANBUL"_s}
                                 << QStringList{u"A01"_s, u"A04"_s, u"A07"_s, u"A11"_s};
        QTest::newRow("ı finds I") << QStringList{u"UNVANI"_s, u"ışık"_s} << QStringList{u"A03"_s, u"A07"_s};
        QTest::newRow("I finds ı") << QStringList{u"UNVANI"_s, u"IŞIK"_s} << QStringList{u"A03"_s, u"A07"_s};
        QTest::newRow("contains, mid-text")
            << QStringList{u"UNVANI"_s, u"ticaret"_s} << QStringList{u"A05"_s, u"A12"_s};
        QTest::newRow("formatted number")
            << QStringList{u"ISKONTO_ORANI"_s, u"12,5"_s} << QStringList{u"A03"_s};
        QTest::newRow("two columns AND") << QStringList{u"UNVANI"_s, u"market"_s, u"IL"_s, u"istanbul"_s}
                                         << QStringList{u"A07"_s, u"A11"_s};
        // Both "market" customers are in İSTANBUL, so adding "ankara" leaves nothing. An OR of the
        // columns would show five rows instead.
        QTest::newRow("AND without match")
            << QStringList{u"UNVANI"_s, u"market"_s, u"IL"_s, u"ankara"_s} << QStringList{};
    }

    // Sets the filters in field and text pairs, then checks the rows, their count and that the
    // first text is handed back as typed. setFilterText() takes effect at once, unlike typing into
    // the filter row.
    void filterMatchesDisplayTextAcrossCases()
    {
        QFETCH(QStringList, filters);
        QFETCH(QStringList, codes);
        for (qsizetype i = 0; i + 1 < filters.size(); i += 2)
            grid->setFilterText(filters.at(i), filters.at(i + 1));
        QCOMPARE(shownValues(u"KODU"_s), codes);
        QCOMPARE(grid->rowCount(), codes.size());
        QCOMPARE(grid->filterText(filters.at(0)), filters.at(1));
    }

    // The filter text lives both in the grid and in the header's editors. The test looks at both
    // after setting and after clearing, so that the two cannot drift apart.
    void placeholderAndClearFilter()
    {
        QCOMPARE(DataGrid::filterPlaceholderText(), u"Arama ve filtre tanımlamak için buraya tıklayın."_s);
        QVERIFY(grid->isFilterPlaceholderShown());
        grid->setFilterText(u"UNVANI"_s, u"market"_s);
        QVERIFY(!grid->isFilterPlaceholderShown());
        const kv::ui::GridProxyModel *p = grid->proxyModel();
        QCOMPARE(header(DataGrid::Band::Left)->filterText(p->columnOf(u"UNVANI"_s)), u"market"_s);
        QCOMPARE(grid->rowCount(), 2);

        grid->clearFilter();
        QVERIFY(grid->isFilterPlaceholderShown());
        QCOMPARE(grid->rowCount(), kRows);
        QVERIFY(grid->filterText(u"UNVANI"_s).isEmpty());
        QVERIFY(header(DataGrid::Band::Left)->filterText(p->columnOf(u"UNVANI"_s)).isEmpty());
    }

    // Goes through the filter row as a user does: open it by the placeholder, type, empty the
    // field with Escape and leave with a second Escape.
    void typingIntoTheFilterRow()
    {
        showGrid();
        // A click on the placeholder strip opens the editors with the clicked column's focused.
        kv::ui::FilterHeader *h = header(DataGrid::Band::Middle);
        const int il = grid->proxyModel()->columnOf(u"IL"_s);
        // The strip lies below the captions, so the click goes half a strip height under the
        // caption height. A click higher up would land on the caption and sort.
        QTest::mouseClick(
            h->viewport(), Qt::LeftButton, {},
            QPoint(h->sectionViewportPosition(il) + 10, h->captionHeight() + h->stripHeight() / 2));
        QVERIFY(!grid->isFilterPlaceholderShown());
        QCOMPARE(QApplication::focusWidget(), h->editor(il));
        QCOMPARE(grid->sortField(), QString()); // the strip does not sort

        // UNVANI is in the left band and the editor opened by the click was in the middle one, so
        // this also moves the focus between the headers of two views.
        grid->focusFilter(u"UNVANI"_s);
        auto *edit = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(edit);
        typeText(edit, u"ışık"_s);
        QCOMPARE(grid->rowCount(), kRows); // applied after a short pause, not per key
        QTRY_COMPARE(grid->rowCount(), 2);
        QCOMPARE(grid->filterText(u"UNVANI"_s), u"ışık"_s);

        QTest::keyClick(edit, Qt::Key_Escape); // clears this column's filter
        // Runs the delayed filter now, so the cleared text can be checked without waiting for the
        // pause.
        grid->applyFiltersNow();
        QCOMPARE(grid->rowCount(), kRows);
        QTest::keyClick(edit, Qt::Key_Escape); // empty: back to the rows
        QTRY_VERIFY(grid->isFilterPlaceholderShown());
    }

    void sortOrders_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("order");
        QTest::addColumn<QStringList>("codes");
        // Turkish alphabet: C Ç ... I (ı) İ ... O Ö ... S Ş ... U Ü; case does not matter.
        QTest::newRow("text, Turkish collation")
            << u"UNVANI"_s << int(Qt::AscendingOrder)
            << QStringList{u"A12"_s, u"A04"_s, u"A02"_s, u"A09"_s, u"A03"_s, u"A07"_s,
                           u"A08"_s, u"A10"_s, u"A06"_s, u"A05"_s, u"A11"_s, u"A01"_s};
        QTest::newRow("text, Turkish collation, descending")
            << u"UNVANI"_s << int(Qt::DescendingOrder)
            << QStringList{u"A01"_s, u"A11"_s, u"A05"_s, u"A06"_s, u"A10"_s, u"A08"_s,
                           u"A07"_s, u"A03"_s, u"A09"_s, u"A02"_s, u"A04"_s, u"A12"_s};
        // Numbers as numbers (5 < 30 < 100), NULL first; ties keep the database order.
        QTest::newRow("numbers ascending")
            << u"VADE"_s << int(Qt::AscendingOrder)
            << QStringList{u"A06"_s, u"A03"_s, u"A10"_s, u"A07"_s, u"A09"_s, u"A01"_s,
                           u"A12"_s, u"A05"_s, u"A02"_s, u"A08"_s, u"A04"_s, u"A11"_s};
        QTest::newRow("numbers descending")
            << u"VADE"_s << int(Qt::DescendingOrder)
            << QStringList{u"A11"_s, u"A04"_s, u"A08"_s, u"A02"_s, u"A05"_s, u"A01"_s,
                           u"A12"_s, u"A09"_s, u"A07"_s, u"A10"_s, u"A03"_s, u"A06"_s};
    }

    // Sorts, compares the codes, then clears the sort and expects the source order back. Clearing
    // must leave the filter alone, which is why rows 0 to 11 are expected and not all 36.
    void sortOrders()
    {
        QFETCH(QString, field);
        QFETCH(int, order);
        QFETCH(QStringList, codes);
        // The generated rows go, since their terms lie between those of the named rows and would
        // swell every expected list.
        grid->setFilterText(u"KODU"_s, u"a"_s); // the twelve named customers
        grid->sortBy(field, Qt::SortOrder(order));
        QCOMPARE(shownValues(u"KODU"_s), codes);
        grid->clearSort();
        QCOMPARE(shownRows(), (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    }

    // The first click on a caption sorts ascending and the second turns the order round. Clearing
    // the sort must also take the arrow off the header, not just reorder the rows.
    void headerClickTogglesSortAndClearSortRestoresDatabaseOrder()
    {
        showGrid();
        QHeaderView *h = grid->view(DataGrid::Band::Middle)->horizontalHeader();
        const int vade = grid->proxyModel()->columnOf(u"VADE"_s);
        // Five pixels from the top is inside the caption, above the filter strip, so the click
        // sorts.
        const QPoint caption(h->sectionViewportPosition(vade) + 10, 5);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, caption);
        QCOMPARE(grid->sortField(), u"VADE"_s);
        QCOMPARE(grid->sortOrder(), Qt::AscendingOrder);
        QCOMPARE(h->sortIndicatorSection(), vade);
        // 120 is the largest term in the table: last when ascending, first when descending. As
        // text it would come before "30", so this also shows that numbers are compared as numbers.
        QCOMPARE(grid->cellText(shownRows().last(), u"VADE"_s), u"120"_s);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, caption);
        QCOMPARE(grid->sortOrder(), Qt::DescendingOrder);
        QCOMPARE(grid->cellText(shownRows().first(), u"VADE"_s), u"120"_s);

        QList<int> databaseOrder;
        for (int r = 0; r < kRows; ++r)
            databaseOrder << r;
        grid->clearSort();
        QCOMPARE(shownRows(), databaseOrder);
        QCOMPARE(h->sortIndicatorSection(), -1);
    }

    void footersFollowFilterAndData()
    {
        QCOMPARE(grid->footerText(u"ID"_s), u"Satır: 36"_s);
        // The named rows sum to 59.25, with the NULL of A06 adding nothing, and the 24 generated
        // ones add 1.00 each.
        QCOMPARE(grid->footerText(u"ISKONTO_ORANI"_s), u"83,25"_s);
        QVERIFY(grid->footerText(u"UNVANI"_s).isEmpty());
        grid->setFilterText(u"IL"_s, u"istanbul"_s);
        QCOMPARE(grid->footerText(u"ID"_s), u"Satır: 4"_s);
        // The four İSTANBUL rows: 5.00 + 0.00 + 2.50 + 6.00.
        QCOMPARE(grid->footerText(u"ISKONTO_ORANI"_s), u"13,50"_s);
        // A posted change counts at once.
        ds()->setCurrentRow(0);
        // Row 0 is one of the four rows shown. Its 5.00 becomes 1000.00, so the sum goes from
        // 13.50 to 1008.50 and also shows the thousands separator.
        ds()->setValue(u"ISKONTO_ORANI"_s, 1000.0);
        ds()->post();
        QCOMPARE(grid->footerText(u"ISKONTO_ORANI"_s), u"1.008,50"_s);
        grid->clearFilter();
        QCOMPARE(grid->footerText(u"ID"_s), u"Satır: 36"_s);
    }

    // Each group adds one row of its own to the proxy model. The test follows those header rows
    // through grouping, sorting, filtering and ungrouping.
    void groupingShowsHeaderRowsInValueOrder()
    {
        grid->setGroupBy(u"IL"_s);
        const kv::ui::GridProxyModel *p = grid->proxyModel();
        auto groups = [p] {
            QStringList out;
            for (int r = 0; r < p->rowCount(); ++r)
                if (p->isGroupRow(r))
                    out << p->data(p->index(r, 0), kv::ui::GroupTextRole).toString();
            return out;
        };
        QCOMPARE(groups(), (QStringList{u"İl: ADANA (12)"_s, u"İl: ANKARA (3)"_s, u"İl: BURSA (2)"_s,
                                        u"İl: İSTANBUL (4)"_s, u"İl: İZMİR (3)"_s, u"İl: KONYA (12)"_s}));
        // The 36 customers plus one header row for each of the six cities.
        QCOMPARE(p->rowCount(), kRows + 6);
        QCOMPARE(grid->footerText(u"ID"_s), u"Satır: 36"_s); // header rows are not counted

        // Within a group the sort applies; the filter narrows the groups and their counts.
        grid->sortBy(u"VADE"_s, Qt::DescendingOrder);
        // The İSTANBUL rows by falling term are A11 with 120, A04 with 100, A01 with 30 and A07
        // with 15.
        grid->setFilterText(u"IL"_s, u"istanbul"_s);
        QCOMPARE(groups(), QStringList{u"İl: İSTANBUL (4)"_s});
        QVERIFY(p->isGroupRow(0));
        QCOMPARE(shownValues(u"KODU"_s), (QStringList{u"A11"_s, u"A04"_s, u"A01"_s, u"A07"_s}));
        // Header rows are neither editable nor a dataset row.
        QCOMPARE(p->flags(p->index(0, p->columnOf(u"ISKONTO_ORANI"_s))) & Qt::ItemIsEditable,
                 Qt::ItemFlags());
        QCOMPARE(p->data(p->index(0, 0), kv::ui::SourceRowRole).toInt(), -1);

        grid->setGroupBy(QString());
        // Ungrouping takes the header row away but keeps the filter, which leaves the four
        // İSTANBUL rows.
        QCOMPARE(p->rowCount(), 4);
        QVERIFY(!p->isGroupRow(0));
    }

    // Each case gives the source row to start from and the row the search should reach. Here a
    // text has to match from the start of the name, by Turkish letters and in either case.
    void incrementalSearch_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected"); // source row; -1 = stays at start
        QTest::newRow("Ç") << 0 << u"ç"_s << 1;
        QTest::newRow("ı finds I") << 0 << u"ışı"_s << 2;
        QTest::newRow("i finds İ") << 0 << u"inc"_s << 7;
        QTest::newRow("current row counts") << 2 << u"ı"_s << 2;
        // The space is part of the prefix. Firma 01 to Firma 09 do not match "firma 1"; the first
        // that does is Firma 10, at 12 + 9 = 21.
        QTest::newRow("two words") << 0 << u"firma 1"_s << 21;
        // No name after row 20 starts with "zey", so the search goes on from the top and finds row
        // 0.
        QTest::newRow("wraps to the top") << 20 << u"zey"_s << 0;
        QTest::newRow("no match") << 3 << u"xyz"_s << -1;
        QTest::newRow("s is not ş") << 0 << u"sah"_s << -1;
    }

    // A search that finds nothing returns false and leaves the cursor where it was. Grid and
    // dataset must agree on the current row in both outcomes.
    void incrementalSearch()
    {
        QFETCH(int, start);
        QFETCH(QString, text);
        QFETCH(int, expected);
        QVERIFY(grid->setCurrentSourceRow(start));
        QCOMPARE(grid->incrementalSearch(u"UNVANI"_s, text), expected >= 0);
        QCOMPARE(grid->currentSourceRow(), expected >= 0 ? expected : start);
        QCOMPARE(ds()->currentRow(), grid->currentSourceRow());
    }

    // UNVANI is read-only in design(), so letters typed there go to the incremental search and do
    // not open an editor.
    void typingInAReadOnlyCellSearches()
    {
        showGrid();
        QTableView *left = grid->view(DataGrid::Band::Left);
        left->setFocus();
        left->setCurrentIndex(indexOf(0, u"UNVANI"_s));
        // The two letters build one prefix. "ş" finds Şahin Ticaret at row 4, and "şa" still
        // matches it, so the cursor stays there.
        typeText(left, u"şa"_s);
        QCOMPARE(grid->currentSourceRow(), 4);
        QVERIFY(!left->indexWidget(left->currentIndex())); // no editor opened
        // After a pause the typed prefix starts over: "a" finds Ahmet, not "şaa".
        QTest::qWait(1100);
        typeText(left, u"a"_s);
        QCOMPARE(grid->currentSourceRow(), 11);
    }

    // The link works both ways: a move in the dataset moves the grid, and a click in the grid
    // moves the dataset. The signals carry the source row.
    void currentRowFollowsTheDatasetAndDrivesIt()
    {
        QSignalSpy changed(grid.get(), &DataGrid::currentRowChanged);
        QSignalSpy activated(grid.get(), &DataGrid::rowActivated);
        ds()->setCurrentRow(7);
        QCOMPARE(grid->currentSourceRow(), 7);
        QCOMPARE(changed.last().at(0).toInt(), 7);

        showGrid();
        QTableView *v = grid->view();
        // The index is made from source row 3; without a sort or filter it is also the fourth row
        // on screen.
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(indexOf(3, u"IL"_s)).center());
        QCOMPARE(ds()->currentRow(), 3);
        QCOMPARE(changed.last().at(0).toInt(), 3);
        // Enter does not move between cells in this grid, so the key reports the row as activated,
        // once.
        QTest::keyClick(v, Qt::Key_Return);
        QCOMPARE(activated.size(), 1);
        QCOMPARE(activated.last().at(0).toInt(), 3);

        // Sorting keeps the row; filtering it away moves the dataset to the first row shown.
        grid->sortBy(u"UNVANI"_s, Qt::AscendingOrder);
        // Sorting by name moves Cem Otomotiv to second place on screen, but its source row stays
        // 3, and that is what both sides keep.
        QCOMPARE(ds()->currentRow(), 3);
        QCOMPARE(grid->currentSourceRow(), 3);
        grid->setFilterText(u"IL"_s, u"ankara"_s);
        // Row 3 is in İSTANBUL and disappears with this filter. The first row now shown is Çelik
        // Yapı, source row 1, as the sort by name is still on.
        QCOMPARE(grid->currentSourceRow(), shownRows().first());
        QCOMPARE(ds()->currentRow(), shownRows().first());
    }

    // A new row is empty and matches no filter, yet the user has to see it while filling it in.
    // The grid therefore shows it, even after posting, until the filter text is set anew.
    void newRowsShowUntilTheFilterChanges()
    {
        grid->setFilterText(u"UNVANI"_s, u"market"_s);
        grid->sortBy(u"UNVANI"_s, Qt::AscendingOrder);
        // Starts from a row the filter shows, so the appended row is the one thing that can move
        // the cursor.
        QVERIFY(grid->setCurrentSourceRow(10));
        ds()->append();
        QCOMPARE(grid->rowCount(), 3);
        // The existing rows are 0 to 35, so the appended one has source row 36.
        QCOMPARE(grid->currentSourceRow(), kRows);
        // Cancelling takes the row away without posting it on the way.
        ds()->cancel();
        QCOMPARE(grid->rowCount(), 2);
        // Browse means that no edit is open. The requery below then shows that cancelling left no
        // row in the database either.
        QCOMPARE(ds()->state(), kv::Dataset::State::Browse);
        ds()->requery();
        QCOMPARE(ds()->rowCount(), kRows);

        ds()->append();
        ds()->setValue(u"UNVANI"_s, u"Yeni Müşteri"_s);
        ds()->post();
        QCOMPARE(grid->rowCount(), 3);
        QCOMPARE(grid->cellText(grid->currentSourceRow(), u"UNVANI"_s), u"Yeni Müşteri"_s);
        // "marke" matches the same two customers as "market", so the one difference is that the
        // filter runs again and drops the new row.
        grid->setFilterText(u"UNVANI"_s, u"marke"_s);
        QCOMPARE(shownValues(u"KODU"_s), (QStringList{u"A07"_s, u"A11"_s}));
        // The dataset's row is hidden now: no grid row is current.
        QCOMPARE(grid->currentSourceRow(), shownRows().first());
        // Row 0 does not match the filter. The dataset may stand on such a row, and the grid then
        // answers -1 instead of pointing at some other row.
        ds()->setCurrentRow(0);
        QCOMPARE(grid->currentSourceRow(), -1);
    }

    // The wheel has two modes, moving the current row or scrolling the view. Each must leave the
    // other's value alone, so both the row and the scroll bar are checked.
    void wheelMovesTheCurrentRow()
    {
        showGrid();
        QTableView *v = grid->view();
        QScrollBar *bar = v->verticalScrollBar();
        // One wheel notch is 120 in Qt, and a negative delta turns the wheel towards the user,
        // which moves down. The event goes to the viewport directly and is handled before
        // sendEvent() returns.
        auto wheel = [v](int delta) {
            const QPointF pos = v->viewport()->rect().center();
            QWheelEvent e(pos, v->viewport()->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(v->viewport(), &e);
        };
        QVERIFY(grid->setCurrentSourceRow(0));
        grid->setWheelMovesRow(true);
        wheel(-120);
        wheel(-120);
        QCOMPARE(ds()->currentRow(), 2);
        wheel(120);
        QCOMPARE(ds()->currentRow(), 1);
        QCOMPARE(bar->value(), 0); // the rows did not scroll

        // The 36 rows do not fit into the 300 pixel high grid, so there is something to scroll.
        // The current row stays at 1.
        grid->setWheelMovesRow(false);
        wheel(-120);
        QVERIFY(bar->value() > 0);
        QCOMPARE(ds()->currentRow(), 1);
    }

    // The cases edit source row 0, whose discount is 5.00. The other rows sum to 78.25, so typing
    // 12,75 gives 91,00, typing 1.234,5 gives 1.312,75 and a blank leaves 78,25.
    void editableCellPostsIntoTheDataset_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariant>("expected");
        QTest::addColumn<QString>("sum");
        QTest::addColumn<QString>("message");
        QTest::newRow("text") << u"YETKILI"_s << u"Ayşe Yılmaz"_s << QVariant(u"Ayşe Yılmaz"_s) << u"83,25"_s
                              << QString();
        QTest::newRow("decimal comma")
            << u"ISKONTO_ORANI"_s << u"12,75"_s << QVariant(12.75) << u"91,00"_s << QString();
        QTest::newRow("thousands") << u"ISKONTO_ORANI"_s << u"1.234,5"_s << QVariant(1234.5) << u"1.312,75"_s
                                   << QString();
        QTest::newRow("blank is NULL")
            << u"ISKONTO_ORANI"_s << QString() << QVariant() << u"78,25"_s << QString();
        // The expected value is the old 5.0: a text that is no number is reported and not stored,
        // not even as 12.
        QTest::newRow("not a number, and says why") << u"ISKONTO_ORANI"_s << u"12a"_s << QVariant(5.0)
                                                    << u"83,25"_s << u"İskonto: '12a' bir sayı değil."_s;
    }

    // Edits one cell through its line editor, then checks four things: the message shown, that no
    // edit stays open, what the database holds and the sum in the footer.
    void editableCellPostsIntoTheDataset()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QVariant, expected);
        QFETCH(QString, sum);
        QFETCH(QString, message);
        // Collects the dialogs instead of showing them. It has to exist before the edit, so that a
        // message about bad input is recorded and does not wait for a user.
        kv::ui::ScopedScriptedDialogs dialogs;
        showGrid();
        QTableView *v = grid->view();
        // IL has no editable flag in design(), which shows that editing is granted per column.
        QVERIFY(!(grid->proxyModel()->flags(indexOf(0, u"IL"_s)) & Qt::ItemIsEditable));
        const QModelIndex idx = indexOf(0, field);
        v->setCurrentIndex(idx);
        v->edit(idx);
        auto *editor = qobject_cast<QLineEdit *>(v->indexWidget(idx));
        QVERIFY(editor);
        editor->setText(typed);
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_VERIFY(!v->indexWidget(idx)); // the view commits after the key, from the event loop

        QCOMPARE(dialogs.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(ds()->state(), kv::Dataset::State::Browse);
        ds()->requery(); // what the database holds now
        const QVariant stored = ds()->valueAt(0, ds()->fieldIndex(field));
        // Validity is compared first, because the blank case expects NULL and not 0.
        QCOMPARE(stored.isValid(), expected.isValid());
        if (expected.isValid())
            QCOMPARE(stored, expected);
        QCOMPARE(grid->footerText(u"ISKONTO_ORANI"_s), sum);
    }

    // A document's grid switches sorting, the filter row and grouping off: what was set
    // goes, and nothing sets them again until they are switched back on.
    void switchingOffSortFilterAndGroups()
    {
        grid->sortBy(u"VADE"_s, Qt::DescendingOrder);
        grid->setFilterText(u"IL"_s, u"istanbul"_s);
        grid->setGroupBy(u"IL"_s);
        // Saved while the sort and the group are on, to be restored below when both are switched
        // off.
        const QByteArray sortedLayout = grid->saveLayout();
        grid->setSortingEnabled(false);
        grid->setFilterRowEnabled(false);
        grid->setGroupingEnabled(false);
        QList<int> databaseOrder;
        for (int r = 0; r < kRows; ++r)
            databaseOrder << r;
        QCOMPARE(shownRows(), databaseOrder);
        QCOMPARE(grid->proxyModel()->groupCount(), 0);
        QVERIFY(grid->sortField().isEmpty());

        showGrid();
        kv::ui::FilterHeader *h = header(DataGrid::Band::Middle);
        const int vade = grid->proxyModel()->columnOf(u"VADE"_s);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(vade) + 10, 5));
        grid->sortBy(u"VADE"_s);
        // The layout is accepted as a whole, yet its sort and group are not applied while those
        // features are off. The calls around it try the other ways in: a caption click, sortBy(),
        // setGroupBy(), setFilterText() and focusFilter().
        QVERIFY(grid->restoreLayout(sortedLayout));
        grid->setGroupBy(u"IL"_s);
        grid->setFilterText(u"IL"_s, u"ankara"_s);
        grid->focusFilter(u"IL"_s);
        QCOMPARE(shownRows(), databaseOrder);
        QCOMPARE(h->sortIndicatorSection(), -1);
        QCOMPARE(grid->proxyModel()->groupCount(), 0);
        // Captions only; Up from the first row stays in the rows.
        QCOMPARE(h->height(), h->captionHeight());
        clickCell(0, u"IL"_s);
        key(Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), grid->view());
        QCOMPARE(currentCell(), std::pair(u"IL"_s, 0));

        grid->setSortingEnabled(true);
        grid->setFilterRowEnabled(true);
        // The same click that did nothing above sorts again, so the switch blocked it and not the
        // position.
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(vade) + 10, 5));
        QCOMPARE(grid->sortField(), u"VADE"_s);
        // The header grows back by the height of the filter strip. The check polls, so the new
        // height may come from the event loop.
        QTRY_COMPARE(h->height(), h->captionHeight() + h->stripHeight());
        clickCell(0, u"IL"_s); // the first row shown, now sorted
        key(Qt::Key_Up);
        // With the filter row back, Up from the first row leaves the rows and goes to the filter
        // editor of the same column.
        QCOMPARE(QApplication::focusWidget(), h->editor(grid->proxyModel()->columnOf(u"IL"_s)));
    }

    // In editorDesign() the cells Enter stops at are UNVANI, ISKONTO_ORANI, YETKILI, OZEL_KOD,
    // ULKE, NOTLAR and KODU. ID and IL are read-only and VADE takes no cursor, so from UNVANI the
    // next stop is ISKONTO_ORANI, in another band.
    void enterWalksTheInputCells_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("toRow");
        QTest::newRow("read-only, to the next input") << u"ID"_s << 0 << QString() << u"UNVANI"_s << 0;
        QTest::newRow("over read-only and passed-over cells, into the middle band")
            << u"UNVANI"_s << 0 << QString() << u"ISKONTO_ORANI"_s << 0;
        QTest::newRow("typed value handed over first") << u"ISKONTO_ORANI"_s << 0 << u"7,5"_s << u"YETKILI"_s << 0;
        QTest::newRow("typed text, Turkish letters") << u"YETKILI"_s << 0 << u"Şükrü"_s << u"OZEL_KOD"_s << 0;
        QTest::newRow("into the right band") << u"NOTLAR"_s << 0 << QString() << u"KODU"_s << 0;
        QTest::newRow("after the row's last, the next row's first") << u"KODU"_s << 3 << QString() << u"UNVANI"_s << 4;
        // There is no row after source row 35, so the cursor stays. Enter neither wraps to the top
        // nor appends a row.
        QTest::newRow("the last row's last stays") << u"KODU"_s << kRows - 1 << QString() << u"KODU"_s << kRows - 1;
    }
    // Clicks a cell, types if the case has a text and presses Enter. The typed value must be in
    // the database by then, without an editor left open or a message shown.
    void enterWalksTheInputCells()
    {
        QFETCH(QString, from);
        QFETCH(int, row);
        QFETCH(QString, typed);
        QFETCH(QString, to);
        QFETCH(int, toRow);
        kv::ui::ScopedScriptedDialogs dialogs;
        showEditorGrid();
        clickCell(row, from);
        QCOMPARE(currentCell(), std::pair(from, row));
        typeKeys(typed);
        key(Qt::Key_Return);
        QCOMPARE(currentCell(), std::pair(to, toRow));
        QVERIFY(qobject_cast<QTableView *>(QApplication::focusWidget())); // no editor left open
        QVERIFY(dialogs.texts().isEmpty());
        if (!typed.isEmpty()) {
            QCOMPARE(ds()->state(), kv::Dataset::State::Browse);
            const QVariant v = stored(row, from);
            // The discount is a number in the database, so the typed "7,5" comes back from
            // toString() as "7.5". Text must come back unchanged.
            QCOMPARE(v.toString(), typed == u"7,5"_s ? u"7.5"_s : typed);
        }
    }

    // VADE takes no focus: a click lands on the nearer neighbour, the arrows step over it,
    // and code that puts the cursor there sees it moved on.
    void cursorPassesOverCellsThatTakeNoFocus()
    {
        showEditorGrid();
        // A click at 20 percent of the width is nearer to IL on the left, one at 80 percent nearer
        // to ISKONTO_ORANI on the right. The row changes with the click in both cases.
        clickCell(2, u"VADE"_s, 0.2);
        QCOMPARE(currentCell(), std::pair(u"IL"_s, 2));
        QCOMPARE(ds()->currentRow(), 2);
        clickCell(3, u"VADE"_s, 0.8);
        QCOMPARE(currentCell(), std::pair(u"ISKONTO_ORANI"_s, 3));
        key(Qt::Key_Left);
        QCOMPARE(currentCell(), std::pair(u"IL"_s, 3));
        key(Qt::Key_Right);
        QCOMPARE(currentCell(), std::pair(u"ISKONTO_ORANI"_s, 3));
        // From row 3 the next term starting with "45" is that of Şahin Ticaret, row 4. The cursor
        // comes from ISKONTO_ORANI, so it goes on to the left and ends on IL.
        QVERIFY(grid->incrementalSearch(u"VADE"_s, u"45"_s)); // code that asks for a VADE cell
        QCOMPARE(currentCell(), std::pair(u"IL"_s, 4)); // came from the right: the next one on
        // It still reads as a value (row 0: "30"), not greyed out as a disabled item.
        auto [v, r] = cell(0, u"VADE"_s);
        // Draws just this cell into an image and looks for one dark pixel, which greyed text on a
        // light background would not give. The cursor is on row 4, so row 0 has no highlight that
        // could disturb the test.
        const QImage shown = v->viewport()->grab(r).toImage();
        bool dark = false;
        for (int x = 0; x < shown.width() && !dark; ++x)
            for (int y = 0; y < shown.height() && !dark; ++y)
                dark = qGray(shown.pixel(x, y)) < 80;
        QVERIFY2(dark, "the passed-over cell's text is drawn greyed");
    }

    // The first and the last case use the same column and differ in read-only alone, and the first
    // two differ in the column alone. Each refusal therefore has a single cause.
    void deleteEmptiesWhereAsked_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("emptied");
        QTest::newRow("the column asks for it") << u"ISKONTO_ORANI"_s << false << true;
        QTest::newRow("another column") << u"YETKILI"_s << false << false;
        QTest::newRow("read-only rows") << u"ISKONTO_ORANI"_s << true << false;
    }
    // YETKILI is given a text first. It is empty after init(), and then a Delete that wrongly
    // emptied it would go unnoticed.
    void deleteEmptiesWhereAsked()
    {
        QFETCH(QString, field);
        QFETCH(bool, readOnly);
        QFETCH(bool, emptied);
        ds()->setCurrentRow(1);
        ds()->setValue(u"YETKILI"_s, u"Ayşe"_s);
        ds()->post();
        // Kept for the cases where Delete must change nothing: "Ayşe" for YETKILI, 10.0 for the
        // discount of row 1.
        const QVariant before = ds()->value(field);
        ds()->setReadOnly(readOnly);
        showEditorGrid();
        clickCell(1, field);
        key(Qt::Key_Delete);
        // Either the emptied value was posted at once or nothing was begun; in no case may the key
        // leave an edit open.
        QCOMPARE(ds()->state(), kv::Dataset::State::Browse);
        ds()->setReadOnly(false);
        const QVariant after = stored(1, field);
        QCOMPARE(after.isNull(), emptied);
        if (!emptied)
            QCOMPARE(after, before);
    }

    // A pick list is a drop-down of the list's rows, with as many columns as it shows; a
    // choice stores the key at once. A key column shown by another field shows that text.
    void pickListCellsStoreTheKey()
    {
        showEditorGrid();
        // A double click opens the cell's editor and gives it the focus, so the focus widget is
        // the drop-down itself.
        doubleClickCell(2, u"OZEL_KOD"_s);
        auto *combo = qobject_cast<QComboBox *>(QApplication::focusWidget());
        QVERIFY(combo);
        const QAbstractItemModel *list = combo->model();
        QCOMPARE(list->rowCount(), 5);
        QCOMPARE(list->columnCount(), 2);
        // findText() looks in the first column, the code. The row it returns is then used to read
        // the name in the second one.
        const int gbp = combo->findText(u"GBP"_s);
        QCOMPARE(list->index(gbp, 1).data().toString(), u"İngiliz Sterlini"_s);
        combo->showPopup();
        QTRY_VERIFY(combo->view()->isVisible());
        // The click is on the name and not on the code, to show that any column of the list
        // chooses the whole row. The editor closes by itself, without Enter.
        QTest::mouseClick(combo->view()->viewport(), Qt::LeftButton, {},
                          combo->view()->visualRect(list->index(gbp, 1)).center());
        QVERIFY(qobject_cast<QTableView *>(QApplication::focusWidget()));
        QCOMPARE(stored(2, u"OZEL_KOD"_s).toString(), u"GBP"_s);

        doubleClickCell(2, u"ULKE"_s);
        // A new editor was made for this cell, so the pointer has to be fetched again.
        combo = qobject_cast<QComboBox *>(QApplication::focusWidget());
        QVERIFY(combo);
        QCOMPARE(combo->model()->columnCount(), 1);
        QCOMPARE(combo->currentIndex(), -1); // nothing chosen yet
        // Keys on the closed list only change the choice; Enter hands it over.
        key(Qt::Key_E); // "Euro", by its first letter
        key(Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), combo);
        QCOMPARE(combo->currentText(), u"İngiliz Sterlini"_s);
        // Moving through the closed list is not yet a choice. The dataset still has NULL, so
        // leaving with Escape could not have stored anything so far.
        QVERIFY(ds()->valueAt(2, ds()->fieldIndex(u"ULKE"_s)).isNull()); // nothing handed over yet
        key(Qt::Key_Return);
        QCOMPARE(stored(2, u"ULKE"_s).toString(), u"GBP"_s);
        QCOMPARE(grid->cellText(2, u"ULKE"_s), u"İngiliz Sterlini"_s);
    }

    // Escape drops the text; the two other ways of leaving keep it. A click elsewhere therefore
    // counts as finishing the edit.
    void popUpEditor_data()
    {
        QTest::addColumn<QString>("end"); // how the user leaves the editor
        QTest::addColumn<bool>("kept");
        QTest::newRow("Ctrl+Enter") << u"ctrl+enter"_s << true;
        QTest::newRow("a click on another cell") << u"click"_s << true;
        QTest::newRow("Escape") << u"escape"_s << false;
    }
    // Multi-line text is typed in a larger editor laid over the cell; Enter is a new line.
    void popUpEditor()
    {
        QFETCH(QString, end);
        QFETCH(bool, kept);
        showEditorGrid();
        doubleClickCell(2, u"NOTLAR"_s);
        auto *memo = qobject_cast<QPlainTextEdit *>(QApplication::focusWidget());
        QVERIFY(memo);
        auto [v, r] = cell(2, u"NOTLAR"_s);
        // The editor's rectangle is brought into the grid's coordinates, as is the middle of the
        // cell below, because the two widgets have different origins.
        const QRect over(memo->mapTo(grid.get(), QPoint()), memo->size());
        QCOMPARE(over.height(), 200);
        QVERIFY(over.contains(v->viewport()->mapTo(grid.get(), r.center())));
        typeText(memo, u"Çağrı bekliyor"_s);
        // A plain Enter has to stay in the text as a line break, although this grid uses Enter to
        // move on; the focus check below shows that the editor is still open.
        key(Qt::Key_Return);
        typeText(memo, u"İkinci satır"_s);
        QCOMPARE(QApplication::focusWidget(), memo);
        if (end == u"ctrl+enter"_s)
            key(Qt::Key_Return, Qt::ControlModifier);
        else if (end == u"escape"_s)
            key(Qt::Key_Escape);
        else
            clickCell(4, u"YETKILI"_s);
        QTRY_VERIFY(!memo->isVisible());
        const QVariant value = stored(2, u"NOTLAR"_s);
        QCOMPARE(value.toString(), kept ? u"Çağrı bekliyor\nİkinci satır"_s : QString());
        // The cell has a single line, so the break is shown as a space while the database keeps
        // it.
        if (kept)
            QCOMPARE(grid->cellText(2, u"NOTLAR"_s), u"Çağrı bekliyor İkinci satır"_s);
    }

    // The "…" is drawn on the focused cell, not only in its editor; a click on it runs the
    // column's command, the same spot of another row only moves there. Read-only rows
    // have no button.
    void ellipsisOnTheFocusedCell()
    {
        showEditorGrid();
        // Five pixels in from the right edge lies on the button. The cell is looked up at each
        // call, so the spot is current when it is used.
        const auto buttonSpot = [this](int row) {
            auto [v, r] = cell(row, u"KODU"_s);
            return std::pair(v, QPoint(r.right() - 5, r.center().y()));
        };
        // Inside the button's place: dark dots where it is drawn, an even background where not.
        const auto drawn = [&](int row) {
            // Looks at a small area at the right end, a few pixels inside the cell so that its
            // borders stay out. Pixels are compared with the corner one and not with a fixed
            // colour, so a highlighted cell works too.
            auto [v, r] = cell(row, u"KODU"_s);
            const QImage img = v->viewport()->grab(QRect(r.right() - 14, r.top() + 4, 10, r.height() - 8)).toImage();
            for (int x = 0; x < img.width(); ++x)
                for (int y = 0; y < img.height(); ++y)
                    if (qAbs(qGray(img.pixel(x, y)) - qGray(img.pixel(0, 0))) > 60)
                        return true;
            return false;
        };
        // Clicks near the left edge, away from the button, so that this only makes the cell
        // current.
        clickCell(2, u"KODU"_s, 0.2);
        QVERIFY(!qobject_cast<QLineEdit *>(QApplication::focusWidget())); // not editing
        QVERIFY(drawn(2));
        QVERIFY(!drawn(3));
        auto [other, otherSpot] = buttonSpot(3);
        QTest::mouseClick(other->viewport(), Qt::LeftButton, {}, otherSpot);
        QCOMPARE(currentCell(), std::pair(u"KODU"_s, 3));
        QVERIFY(!drawn(2));
        // The command may start from the event loop. The short wait gives it time, so a count of 0
        // means that it was not started, not that it is still to come.
        QTest::qWait(20);
        QCOMPARE(ellipsisRuns, 0);
        auto [v, spot] = buttonSpot(3);
        // The same spot again, now that row 3 is current: this click is the one that runs the
        // command.
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, spot);
        QTRY_COMPARE(ellipsisRuns, 1);
        // In the cell's editor too.
        key(Qt::Key_F2);
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(editor);
        // In the editor the button is an action of the line edit, and triggering it stands for a
        // click on it.
        QCOMPARE(editor->actions().size(), 1);
        editor->actions().first()->trigger();
        QTRY_COMPARE(ellipsisRuns, 2);
        key(Qt::Key_Escape);

        ds()->setReadOnly(true);
        // Asks for a repaint after the read-only switch, and the next line polls until the button
        // has gone.
        grid->view(DataGrid::Band::Right)->viewport()->update();
        QTRY_VERIFY(!drawn(3));
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, spot);
        QTest::qWait(20);
        QCOMPARE(ellipsisRuns, 2);
        ds()->setReadOnly(false);
    }

    // Colours are given by source row. An invalid QColor means no colour of its own: the model
    // then returns an empty value for the role and the view paints as usual.
    void rowColours()
    {
        grid->setRowColorizer([](int row) { return row == 2 ? QColor(Qt::yellow) : QColor(); });
        const kv::ui::GridProxyModel *p = grid->proxyModel();
        QCOMPARE(p->data(indexOf(2, u"IL"_s), Qt::BackgroundRole).value<QColor>(), QColor(Qt::yellow));
        QVERIFY(!p->data(indexOf(3, u"IL"_s), Qt::BackgroundRole).isValid());
        // The second function replaces the first and does not add to it, so row 2 loses its
        // yellow. RowColors has the background first and the text colour second; here only the
        // text is coloured.
        grid->setRowColors([](int row) {
            return kv::ui::RowColors{{}, row == 5 ? QColor(Qt::red) : QColor()};
        });
        QCOMPARE(p->data(indexOf(5, u"KODU"_s), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
        QVERIFY(!p->data(indexOf(2, u"IL"_s), Qt::BackgroundRole).isValid());
    }

    // Group header rows and their nesting level, as the grid shows them.
    QList<QPair<int, QString>> groupHeaders() const
    {
        QList<QPair<int, QString>> out;
        const kv::ui::GridProxyModel *p = grid->proxyModel();
        for (int r = 0; r < p->rowCount(); ++r)
            if (p->isGroupRow(r))
                out.append({p->groupLevel(r), p->data(p->index(r, 0), kv::ui::GroupTextRole).toString()});
        return out;
    }

    // Groups nest in the order given. A closed group hides its rows from the view only:
    // footers, the shown records and the export still have them, and it stays closed
    // while the filter changes.
    void nestedGroupsOpenAndClose()
    {
        using Headers = QList<QPair<int, QString>>;
        // Two fields make two levels: cities outside, terms inside each city. The level that
        // groupHeaders() returns is 0 for the city and 1 for the term.
        grid->setGroupBy(QStringList{u"IL"_s, u"VADE"_s});
        QVERIFY(!grid->visibleColumnsInOrder().contains(u"IL"_s)); // shown in the headers instead
        grid->setFilterText(u"IL"_s, u"ankara"_s);
        const kv::ui::GridProxyModel *p = grid->proxyModel();
        // ANKARA has A06 without a term, A10 with 7 and A02 with 60. NULL makes a group of its
        // own, first and with nothing between "Vade: " and the count. With the three customers
        // that gives 1 + 3 + 3 = 7 rows.
        QCOMPARE(groupHeaders(), (Headers{{0, u"İl: ANKARA (3)"_s}, {1, u"Vade:  (1)"_s}, {1, u"Vade: 7 (1)"_s},
                                          {1, u"Vade: 60 (1)"_s}}));
        QCOMPARE(shownValues(u"KODU"_s), (QStringList{u"A06"_s, u"A10"_s, u"A02"_s}));

        showGrid();
        // Minus and plus act on the group at the cursor, so the cursor goes to row 0, the ANKARA
        // header. Closing it leaves one row, while the footer and shownRecords() still have three.
        grid->view()->setCurrentIndex(p->index(0, p->columnOf(u"UNVANI"_s)));
        grid->view(DataGrid::Band::Left)->setFocus();
        key(Qt::Key_Minus);
        QCOMPARE(p->rowCount(), 1);
        QCOMPARE(grid->footerText(u"ID"_s), u"Satır: 3"_s);
        QCOMPARE(grid->shownRecords().size(), 3);
        key(Qt::Key_Plus);
        QCOMPARE(p->rowCount(), 7);
        // A click on the box of an inner header (row 3, "Vade: 7") closes that group alone.
        auto [view, cellRect] = cell(3, u"ID"_s);
        QCOMPARE(view, grid->view(DataGrid::Band::Left));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(6 + 18 + 4, cellRect.center().y()));
        QVERIFY(!p->isGroupExpanded(3));
        // Closing "Vade: 7" hides A10, its one row, and keeps the header itself: 7 - 1 = 6.
        QCOMPARE(p->rowCount(), 6);
        QCOMPARE(shownValues(u"KODU"_s), (QStringList{u"A06"_s, u"A02"_s}));

        const QString path = tmp->file(u"gruplar.xlsx"_s);
        QString error;
        QVERIFY2(grid->exportToXlsx(path, &error), qPrintable(error));
        kv::XlsxReader book;
        QVERIFY(book.open(path));
        // The sheet has a caption row and the seven rows of the open tree. The grid must be found
        // afterwards as it was, with the group still closed.
        QCOMPARE(book.rowCount(0), 1 + 7); // captions, then every header and row, the closed group open
        QCOMPARE(p->rowCount(), 6);        // and closed again in the grid

        // Finds a header by its text, since its row changes with each filter and with each group
        // opened or closed. It returns -1 if there is none.
        const auto headerRow = [p](const QString &text) {
            for (int r = 0; r < p->rowCount(); ++r)
                if (p->data(p->index(r, 0), kv::ui::GroupTextRole).toString() == text)
                    return r;
            return -1;
        };
        grid->setFilterText(u"IL"_s, u"a"_s); // every city but İZMİR
        QCOMPARE(groupHeaders().first(), (QPair<int, QString>{0, u"İl: ADANA (12)"_s}));
        // The filter changed and many more groups came in above, but the closed group is
        // remembered by what it stands for and not by its row.
        QVERIFY(!p->isGroupExpanded(headerRow(u"Vade: 7 (1)"_s)));
        grid->expandAllGroups();
        QVERIFY(p->isGroupExpanded(headerRow(u"Vade: 7 (1)"_s)));
        grid->collapseAllGroups();
        // Closing all leaves the outer headers alone, one for each of the five cities. The footer
        // still counts 36 - 3 = 33 customers.
        QCOMPARE(p->rowCount(), 5);
        QCOMPARE(grid->footerText(u"ID"_s), u"Satır: 33"_s);
    }

    // Sums of amounts in several currencies stay apart: per value of the column named
    // (here the city stands in for a currency), in the footer and in group headers.
    void sumsKeptApartPerKey()
    {
        // Starts from design() and changes one column: its sums are split by IL, and the group
        // headers show them as well.
        QList<DataGrid::Column> cols = design();
        for (DataGrid::Column &c : cols)
            if (c.field == u"ISKONTO_ORANI"_s) {
                c.sumPer = u"IL"_s;
                c.groupSummary = DataGrid::Footer::Sum;
            }
        grid->setColumns(cols);
        grid->setFilterText(u"KODU"_s, u"a0"_s); // A01 .. A09; Sabri Gıda (ANKARA) has no discount
        // "a0" leaves out A10 to A12. BURSA has 7.25 + 1.00, İSTANBUL 5.00 + 0.00 + 2.50 and İZMİR
        // 12.50 + 3.00; ANKARA has the 10.00 of A02 alone. The keys come in Turkish order.
        QCOMPARE(grid->footerText(u"ISKONTO_ORANI"_s), u"10,00 ANKARA; 8,25 BURSA; 7,50 İSTANBUL; 15,50 İZMİR"_s);
        grid->setGroupBy(u"IL"_s);
        // With a group summary set, the header shows the sum in the place where the other tests
        // see the row count.
        QCOMPARE(groupHeaders().at(1).second, u"İl: BURSA   İskonto: 8,25 BURSA"_s);
        grid->setFilterText(u"KODU"_s, u"zzz"_s);
        // Without rows there is no key to name, so the footer shows a plain zero.
        QCOMPARE(grid->footerText(u"ISKONTO_ORANI"_s), u"0,00"_s);
    }

    // A caption dragged onto the grouping area groups by it, where it is dropped among the
    // others; a button dragged back onto the captions shows the column there again, and
    // one dropped anywhere else goes back to its own place. A saved layout keeps the groups.
    void groupingAreaTakesCaptions()
    {
        grid->setGroupPanelVisible(true);
        showGrid();
        kv::ui::GridGroupPanel *panel = grid->groupPanel();
        QVERIFY(panel->isVisible());
        const kv::ui::GridProxyModel *p = grid->proxyModel();
        // Press, one move and release, as a drag with the mouse delivers them.
        const auto drag = [](QWidget *from, const QPoint &start, QWidget *to, const QPoint &end) {
            // The target point is turned into screen coordinates and then into those of the start
            // widget. The widget that gets the press also gets the move and the release, even when
            // the mouse is over another one, so all three events go to it.
            const QPoint global = to->mapToGlobal(end);
            const QPoint local = from->mapFromGlobal(global);
            QMouseEvent press(QEvent::MouseButtonPress, start, from->mapToGlobal(start), Qt::LeftButton,
                              Qt::LeftButton, {});
            QApplication::sendEvent(from, &press);
            QMouseEvent move(QEvent::MouseMove, local, global, Qt::NoButton, Qt::LeftButton, {});
            QApplication::sendEvent(from, &move);
            QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, {});
            QApplication::sendEvent(from, &release);
        };
        // The middle of a caption, worked out at each call: captions shift when a column leaves
        // for the grouping area or comes back.
        const auto caption = [&](DataGrid::Band band, const QString &field) {
            kv::ui::FilterHeader *h = header(band);
            const int l = p->columnOf(field);
            return QPoint(h->sectionViewportPosition(l) + h->sectionSize(l) / 2, h->captionHeight() / 2);
        };
        const auto button = [panel](int i) { return panel->itemRect(i).center(); };
        QWidget *middle = header(DataGrid::Band::Middle)->viewport();
        // Near the right end of the panel, behind any buttons already there, so that a drop there
        // adds the field as the last group.
        const QPoint inPanel(panel->width() - 20, panel->height() / 2);

        drag(middle, caption(DataGrid::Band::Middle, u"IL"_s), panel, inPanel);
        QCOMPARE(grid->groupFields(), QStringList{u"IL"_s});
        QCOMPARE(panel->fields(), QStringList{u"IL"_s});
        QVERIFY(!grid->visibleColumnsInOrder().contains(u"IL"_s));
        QCOMPARE(groupHeaders().size(), 6);
        QVERIFY(grid->sortField().isEmpty()); // the press on the caption sorted nothing

        // Dropping on the left edge of the first button puts VADE before IL and makes it the outer
        // group.
        drag(middle, caption(DataGrid::Band::Middle, u"VADE"_s), panel, panel->itemRect(0).topLeft() + QPoint(2, 2));
        QCOMPARE(grid->groupFields(), (QStringList{u"VADE"_s, u"IL"_s}));
        const QByteArray saved = grid->saveLayout();

        // IL onto the left band's "Ünvanı": between ID and UNVANI.
        drag(panel, button(1), header(DataGrid::Band::Left)->viewport(), caption(DataGrid::Band::Left, u"UNVANI"_s));
        // The second button was IL. It leaves the groups and lands in the left band, in front of
        // the caption it was dropped on, although it came from the middle band.
        QCOMPARE(grid->groupFields(), QStringList{u"VADE"_s});
        QCOMPARE(grid->visibleColumnsInOrder().mid(0, 3), (QStringList{u"ID"_s, u"IL"_s, u"UNVANI"_s}));
        // VADE dropped on the rows: back in its place in the middle band.
        drag(panel, button(0), grid->view()->viewport(), QPoint(40, 40));
        QVERIFY(grid->groupFields().isEmpty());
        QCOMPARE(grid->visibleColumnsInOrder(),
                 (QStringList{u"ID"_s, u"IL"_s, u"UNVANI"_s, u"VADE"_s, u"ISKONTO_ORANI"_s, u"YETKILI"_s, u"KODU"_s}));
        QCOMPARE(groupHeaders().size(), 0);

        // A fresh grid has no groups and IL in the middle band again. From here on the panel and
        // model pointers of the old grid must not be used.
        grid = makeGrid();
        QVERIFY(grid->restoreLayout(saved));
        QCOMPARE(grid->groupFields(), (QStringList{u"VADE"_s, u"IL"_s}));
        QVERIFY(!grid->visibleColumnsInOrder().contains(u"VADE"_s));
    }

    // Changes one thing of each kind, namely visibility, order, width and sort, saves, and expects
    // a new grid to take on all of them.
    void layoutRoundTrip()
    {
        grid->setColumnVisible(u"KODU"_s, false);
        QHeaderView *h = grid->view()->horizontalHeader();
        const kv::ui::GridProxyModel *p = grid->proxyModel();
        // Moves ISKONTO_ORANI to the place of IL, so IL and VADE each go one step to the right.
        h->moveSection(h->visualIndex(p->columnOf(u"ISKONTO_ORANI"_s)), h->visualIndex(p->columnOf(u"IL"_s)));
        grid->view(DataGrid::Band::Left)->horizontalHeader()->resizeSection(p->columnOf(u"UNVANI"_s), 250);
        grid->sortBy(u"VADE"_s, Qt::DescendingOrder);
        const QStringList order{u"ID"_s, u"UNVANI"_s, u"ISKONTO_ORANI"_s, u"IL"_s, u"VADE"_s, u"YETKILI"_s};
        QCOMPARE(grid->visibleColumnsInOrder(), order);
        const QList<int> rows = shownRows();
        const QByteArray saved = grid->saveLayout();

        grid = makeGrid();
        // The old model went with the old grid, so the pointer has to be taken again before it is
        // used below.
        p = grid->proxyModel();
        // Makes sure that the new grid really differs from the saved state; otherwise the checks
        // after restoring would prove nothing.
        QVERIFY(grid->saveLayout() != saved);
        QVERIFY(grid->restoreLayout(saved));
        QCOMPARE(grid->visibleColumnsInOrder(), order);
        QVERIFY(!grid->isColumnVisible(u"KODU"_s));
        QCOMPARE(grid->columnWidth(u"UNVANI"_s), 250);
        QCOMPARE(grid->view(DataGrid::Band::Left)->columnWidth(p->columnOf(u"UNVANI"_s)), 250);
        // The band follows the restored width: 50 for ID plus 250 for UNVANI.
        QCOMPARE(grid->view(DataGrid::Band::Left)->width(), 300);
        QCOMPARE(grid->sortField(), u"VADE"_s);
        QCOMPARE(grid->sortOrder(), Qt::DescendingOrder);
        QCOMPARE(shownRows(), rows);
        // Saving again gives the same bytes, so nothing was lost or changed on the way through.
        QCOMPARE(grid->saveLayout(), saved);
    }

    // Apart from the first, the cases are a missing or useless file or one small change to a valid
    // layout. A case that is refused therefore points at that change.
    void brokenLayoutFileLeavesTheDesign_data()
    {
        QTest::addColumn<QByteArray>("content"); // the "missing" row writes no file
        QTest::addColumn<bool>("accepted");
        // The array starts without defined content and is filled completely by the loop. The fixed
        // seed gives the same bytes on each run, so a failure can be repeated.
        QByteArray noise(512, Qt::Uninitialized);
        QRandomGenerator gen(20240305);
        for (char &c : noise)
            c = static_cast<char>(gen.bounded(256));
        // Hides UNVANI and sets its width to 90. Both differ from the design, which makes it
        // visible whether the layout was applied.
        const QByteArray valid =
            R"({"kind":"kv.datagrid.layout","version":1,"columns":[{"field":"UNVANI","visible":false,"width":90}]})";
        QTest::newRow("valid (the cases below break it)") << valid << true;
        QTest::newRow("missing") << QByteArray() << false;
        QTest::newRow("empty") << QByteArray("") << false;
        QTest::newRow("random bytes") << noise << false;
        QTest::newRow("truncated JSON") << valid.left(valid.size() / 2) << false;
        QTest::newRow("JSON array") << QByteArray("[1,2,3]") << false;
        QTest::newRow("other kind") << QByteArray(valid).replace("kv.datagrid.layout", "other") << false;
        QTest::newRow("newer version")
            << QByteArray(valid).replace("\"version\":1", "\"version\":2") << false;
        QTest::newRow("column gone") << QByteArray(valid).replace("UNVANI", "ESKI_ALAN") << false;
        QTest::newRow("width as text") << QByteArray(valid).replace("90", "\"90\"") << false;
        // The column part of this layout is still valid. Refusing the whole of it shows that the
        // sort is checked before any column is changed, or that the change is taken back.
        QTest::newRow("sort by unknown field")
            << QByteArray(valid).replace("]}", R"(],"sort":{"field":"YOK","order":"asc"}})") << false;
    }

    // A layout is applied whole or not at all. With a refused file UNVANI must stay visible at its
    // design width of 200.
    void brokenLayoutFileLeavesTheDesign()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, accepted);
        const QByteArray designLayout = grid->saveLayout();
        const QString path = tmp->file(u"layout"_s);
        // The "missing" case writes nothing, so the path points to no file; the "empty" case
        // writes a file without content.
        if (QByteArray(QTest::currentDataTag()) != "missing") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        QCOMPARE(grid->restoreLayoutFile(path), accepted);
        QCOMPARE(grid->isColumnVisible(u"UNVANI"_s), !accepted);
        QCOMPARE(grid->columnWidth(u"UNVANI"_s), accepted ? 90 : 200);
        // The width and visibility of one column could be right by chance, so the whole layout is
        // compared with the one saved before.
        if (!accepted)
            QCOMPARE(grid->saveLayout(), designLayout);
    }

    // Holding Shift skips both directions, storing and restoring. Each is tried with Shift down
    // and then up, so the second try shows that the first was held back by the key alone.
    void shiftSkipsSettingsLayout()
    {
        // Sends the settings into the temporary folder, so the test does not touch those of an
        // installed program.
        kv::ProgramFolder::setOverride(tmp->path());
        const QString file = kv::ProgramFolder::settingsFolder() + u"/Frm_Test_Grid"_s;
        grid->setColumnVisible(u"YETKILI"_s, false);

        kv::ui::Keyboard::setShiftOverride(1);
        grid->storeLayoutToSettings(u"Frm_Test_Grid"_s);
        QVERIFY(!QFile::exists(file));
        kv::ui::Keyboard::setShiftOverride(0);
        grid->storeLayoutToSettings(u"Frm_Test_Grid"_s);
        QVERIFY(QFile::exists(file));

        // A new grid shows YETKILI again, as designed. Only with that can it be told whether the
        // stored layout, which hides it, was applied.
        grid = makeGrid();
        kv::ui::Keyboard::setShiftOverride(1);
        grid->restoreLayoutFromSettings(u"Frm_Test_Grid"_s);
        QVERIFY(grid->isColumnVisible(u"YETKILI"_s));
        kv::ui::Keyboard::setShiftOverride(0);
        grid->restoreLayoutFromSettings(u"Frm_Test_Grid"_s);
        QVERIFY(!grid->isColumnVisible(u"YETKILI"_s));
    }

    // Runs the export with a scripted save dialog, once to a path that works and once to one that
    // cannot be written.
    void exportWritesTheShownRows()
    {
        kv::ui::ScopedScriptedDialogs dialogs;
        grid->setGroupBy(u"IL"_s);
        grid->setFilterText(u"UNVANI"_s, u"market"_s);
        const QString path = tmp->file(u"liste.xlsx"_s);
        // The answer is queued before the export asks, and the dialog then returns it as the
        // chosen file.
        dialogs.answers << path;
        grid->setExportName(u"Müşteriler: İzmir/Ankara"_s);
        grid->exportToExcel();
        QCOMPARE(dialogs.records.first().kind, u"save"_s);
        QCOMPARE(dialogs.records.first().caption, u"Excel'e Aktar"_s);
        // The list's name, made a file name, in the documents folder: never the folder alone.
        QCOMPARE(dialogs.records.first().dir,
                 QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
                     u"/Müşteriler- İzmir-Ankara.xlsx"_s);
        QVERIFY(QFileInfo(path).size() > 0);
        // A successful export says nothing; a message box here would mean that something went
        // wrong.
        QVERIFY(dialogs.texts().isEmpty());

        // A folder that does not exist: the error is shown as a warning.
        dialogs.answers << tmp->file(u"yok/liste.xlsx"_s);
        // The folder "yok" was not made, so the file cannot be created. The last dialog must then
        // be the warning, not the save dialog, and it must have a text.
        grid->exportToExcel();
        QCOMPARE(dialogs.last()->kind, u"message"_s);
        QCOMPARE(dialogs.last()->caption, u"Uyarı"_s);
        QCOMPARE(dialogs.last()->icon, kv::ui::Icon::Warning);
        QVERIFY(!dialogs.last()->text.isEmpty());
    }
};

QTEST_MAIN(TestDataGrid)
#include "test_datagrid.moc"
