// The customer group tree over a real, empty company database.

#include "TestSupport.h"

#include "data/datamodul.h"
#include "ui/GroupTree.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using kv::ui::GroupTree;
using NodeIcon = kv::ui::GroupTree::NodeIcon;

namespace {

// Checks how a tree widget shows customer groups that reach it through a dataset. A test makes its
// own Company, writes groups with addGroups, opens the group dataset and hands it to a GroupTree.
// The shape functions turn the finished tree into a short text, so a whole hierarchy is compared
// at once. Later tests cover the icons, the link between selection and dataset row, and what
// survives a requery. Rows have to be written before the dataset is opened or requeried, because
// the test then compares the tree with what was read.
struct Company : kvtest::CompanyModule
{
    // "1:-1 2:1 3:null": group id and parent, named by the id.
    void addGroups(const QString &rows)
    {
        dm->Tbl_Tmp->setSql(u"INSERT INTO CARI_GRUP (PR_ID, PR_PARENT, PR_NAME) VALUES (:ID, :P, :N)"_s);
        // Skipping empty parts lets an empty text mean no groups at all; otherwise split would
        // return one empty part and parts[1] would not exist.
        for (const QString &row : rows.split(u' ', Qt::SkipEmptyParts)) {
            const QStringList parts = row.split(u':');
            dm->Tbl_Tmp->setParam(u"ID"_s, parts[0].toInt());
            // "1:-1" stores the number -1 as parent, while "1:null" binds an empty QVariant, so
            // both ways of marking a top group can be tested.
            dm->Tbl_Tmp->setParam(u"P"_s, parts[1] == u"null"_s ? QVariant() : QVariant(parts[1].toInt()));
            dm->Tbl_Tmp->setParam(u"N"_s, parts[0]);
            dm->Tbl_Tmp->execute();
        }
        dm->IBTransaction.commitRetaining();
    }

    void addCustomer(int group, const QString &name)
    {
        dm->Tbl_Tmp->setSql(
            u"INSERT INTO REHBER (ID, UNVANI, CARI_GRUP_ID) VALUES (NEXT VALUE FOR GEN_REHBER_ID, :N, :G)"_s);
        dm->Tbl_Tmp->setParam(u"N"_s, name);
        dm->Tbl_Tmp->setParam(u"G"_s, group);
        dm->Tbl_Tmp->execute();
        dm->IBTransaction.commitRetaining();
    }
};

// Calls itself for the children and puts them in parentheses, separated by blanks. A group 1 with
// children 2 and 5, where 2 holds 3, becomes "1(2(3) 5)"; an item without children stays a bare
// name.
QString shape(const QTreeWidgetItem *item)
{
    QString s = item->text(0);
    if (item->childCount() > 0) {
        QStringList children;
        for (int i = 0; i < item->childCount(); ++i)
            children << shape(item->child(i));
        s += u'(' + children.join(u' ') + u')';
    }
    return s;
}

QString shape(const QTreeWidget &tree)
{
    QStringList top;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        top << shape(tree.topLevelItem(i));
    return top.join(u' ');
}

} // namespace

