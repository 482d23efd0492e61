// The flexible grid under the lookup list: shape changes keep the cells, colours are per cell,
// the current row is 0 only for an empty list, presses report the heading row as row 0.
#include "ui/FlexGrid.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <QtTest>

class TestZoomGriglia : public QObject
{
    Q_OBJECT

private slots:
    void formaECelle()
    {
        FlexGrid grid;
        QCOMPARE(grid.rows(), 1);
        QCOMPARE(grid.row(), 0);
        grid.setCols(2);
        grid.setRows(3);
        grid.setTextMatrix(0, 1, QStringLiteral("Nome"));
        grid.setTextMatrix(2, 1, QStringLiteral("b"));
        grid.setCellBackColor(2, 0, Qt::red);
        // Growing keeps what was there; new cells are empty and white.
        grid.setCols(4);
        grid.setRows(5);
        QCOMPARE(grid.textMatrix(0, 1), QStringLiteral("Nome"));
        QCOMPARE(grid.textMatrix(2, 1), QStringLiteral("b"));
        QCOMPARE(grid.cellBackColor(2, 0), QColor(Qt::red));
        QCOMPARE(grid.cellBackColor(4, 3), QColor(Qt::white));
        QVERIFY(grid.textMatrix(4, 3).isEmpty());
        // Shrinking drops the rest; out-of-range reads are empty, writes are ignored.
        grid.setRows(2);
        QCOMPARE(grid.rows(), 2);
        QVERIFY(grid.textMatrix(2, 1).isEmpty());
        grid.setTextMatrix(9, 9, QStringLiteral("x"));
        QVERIFY(grid.textMatrix(9, 9).isEmpty());
    }

    void riempimentoEColori()
    {
        FlexGrid grid;
        grid.fill({QStringLiteral("A"), QStringLiteral("B")},
                  {QStringLiteral("1"), QStringLiteral("uno"), QStringLiteral("2"), QStringLiteral("due")});
        QCOMPARE(grid.rows(), 3);
        QCOMPARE(grid.cols(), 2);
        QCOMPARE(grid.row(), 1);
        QCOMPARE(grid.textMatrix(2, 1), QStringLiteral("due"));
        QCOMPARE(grid.cellBackColor(0, 0), QColor(175, 175, 128));
        QCOMPARE(grid.cellForeColor(0, 0), QColor(Qt::white));
        grid.setRowBackColor(2, QColor(224, 224, 224));
        QCOMPARE(grid.cellBackColor(2, 1), QColor(224, 224, 224));
        QCOMPARE(grid.cellBackColor(1, 1), QColor(Qt::white));
        grid.setRow(2);
        grid.setCol(1);
        QCOMPARE(grid.text(), QStringLiteral("due"));
        grid.setRow(7); // no such row: stays
        QCOMPARE(grid.row(), 2);
        // An empty list: heading only, no current row.
        grid.fill({QStringLiteral("A")}, {});
        QCOMPARE(grid.rows(), 1);
        QCOMPARE(grid.row(), 0);
    }

    // Rows read from the database are shown as they are, read only when asked for; a changed cell
    // keeps its change, and a change of shape keeps everything.
    void righeDalDatabase()
    {
        FlexGrid grid;
        const Recordset rs({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("in piu")},
                           {{QStringLiteral("1"), QVariant(), QStringLiteral("x")},
                            {QStringLiteral("2"), QStringLiteral("due"), QStringLiteral("y")}});
        grid.fillRecords({QStringLiteral("A"), QStringLiteral("B")}, rs);
        QCOMPARE(grid.rows(), 3);
        QCOMPARE(grid.cols(), 2);
        QCOMPARE(grid.row(), 1);
        QCOMPARE(grid.textMatrix(1, 1), QString()); // null reads as empty
        QCOMPARE(grid.textMatrix(2, 1), QStringLiteral("due"));
        QCOMPARE(grid.model()->data(grid.model()->index(1, 0)).toString(), QStringLiteral("2"));
        grid.setTextMatrix(1, 1, QStringLiteral("uno"));
        QCOMPARE(grid.textMatrix(1, 1), QStringLiteral("uno"));
        QCOMPARE(rs.at(0, 1), QVariant()); // the records themselves are untouched
        grid.setCols(3);
        QCOMPARE(grid.textMatrix(1, 1), QStringLiteral("uno"));
        QCOMPARE(grid.textMatrix(2, 0), QStringLiteral("2"));
        QVERIFY(grid.textMatrix(2, 2).isEmpty());
        // A field beyond the headings is not shown.
        grid.fillRecords({QStringLiteral("A")}, rs);
        QCOMPARE(grid.textMatrix(1, 0), QStringLiteral("1"));
        QVERIFY(grid.textMatrix(1, 1).isEmpty());
    }

    // Columns for a given room: what can be whole is, the rest shares by weight, the total is the
    // room given.
    void colonneAdatte_data()
    {
        QTest::addColumn<int>("spazio");
        QTest::addColumn<bool>("tutteIntere");
        QTest::newRow("room for all") << 2000 << true;
        QTest::newRow("a name too long") << 400 << false;
    }
    void colonneAdatte()
    {
        QFETCH(int, spazio);
        QFETCH(bool, tutteIntere);
        FlexGrid grid;
        const QString lungo = QStringLiteral("L'ANGOLO DELLA MODA DI SANT'AGATA DI MILITELLO S.N.C.");
        grid.fill({QStringLiteral("Codice"), QStringLiteral("Ragione Sociale"), QStringLiteral("Prov")},
                  {QStringLiteral("100001"), lungo, QStringLiteral("MI"), QStringLiteral("100002"),
                   QStringLiteral("ROSSI"), QStringLiteral("ME")});
        grid.fitColumns({8, 80, 5}, spazio);
        QCOMPARE(grid.colWidth(0) + grid.colWidth(1) + grid.colWidth(2), spazio);
        QVERIFY(grid.colWidth(0) >= grid.naturalWidth(0));
        QVERIFY(grid.colWidth(2) >= grid.naturalWidth(2));
        QCOMPARE(grid.colWidth(1) >= grid.naturalWidth(1), tutteIntere);
        const QFontMetrics fm(grid.font());
        QVERIFY(grid.naturalWidth(1) > fm.horizontalAdvance(lungo));
        QVERIFY(grid.naturalWidth(0) > fm.horizontalAdvance(QStringLiteral("100001")));
        if (tutteIntere) // the room to spare goes mostly to the heavy column
            QVERIFY(grid.colWidth(1) - grid.naturalWidth(1) > grid.colWidth(0) - grid.naturalWidth(0));
    }

    void pressioni()
    {
        FlexGrid grid;
        grid.resize(300, 200);
        grid.fill({QStringLiteral("A"), QStringLiteral("B")},
                  {QStringLiteral("1"), QStringLiteral("uno"), QStringLiteral("2"), QStringLiteral("due")});
        grid.setColWidth(0, 100);
        grid.setColWidth(1, 150);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QSignalSpy giu(&grid, &FlexGrid::mouseDown);
        QHeaderView* h = grid.horizontalHeader();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(120, h->height() / 2));
        QCOMPARE(giu.count(), 1);
        QCOMPARE(giu.at(0).at(2).toInt(), 0);
        QCOMPARE(giu.at(0).at(3).toInt(), 1);
        QCOMPARE(grid.row(), 1); // a heading press moves no row
        const QRect cella = grid.visualRect(grid.model()->index(1, 0));
        QTest::mouseClick(grid.viewport(), Qt::RightButton, {}, cella.center());
        QCOMPARE(giu.count(), 2);
        QCOMPARE(giu.at(1).at(0).value<Qt::MouseButton>(), Qt::RightButton);
        QCOMPARE(giu.at(1).at(2).toInt(), 2);
        QCOMPARE(grid.row(), 2); // the row moves before the owner hears of it
        // Below the last row and right of the last column.
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, QPoint(280, 150));
        QCOMPARE(giu.at(2).at(2).toInt(), -1);
        QCOMPARE(giu.at(2).at(3).toInt(), -1);
        QCOMPARE(grid.row(), 2);
    }
};

QTEST_MAIN(TestZoomGriglia)
#include "tst_zoomgriglia.moc"