class TestGroupTree : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void buildsTheHierarchy_data()
    {
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QString>("tree");
        QTest::newRow("nested") << u"1:-1 2:1 3:2 4:-1 5:1"_s << u"1(2(3) 5) 4"_s;
        QTest::newRow("null parent") << u"1:null 2:1"_s << u"1(2)"_s;
        // No row has the id 99, so group 1 is expected at the top with its child 2 still under it.
        QTest::newRow("parent that matches no row") << u"1:99 2:1 3:-1"_s << u"1(2) 3"_s;
        QTest::newRow("child read before its parent") << u"1:3 2:-1 3:2"_s << u"2(3(1))"_s;
        // Groups 1 and 2 name each other as parent. Both are expected at the top, and 3, which is
        // outside the cycle, stays under 1.
        QTest::newRow("two-node cycle with a child") << u"1:2 2:1 3:1"_s << u"1(3) 2"_s;
        QTest::newRow("own parent") << u"1:1 2:1"_s << u"1(2)"_s;
        QTest::newRow("three-node cycle beside a tree") << u"1:-1 2:1 3:4 4:5 5:3"_s << u"1(2) 3 4 5"_s;
        QTest::newRow("no groups") << QString() << QString();
    }
    void buildsTheHierarchy()
    {
        QFETCH(QString, rows);
        QFETCH(QString, tree);
        Company c;
        c.addGroups(rows);
        c.dm->Tbl_Cari_Grup_Liste->open();
        GroupTree t;
        t.setDataset(c.dm->Tbl_Cari_Grup_Liste);
        QCOMPARE(shape(t), tree);
    }

    void iconsFollowTheNodeKindAndExpansion()
    {
        Company c;
        c.addGroups(u"1:-1 2:1 3:2 4:-1"_s);
        c.dm->Tbl_Cari_Grup_Liste->open();
        GroupTree t;
        t.setDataset(c.dm->Tbl_Cari_Grup_Liste);
        QTreeWidgetItem *top = t.itemForGroup(1), *folder = t.itemForGroup(2), *leaf = t.itemForGroup(3),
                        *topLeaf = t.itemForGroup(4);
        QVERIFY(top && folder && leaf && topLeaf);
        // Equal cache keys mean the item holds the very icon that GroupTree::icon returns, so the
        // function has to hand out the same icon on repeated calls.
        auto shows = [](const QTreeWidgetItem *item, NodeIcon kind) {
            return item->icon(0).cacheKey() == GroupTree::icon(kind).cacheKey();
        };
        QVERIFY(shows(top, NodeIcon::TopClosed));
        QVERIFY(shows(folder, NodeIcon::Closed));
        QVERIFY(shows(leaf, NodeIcon::Leaf));
        // Group 4 is at the top but has no children, so it shows the leaf and not the closed top
        // folder.
        QVERIFY(shows(topLeaf, NodeIcon::Leaf));
        top->setExpanded(true);
        folder->setExpanded(true);
        QVERIFY(shows(top, NodeIcon::TopOpen));
        QVERIFY(shows(folder, NodeIcon::Open));
        folder->setExpanded(false);
        QVERIFY(shows(folder, NodeIcon::Closed));

        // Every kind looks different.
        const QList<NodeIcon> kinds{NodeIcon::Leaf, NodeIcon::Closed, NodeIcon::Open, NodeIcon::TopClosed,
                                    NodeIcon::TopOpen};
        // Starting j at i + 1 compares each pair once, ten pairs for five kinds. Pixels are
        // compared because two separate icons differ in cache key even when they look the same.
        for (qsizetype i = 0; i < kinds.size(); ++i)
            for (qsizetype j = i + 1; j < kinds.size(); ++j)
                QVERIFY2(GroupTree::icon(kinds[i]).pixmap(16).toImage() !=
                             GroupTree::icon(kinds[j]).pixmap(16).toImage(),
                         qPrintable(u"%1 / %2"_s.arg(i).arg(j)));
    }

    void selectionMovesTheDatasetAndTheDatasetMovesTheSelection()
    {
        Company c;
        c.addGroups(u"1:-1 2:-1 3:1"_s);
        c.addCustomer(1, u"A1"_s);
        c.addCustomer(1, u"A2"_s);
        c.addCustomer(2, u"B1"_s);
        kv::Dataset *groups = c.dm->Tbl_Cari_Grup_Liste;
        kv::Dataset *customers = c.dm->Tbl_Cari_Liste;
        groups->open();
        customers->open();

        GroupTree t;
        t.setDataset(groups);
        t.setSyncDataset(true);
        QCOMPARE(t.currentGroupId().toInt(), 1); // the dataset's row
        // Created after the first selection, so the counts below begin with the click.
        QSignalSpy changed(&t, &GroupTree::currentGroupChanged);
        t.show();
        QVERIFY(QTest::qWaitForWindowExposed(&t));

        QTest::mouseClick(t.viewport(), Qt::LeftButton, {}, t.visualItemRect(t.itemForGroup(2)).center());
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.last().first().toInt(), 2);
        QCOMPARE(groups->value(u"PR_ID"_s).toInt(), 2);
        // The customer list has followed the group dataset to group 2 without being requeried
        // here.
        QCOMPARE(customers->rowCount(), 1);
        QCOMPARE(customers->value(u"UNVANI"_s).toString(), u"B1"_s);

        QVERIFY(t.selectGroup(3)); // a collapsed child
        QCOMPARE(groups->value(u"PR_ID"_s).toInt(), 3);
        QVERIFY(customers->isEmpty());
        QCOMPARE(changed.size(), 2);

        // Now the other way round: moving the dataset selects the item, with one signal and no
        // echo.
        QVERIFY(groups->locate(u"PR_ID"_s, 1));
        QCOMPARE(t.currentGroupId().toInt(), 1);
        QCOMPARE(changed.size(), 3);
        QCOMPARE(customers->rowCount(), 2);

        QVERIFY(!t.selectGroup(99));
        QCOMPARE(t.currentGroupId().toInt(), 1);

        // With the link off a selection is still signalled, but the dataset stays on group 1.
        t.setSyncDataset(false);
        QVERIFY(t.selectGroup(2));
        QCOMPARE(changed.size(), 4);
        QCOMPARE(groups->value(u"PR_ID"_s).toInt(), 1);
    }

    void reloadKeepsExpansionAndSelection()
    {
        Company c;
        c.addGroups(u"1:-1 2:1 3:-1"_s);
        kv::Dataset *groups = c.dm->Tbl_Cari_Grup_Liste;
        groups->open();
        GroupTree t;
        t.setDataset(groups);
        t.itemForGroup(1)->setExpanded(true);
        QVERIFY(t.selectGroup(2));
        QSignalSpy changed(&t, &GroupTree::currentGroupChanged);

        c.addGroups(u"4:1 5:3"_s);
        groups->requery();
        QCOMPARE(shape(t), u"1(2 4) 3(5)"_s);
        QVERIFY(t.itemForGroup(1)->isExpanded());
        // Group 3 had no child before the requery; gaining one does not expand it.
        QVERIFY(!t.itemForGroup(3)->isExpanded());
        QCOMPARE(t.currentGroupId().toInt(), 2);
        QVERIFY(changed.isEmpty());

        // The selected group is gone: the tree says so.
        c.dm->Tbl_Tmp->setSql(u"DELETE FROM CARI_GRUP WHERE PR_ID = 2"_s);
        c.dm->Tbl_Tmp->execute();
        groups->requery();
        QCOMPARE(shape(t), u"1(4) 3(5)"_s);
        // Losing the selected group is signalled once, with a null id.
        QCOMPARE(changed.size(), 1);
        QVERIFY(changed.last().first().isNull());
        QVERIFY(t.currentGroupId().isNull());
    }
};

QTEST_MAIN(TestGroupTree)
#include "test_grouptree.moc"
