// Order entry through the real main window, by keyboard as an agent types an order: the header and
// its lookups, the rows grid over the working copy, sizes and prices, the summary, a stored order.
#include "OrdineFixture.h"
#include "data/Ordini.h"
#include "print/frmStampa.h"

#include "ui/frmZoom.h"

#include <QDate>
#include <QLocale>
#include <QScrollBar>
#include <QSignalSpy>

using namespace ordinetest;

// Each test builds its own Ambiente, drives the real main window with keys and clicks, and checks
// the screen against the working copy in the order database.
class TestImmissione : public QObject
{
    Q_OBJECT

    // "Nuovo Ordine" from the keyboard, the three lookups with F10, then Enter on "Ordine".
    static void testataDaTastiera(Ambiente& a)
    {
        // Starts like an agent would: focus on "Nuovo Ordine", then Enter.
        auto* nuovo = a.menu->findChild<FlatButton*>(QStringLiteral("flbNuovo"));
        nuovo->setFocus();
        tasto(Qt::Key_Return);
        // QTRY_COMPARE polls, because the focus moves only after queued events have run.
        QTRY_COMPARE(fuoco(), static_cast<QWidget*>(a.testata()->txtDescConsegna));
        // F10 in each box runs its lookup, answered by the Ambiente's prepared choices. Each
        // answer moves the focus on, to the customer, to the price list, then to "Ordine".
        tasto(Qt::Key_F10);
        QTRY_COMPARE(fuoco(), static_cast<QWidget*>(a.testata()->txtCliente));
        tasto(Qt::Key_F10);
        QTRY_COMPARE(fuoco(), static_cast<QWidget*>(a.testata()->txtListino));
        tasto(Qt::Key_F10);
        QTRY_COMPARE(fuoco(), static_cast<QWidget*>(a.ordine->cmdOrdine));
    }

    // Header by keyboard, then Enter on "Ordine". Returns with the rows grid shown and focused on
    // its first cell.
    static void allaGriglia(Ambiente& a)
    {
        testataDaTastiera(a);
        tasto(Qt::Key_Return);
        QTRY_VERIFY(a.griglia()->isVisible());
        QTRY_COMPARE(fuoco(), static_cast<QWidget*>(a.griglia()));
    }

    // One row: article, colour, then the quantities from the first size on; Enter after the last.
    static void riga(const QString& articolo, const QString& colore, const QStringList& quantita)
    {
        // digita and tasto act on whatever has the focus, so each call continues where the grid
        // cursor stands.
        digita(articolo);
        tasto(Qt::Key_Tab);
        digita(colore);
        tasto(Qt::Key_Tab);
        // Tab between quantities and Enter after the last. An empty string only tabs past its
        // size, so that size keeps no quantity.
        for (int i = 0; i < quantita.size(); ++i) {
            digita(quantita[i]);
            tasto(i + 1 < quantita.size() ? Qt::Key_Tab : Qt::Key_Return);
        }
    }

    // Reads one field of the working copy's row at position riga in rowid order, so row 0 is the
    // first row written. campo is pasted into the SQL and must be a column name.
    static QString cellaDb(Ambiente& a, int riga, const QString& campo)
    {
        return a.ordini(QStringLiteral("SELECT %1 FROM Temp_ordnetc ORDER BY rowid LIMIT 1 OFFSET ?").arg(campo), {riga}).toString();
    }

private slots:
    // Runs before every test function, so the English locale set by one test does not reach the
    // next. The expected Italian number formats depend on it.
    void init()
    {
        QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    }

    void nuovoOrdineDaTastiera_data()
    {
        QTest::addColumn<QString>("lingua");
        QTest::newRow("italiano") << "IT";
        QTest::newRow("english") << "IN";
    }
    void nuovoOrdineDaTastiera()
    {
        QFETCH(QString, lingua);
        // The Ambiente is built in the row's language.
        Ambiente a(lingua);
        // Suffix for the screenshot file names.
        const QString suffisso = lingua == QLatin1String("IN") ? QStringLiteral("en") : QStringLiteral("it");
        if (lingua == QLatin1String("IN"))
            QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));

        testataDaTastiera(a);
        TestataOrdine* t = a.testata();
        // A new order is dated today in dd/MM/yyyy.
        QCOMPARE(t->txtDataOrdine->text(), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
        // With nothing stored, the first free number is 000001.
        QCOMPARE(t->txtNordine->text(), QStringLiteral("000001"));
        // Code, place, bank and delivery come from the customer the lookup chose.
        QCOMPARE(t->txtCli_codiceCli->text(), QStringLiteral("C001"));
        QCOMPARE(t->txtCli_Localita->text(), QStringLiteral("Milano"));
        QCOMPARE(t->txtCli_Vettore->text(), QStringLiteral("Banca Uno")); // the "Banca" box
        QCOMPARE(t->txtCli_Consegna->text(), QStringLiteral("03069"));    // the "ABI" box
        QCOMPARE(t->txtDataConsegna->text(), QStringLiteral("31/03/2027"));
        // The lookups also fill the shared settings read later by rows and prices.
        QCOMPARE(a.g.gCliente, QStringLiteral("C001"));
        QCOMPARE(a.g.gListino, QStringLiteral("0006"));
        QCOMPARE(a.g.gConsegna, QStringLiteral("C1"));
        QCOMPARE(a.g.gCodPagamento, QStringLiteral("RB60"));
        QCOMPARE(t->txtStaDescrizione->text(), QStringLiteral("Primavera Estate 2027"));
        // Toolbar of a new order: all six shown, only Ordine and Esci enabled.
        for (FlatButton* b : {a.ordine->cmdNote, a.ordine->cmdTestata, a.ordine->cmdModificaOrdine, a.ordine->cmdStampa})
            QVERIFY(b->isVisible() && !b->isEnabled());
        // Of the six, only "Ordine" and "Esci" may be used before the header is confirmed.
        QVERIFY(a.ordine->cmdOrdine->isEnabled() && a.ordine->cmdEsci->isEnabled());
        // In English the captions change too, not only the messages.
        if (lingua == QLatin1String("IN")) {
            QCOMPARE(a.ordine->cmdOrdine->text(), QStringLiteral("Order"));
            QCOMPARE(a.menu->findChild<QLabel*>(QStringLiteral("lblDataOrdine"))->text(), QStringLiteral("Order Date"));
        }
        schermata(a.menu, QStringLiteral("order-header-%1.png").arg(suffisso));
        // A filled header walks the focus from the delivery box straight to "Ordine".
        t->txtDescConsegna->setFocus();
        // Focus on the delivery box passes at once to "Ordine" when the header is complete.
        QTRY_COMPARE(fuoco(), static_cast<QWidget*>(a.ordine->cmdOrdine));

        // Enter on "Ordine" confirms the header and goes to the grid, which unlocks "Note" and
        // "Testata".
        tasto(Qt::Key_Return);
        QTRY_COMPARE(fuoco(), static_cast<QWidget*>(a.griglia()));
        QVERIFY(a.g.gTestataConfermata);
        QVERIFY(a.ordine->cmdNote->isEnabled() && a.ordine->cmdTestata->isEnabled());
        // The rows panel repeats the customer's name.
        QCOMPARE(a.corpo()->Text1->text(), QStringLiteral("Rossi Abbigliamento"));

        // Twelve rows of two size types, typed without the mouse.
        for (int i = 0; i < 12; ++i) {
            // Rows with i = 2, 5, 8 and 11 are the shirt: four shirt rows and eight jacket rows. A
            // jacket row puts 1 in size 1, 3 in size 3 and i in size 8, so its total is 4 + i. Row
            // 0 has 0 in size 8, total 4, and row 1 has 1, total 5.
            if (i % 3 == 2)
                riga(QStringLiteral("ca200"), QStringLiteral("10"), {QString::number(i + 1), QStringLiteral("2")});
            else
                riga(QStringLiteral("ab120"), QString::number(1 + i % 2),
                     {QStringLiteral("1"), QString(), QStringLiteral("3"), QString(), QString(), QString(), QString(),
                      QString::number(i)});
        }
        // Polled, because the last row reaches the working copy only after its Enter has been
        // handled.
        QTRY_COMPARE(a.ordini(QStringLiteral("SELECT count(*) FROM Temp_ordnetc")).toInt(), 12);
        QCOMPARE(cellaDb(a, 0, QStringLiteral("NETC_ARTICOLO")), QStringLiteral("AB120"));
        // The colour typed as "1" is stored padded to six digits.
        QCOMPARE(cellaDb(a, 0, QStringLiteral("NETC_COLORE")), QStringLiteral("000001"));
        QCOMPARE(cellaDb(a, 1, QStringLiteral("NETC_COLORE")), QStringLiteral("000002"));
        QCOMPARE(cellaDb(a, 0, QStringLiteral("DESC_ART")), QStringLiteral("Giacca lana"));
        QCOMPARE(cellaDb(a, 0, QStringLiteral("DESC_Col")), QStringLiteral("Nero"));
        // A skipped size stays empty in the working copy, not "0".
        QCOMPARE(cellaDb(a, 0, QStringLiteral("NETC_QTATAGLIE2")), QString());
        QCOMPARE(cellaDb(a, 0, QStringLiteral("TOTALEQTA")), QStringLiteral("4"));
        QCOMPARE(cellaDb(a, 1, QStringLiteral("TOTALEQTA")), QStringLiteral("5"));
        QCOMPARE(cellaDb(a, 1, QStringLiteral("NETC_QTATAGLIE8")), QStringLiteral("1"));
        // The unit price comes from price list 0006.
        QCOMPARE(cellaDb(a, 0, QStringLiteral("Prezzo_Uni")).toDouble(), 120.5);
        // The shirt has sizes M and L only: its quantities land in sizes 3 and 4.
        QCOMPARE(cellaDb(a, 2, QStringLiteral("NETC_ARTICOLO")), QStringLiteral("CA200"));
        // The shirt's 3 and 2 fill NETC_QTATAGLIE3 and NETC_QTATAGLIE4, for a total of 5.
        QCOMPARE(cellaDb(a, 2, QStringLiteral("NETC_QTATAGLIE3")), QStringLiteral("3"));
        QCOMPARE(cellaDb(a, 2, QStringLiteral("NETC_QTATAGLIE4")), QStringLiteral("2"));
        QCOMPARE(cellaDb(a, 2, QStringLiteral("TOTALEQTA")), QStringLiteral("5"));
        QCOMPARE(cellaDb(a, 2, QStringLiteral("Prezzo_Uni")).toDouble(), 45.0);
        // After the last size the cursor waits on the next row's article.
        QCOMPARE(a.griglia()->rigaCorrente(), 12);
        QCOMPARE(a.griglia()->colonnaCorrente(), 0);
        QVERIFY(MessageBox::history().isEmpty());

        // Back on the first row the strips show the jacket's sizes.
        a.griglia()->vaiA(0, 1);
        a.griglia()->vaiA(0, 2);
        // Eight jacket sizes occupy strip columns 2 to 9, from 44 to 58.
        QCOMPARE(a.corpo()->nomeTaglia(2), QStringLiteral("44"));
        QCOMPARE(a.corpo()->nomeTaglia(9), QStringLiteral("58"));
        QCOMPARE(a.corpo()->txtDescArticolo->text(), QStringLiteral("Giacca lana"));
        schermata(a.menu, QStringLiteral("order-rows-%1.png").arg(suffisso));

        // The summary: every row with its amount, totals under their columns.
        a.ordine->cmdNote->setFocus();
        // Enter on "Note" opens the summary.
        tasto(Qt::Key_Return);
        RiepilogoOrdine* r = a.ordine->riepilogo();
        QTRY_VERIFY(r->isVisible());
        // One heading line plus the twelve rows.
        QCOMPARE(r->flxRiepilogo->rows(), 13);
        QCOMPARE(r->flxRiepilogo->textMatrix(0, 4), lingua == QLatin1String("IN") ? QStringLiteral("Qta") : QStringLiteral("Quantità"));
        QCOMPARE(r->flxRiepilogo->textMatrix(1, 0), QStringLiteral("AB120"));
        QCOMPARE(r->flxRiepilogo->textMatrix(1, 4), QStringLiteral("4"));
        const QString importo = lingua == QLatin1String("IN") ? QStringLiteral("482.00") : QStringLiteral("482,00");
        // The first row's 4 pieces at 120.50 give 482.00, written with the locale's separators.
        QCOMPARE(r->flxRiepilogo->textMatrix(1, 6), importo);
        // 8 jackets rows: 4+5+7+8+10+11+13+14 = 72 pieces at 120.50; 4 shirt rows: 5+8+11+14 = 38 at 45.
        QCOMPARE(r->txtTotQta->text(), QStringLiteral("110"));
        QCOMPARE(r->txtTotPrezzo->text(), lingua == QLatin1String("IN") ? QStringLiteral("10,386.00") : QStringLiteral("10.386,00"));
        // "Esci" is hidden while the summary is open, and "Registra" is available.
        QVERIFY(!a.ordine->cmdEsci->isVisible());
        QVERIFY(r->cmdRegistra->isEnabled());
        schermata(a.menu, QStringLiteral("order-summary-%1.png").arg(suffisso));
    }

    void articoloSbagliatoEMaiuscole()
    {
        Ambiente a;
        allaGriglia(a);
        // Typed in lower case, the code appears upper-cased in the message.
        digita(QStringLiteral("zz999"));
        tasto(Qt::Key_Tab);
        QCOMPARE(messaggi(), QStringList{QStringLiteral("Articolo  ZZ999 non corretto! Ricercare articolo e colore da F10")});
        // The wrong code is removed from the cell and the cursor stays in the article column.
        QCOMPARE(a.corpo()->modello()->testo(0, 0), QString());
        QCOMPARE(a.griglia()->colonnaCorrente(), 0);
        // The window stays usable: the right article goes in upper case with its description.
        MessageBox::clearHistory();
        digita(QStringLiteral("ab120"));
        tasto(Qt::Key_Tab);
        QVERIFY(MessageBox::history().isEmpty());
        // Accepted codes are stored in upper case, and the description box fills in.
        QCOMPARE(a.corpo()->modello()->testo(0, 0), QStringLiteral("AB120"));
        QCOMPARE(a.corpo()->txtDescArticolo->text(), QStringLiteral("Giacca lana"));
        // A valid article moves the cursor on to the colour.
        QCOMPARE(a.griglia()->colonnaCorrente(), 1);
    }

    void anagraficaIlleggibile_data()
    {
        // An empty file and a plain text file both stand where the article database should be.
        QTest::addColumn<QByteArray>("contenuto");
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("not a database") << QByteArray("this is no database at all, just some text");
    }
    void anagraficaIlleggibile()
    {
        QFETCH(QByteArray, contenuto);
        Ambiente a;
        allaGriglia(a);
        {
            // The file is overwritten only after the header lookups have run, so only the row
            // lookups meet it.
            QFile f(a.g.fileAnagrafica());
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // QFile closes when the block ends, so the bytes are on disk before the article is
            // typed.
            f.write(contenuto);
        }
        digita(QStringLiteral("ab120"));
        tasto(Qt::Key_Tab);
        // One fixed connection message, whatever the kind of unreadable file.
        QCOMPARE(messaggi(), QStringList{QStringLiteral("Errore connessione database nel recupero informazioni articolo !")});
        // What was typed stays, and the grid goes on taking keys.
        QCOMPARE(a.corpo()->modello()->testo(0, 0), QStringLiteral("AB120"));
        // The colour is still padded, and Enter still writes the row, so a broken article file
        // does not block typing.
        digita(QStringLiteral("1"));
        tasto(Qt::Key_Return);
        QCOMPARE(a.corpo()->modello()->testo(0, 1), QStringLiteral("000001"));
        QCOMPARE(a.corpo()->modello()->testo(0, 0), QStringLiteral("AB120"));
        // The row reaches the working copy with the unchecked article.
        QCOMPARE(a.ordini(QStringLiteral("SELECT count(*) FROM Temp_ordnetc WHERE NETC_ARTICOLO='AB120'")).toInt(), 1);
    }

    void cambioRigaNonControlla()
    {
        Ambiente a;
        allaGriglia(a);
        riga(QStringLiteral("ab120"), QStringLiteral("1"), {QStringLiteral("1")});
        // Down moves to the new-row line, where the wrong code is typed.
        tasto(Qt::Key_Down);
        // Leaving the article cell for another row checks nothing (the validation before saving does).
        digita(QStringLiteral("zz999"));
        // Leaving by Up checks nothing and shows no message.
        tasto(Qt::Key_Up);
        QVERIFY(MessageBox::history().isEmpty());
        // Without the check the code is not upper-cased either: it stays as typed.
        QCOMPARE(a.corpo()->modello()->testo(1, 0), QStringLiteral("zz999"));
        // The unchecked row is still written to the working copy.
        QCOMPARE(a.ordini(QStringLiteral("SELECT count(*) FROM Temp_ordnetc WHERE NETC_ARTICOLO='zz999'")).toInt(), 1);
    }

    void eliminaRiga()
    {
        Ambiente a;
        allaGriglia(a);
        riga(QStringLiteral("ab120"), QStringLiteral("1"), {QStringLiteral("1")});
        tasto(Qt::Key_Down);
        riga(QStringLiteral("ab120"), QStringLiteral("2"), {QStringLiteral("2")});
        ModelloRighe* m = a.corpo()->modello();
        // Two rows plus the new-row line.
        QCOMPARE(m->rowCount(), 3);
        // A trigger that aborts every delete on the working copy.
        a.scriviOrdini(QStringLiteral("CREATE TRIGGER fermo BEFORE DELETE ON Temp_ordnetc BEGIN SELECT RAISE(ABORT, 'locked'); END"));
        // The failure reaches the caller as DbError, and the grid keeps all three lines.
        QVERIFY_THROWS_EXCEPTION(DbError, m->eliminaRiga(0));
        QCOMPARE(m->rowCount(), 3);
        // Once the trigger is gone the same call removes the first row.
        a.scriviOrdini(QStringLiteral("DROP TRIGGER fermo"));
        m->eliminaRiga(0);
        QCOMPARE(m->rowCount(), 2);
        // The former second row, colour 000002, moves up to the top.
        QCOMPARE(m->testo(0, 1), QStringLiteral("000002"));
        QCOMPARE(a.ordini(QStringLiteral("SELECT count(*) FROM Temp_ordnetc")).toInt(), 1);
    }

    void coloreSbagliatoOFuoriStagione_data()
    {
        QTest::addColumn<QString>("colore");
        // "7" has no entry for the article. "3" exists, but for another season.
        QTest::newRow("unknown") << "7";
        QTest::newRow("other season") << "3";
    }
    void coloreSbagliatoOFuoriStagione()
    {
        QFETCH(QString, colore);
        Ambiente a;
        allaGriglia(a);
        digita(QStringLiteral("ab120"));
        tasto(Qt::Key_Tab);
        digita(colore);
        tasto(Qt::Key_Tab);
        // Back to the colour cell without a message; the code is kept padded for the agent to fix.
        QCOMPARE(a.griglia()->colonnaCorrente(), 1);
        QVERIFY(MessageBox::history().isEmpty());
        // The code is kept padded to six digits, and no description is shown.
        QCOMPARE(a.corpo()->modello()->testo(0, 1), QStringLiteral("00000") + colore);
        QCOMPARE(a.corpo()->txtDescColore->text(), QString());
        // Delete clears the cell so the right code can be typed in.
        tasto(Qt::Key_Delete);
        digita(QStringLiteral("1"));
        tasto(Qt::Key_Tab);
        QCOMPARE(a.griglia()->colonnaCorrente(), 2);
        // A valid colour moves the cursor on to the first size column and shows its description.
        QCOMPARE(a.corpo()->txtDescColore->text(), QStringLiteral("Nero"));
    }

    void quantitaFiltrate()
    {
        Ambiente a;
        allaGriglia(a);
        // An empty quantity list leaves the cursor on the first size column.
        riga(QStringLiteral("ab120"), QStringLiteral("1"), {});
        QCOMPARE(a.griglia()->colonnaCorrente(), 2);
        // Letters are dropped: "1a2b3" keeps only its three digits.
        digita(QStringLiteral("1a2b3"));
        digita(QStringLiteral("4"));            // a fourth digit is refused
        tasto(Qt::Key_Backspace);               // and at three characters even Backspace
        tasto(Qt::Key_Tab);
        // The cell keeps "123". Neither the fourth digit nor Backspace changed it.
        QCOMPARE(a.corpo()->modello()->testo(0, 2), QStringLiteral("123"));
        // A letter alone leaves the next size empty.
        digita(QStringLiteral("x"));
        tasto(Qt::Key_Tab);
        QCOMPARE(a.corpo()->modello()->testo(0, 3), QString());
        // Letters are free in the article and colour cells.
        QVERIFY(GrigliaRighe::tastoQuantitaAmmesso(QStringLiteral("12"), QLatin1Char('0'), false));
        QVERIFY(!GrigliaRighe::tastoQuantitaAmmesso(QStringLiteral("120"), QChar(), true));
        QVERIFY(!GrigliaRighe::tastoQuantitaAmmesso(QString(), QLatin1Char('-'), false));
    }

    void taglieEPrezzi()
    {
        Ambiente a;
        allaGriglia(a);
        // Eight sizes of one type: names in strip columns 2 to 9, grey beyond, first size column 2.
        riga(QStringLiteral("ab120"), QStringLiteral("1"), {});
        // The first size of the jacket is grid column 2.
        QCOMPARE(a.g.gPrimaTaglia, 2);
        QCOMPARE(a.corpo()->nomeTaglia(2), QStringLiteral("44"));
        // Columns the size type covers stay white, and the first column beyond it takes the grey.
        QCOMPARE(a.corpo()->flxGrid->cellBackColor(0, 9), QColor(Qt::white));
        QCOMPARE(a.corpo()->nomeTaglia(10), QString());
        QCOMPARE(a.corpo()->flxGrid->cellBackColor(0, 10), QColor(175, 175, 128));
        // The lower strip names the sizes too: column 5 is the fourth size, 50.
        QCOMPARE(a.corpo()->flxGridSotto->textMatrix(0, 5), QStringLiteral("50"));
        // Enter in the last size moves to the next row.
        for (int i = 0; i < 7; ++i)
            tasto(Qt::Key_Tab);
        // Seven Tabs from column 2 reach column 9, the last size.
        QCOMPARE(a.griglia()->colonnaCorrente(), 9);
        digita(QStringLiteral("2"));
        // Enter on the last size moves to the next row's article.
        tasto(Qt::Key_Return);
        QCOMPARE(a.griglia()->rigaCorrente(), 1);
        QCOMPARE(a.griglia()->colonnaCorrente(), 0);
        // The quantity box shows the total of the row just written, 2.
        QCOMPARE(a.corpo()->txtQta->text(), QStringLiteral("2"));

        // Sizes 3 and 4 only: the cursor lands on the first of them.
        riga(QStringLiteral("ca200"), QStringLiteral("10"), {});
        // The shirt's first size is column 4. Size n sits in grid column n + 1, so sizes 3 and 4
        // sit in columns 4 and 5.
        QCOMPARE(a.g.gPrimaTaglia, 4);
        QCOMPARE(a.griglia()->colonnaCorrente(), 4);
        // Columns of sizes the shirt lacks show no name.
        QCOMPARE(a.corpo()->nomeTaglia(3), QString());
        QCOMPARE(a.corpo()->nomeTaglia(4), QStringLiteral("M"));
        QCOMPARE(a.corpo()->nomeTaglia(5), QStringLiteral("L"));
        QCOMPARE(a.corpo()->nomeTaglia(6), QString());

        // No price in the list: the row is taken at 0.
        tasto(Qt::Key_Down);
        // An article with no price in the list.
        riga(QStringLiteral("xs10"), QStringLiteral("1"), {QStringLiteral("5")});
        // Enter in the first size column stays on the row.
        QCOMPARE(a.griglia()->colonnaCorrente(), 3);
        // Down leaves the row and writes it to the working copy.
        tasto(Qt::Key_Down);
        // The missing price is stored as 0, with the quantity kept and no message.
        QCOMPARE(a.ordini(QStringLiteral("SELECT Prezzo_Uni FROM Temp_ordnetc WHERE NETC_ARTICOLO='XS10'")).toDouble(), 0.0);
        QCOMPARE(a.ordini(QStringLiteral("SELECT TOTALEQTA FROM Temp_ordnetc WHERE NETC_ARTICOLO='XS10'")).toString(), QStringLiteral("5"));
        QVERIFY(MessageBox::history().isEmpty());

        // An article without sizes is refused with the message, its cell emptied.
        digita(QStringLiteral("nt01"));
        tasto(Qt::Key_Tab);
        digita(QStringLiteral("1"));
        tasto(Qt::Key_Tab);
        // Exactly one message, shown once the colour is entered.
        QCOMPARE(messaggi().size(), 1);
        QVERIFY(messaggi().first().startsWith(QStringLiteral("Nessuna taglia")));
        const int r = a.griglia()->rigaCorrente();
        // The refused article's cell is emptied on whatever row the cursor stands.
        QCOMPARE(a.corpo()->modello()->testo(r, 0), QString());
    }

    // A colour chosen with F10 completes the row: its sizes head the columns at once and the
    // cursor waits on the first real size.
    void coloreDaF10MostraLeTaglie_data()
    {
        QTest::addColumn<QString>("articolo");
        QTest::addColumn<QString>("colore");
        QTest::addColumn<int>("prima");
        QTest::addColumn<QString>("nome");
        // prima is the grid column of the first real size, and nome is that size's name.
        QTest::newRow("eight sizes") << "ab120" << "000001" << 2 << "44";
        QTest::newRow("sizes 3 and 4 only") << "ca200" << "000010" << 4 << "M";
    }
    void coloreDaF10MostraLeTaglie()
    {
        QFETCH(QString, articolo);
        QFETCH(QString, colore);
        QFETCH(int, prima);
        QFETCH(QString, nome);
        Ambiente a;
        // The colour lookup answers with this code and a description.
        a.scelte[QStringLiteral("colori")] = {colore, QStringLiteral("Colore scelto")};
        allaGriglia(a);
        digita(articolo);
        tasto(Qt::Key_Tab);
        QCOMPARE(a.griglia()->colonnaCorrente(), 1);
        // Before a colour is chosen, the size column carries no name.
        QCOMPARE(a.corpo()->nomeTaglia(prima), QString());
        // F10 in the colour column fills the colour from the lookup.
        tasto(Qt::Key_F10);
        QCOMPARE(a.corpo()->modello()->testo(0, 1), colore);
        // Both strips name the size at once, without a Tab.
        QCOMPARE(a.corpo()->nomeTaglia(prima), nome);
        QCOMPARE(a.corpo()->flxGridSotto->textMatrix(0, prima), nome);
        // The cursor jumps straight to the first real size.
        QCOMPARE(a.griglia()->colonnaCorrente(), prima);
        QVERIFY(MessageBox::history().isEmpty());
    }

    // Enter on an article's only size (or its last) goes to the next row, never to a size column
    // the article does not have.
    void invioSuTagliaUnica_data()
    {
        QTest::addColumn<QString>("articolo");
        QTest::addColumn<QStringList>("quantita");
        // "120" is the longest quantity a cell takes.
        QTest::newRow("one size") << "un01" << QStringList{"5"};
        QTest::newRow("one size, three digits") << "un01" << QStringList{"120"};
        QTest::newRow("sizes 3 and 4, last") << "ca200" << QStringList{"1", "2"};
    }
    void invioSuTagliaUnica()
    {
        QFETCH(QString, articolo);
        QFETCH(QStringList, quantita);
        Ambiente a;
        // A belt with the single size TU, priced in list 0006 for season PE27 and given colour
        // 000001. These list, season and company codes are the ones the header lookups set.
        Database(a.g.fileAnagrafica()).executeScript(QStringLiteral(
            "INSERT INTO Taglie (DITTA, TIPOTAG, DESCRIZIONE, TAGLIA1) VALUES ('01', 'TU', 'Unica', 'TU');"
            "INSERT INTO articoli (articolo, descrizione, famiglia, ditta, stagione, TipoTaglia)"
            " VALUES ('UN01', 'Cintura', 'Accessori', '01', 'PE27', 'TU');"
            "INSERT INTO Listini (Listino, Descrizione, stagione, ditta, articolo, PrezzoEuro)"
            " VALUES ('0006', 'Listino base', 'PE27', '01', 'UN01', 15);"
            "INSERT INTO Colori (colore, \"desc\", Articolo, Ditta) VALUES ('000001', 'Nero', 'UN01', '01');"
            "INSERT INTO VariantiTessuti (IdVariante, IdArticolo, IdDitta, IdStagione)"
            " VALUES ('000001', 'UN01', '01', 'PE27');"));
        allaGriglia(a);
        // The colour typed for the row: 1 for the belt, 10 for the shirt.
        const QString colore = articolo == QLatin1String("un01") ? QStringLiteral("1") : QStringLiteral("10");
        riga(articolo, colore, quantita);
        // On failure, the messages shown are printed.
        QVERIFY2(MessageBox::history().isEmpty(), qPrintable(messaggi().join('\n')));
        // Enter on the only or last size reaches the next row's article column.
        QCOMPARE(a.griglia()->rigaCorrente(), 1);
        QCOMPARE(a.griglia()->colonnaCorrente(), 0);
        // The stored total is the sum of the typed quantities: 5, 120 or 1 + 2 = 3.
        qlonglong totale = 0;
        for (const QString& q : quantita)
            totale += q.toLongLong();
        QCOMPARE(cellaDb(a, 0, QStringLiteral("TOTALEQTA")), QString::number(totale));
    }

    void colonnaPrezzoProtetta()
    {
        Ambiente a;
        allaGriglia(a);
        riga(QStringLiteral("ab120"), QStringLiteral("1"), {QStringLiteral("1")});
        // Column 25 is the unit price.
        a.griglia()->vaiA(0, 25);
        // Typing and Delete are each refused with a message, two in all. The first asks for the
        // whole row to be selected and deleted with CANC.
        digita(QStringLiteral("9"));
        tasto(Qt::Key_Delete);
        QCOMPARE(messaggi().size(), 2);
        QCOMPARE(messaggi().first(), QStringLiteral("Non è possibile azzerare o Cancellare il prezzo! Selezionare l'intera riga e premere CANC."));
        // The price stays 120.5 in both the working copy and the grid.
        QCOMPARE(a.ordini(QStringLiteral("SELECT Prezzo_Uni FROM Temp_ordnetc")).toDouble(), 120.5);
        QCOMPARE(a.corpo()->modello()->testo(0, 25).toDouble(), 120.5);
    }

    void ricercheConF10ETastoDestro()
    {
        Ambiente a;
        allaGriglia(a);
        // F10 on the article: the choice is written with its description, price and sizes.
        Ricerca::pulisciStoria();
        // F10 in an empty article cell records one lookup of kind "articolo".
        tasto(Qt::Key_F10);
        QCOMPARE(Ricerca::storia().size(), 1);
        QCOMPARE(Ricerca::storia().first().kind, QStringLiteral("articolo"));
        QCOMPARE(Ricerca::storia().first().titoloIt, QStringLiteral("  Articoli"));
        // The chosen article brings its price, description and sizes at once.
        QCOMPARE(a.corpo()->modello()->testo(0, 0), QStringLiteral("CA200"));
        QCOMPARE(a.corpo()->modello()->testo(0, 25).toDouble(), 45.0);
        QCOMPARE(a.corpo()->txtDescArticolo->text(), QStringLiteral("Camicia popeline"));
        QCOMPARE(a.corpo()->nomeTaglia(4), QStringLiteral("M"));
        // The cursor moves on to the colour.
        QCOMPARE(a.griglia()->colonnaCorrente(), 1);
        // F10 on the colour lists the colours of the row's article.
        tasto(Qt::Key_F10);
        // The colour lookup is recorded with the row's article, so it lists only that article's
        // colours.
        QCOMPARE(Ricerca::storia().size(), 2);
        QCOMPARE(Ricerca::storia().last().kind, QStringLiteral("colori"));
        QCOMPARE(Ricerca::storia().last().articolo, QStringLiteral("CA200"));
        QCOMPARE(a.corpo()->modello()->testo(0, 1), QStringLiteral("000010"));
        QCOMPARE(a.corpo()->txtDescColore->text(), QStringLiteral("Bianco"));

        // Right button: article column opens, colour column of a row without article does not.
        tasto(Qt::Key_Down);
        // Down moves to the new-row line, which has no article yet.
        QCOMPARE(a.griglia()->rigaCorrente(), 1);
        // Clicks are aimed at the middle of the second row.
        const int h = a.griglia()->rowHeight(0);
        // A point just inside the colour column.
        const int xColore = a.griglia()->columnViewportPosition(1) + 5;
        Ricerca::pulisciStoria();
        // A right click on the colour of a row without an article starts no lookup.
        QTest::mouseClick(a.griglia()->viewport(), Qt::RightButton, {}, QPoint(xColore, h + h / 2));
        QVERIFY(Ricerca::storia().isEmpty());
        // x = 5 falls in the article column, and a right click there starts the article lookup.
        QTest::mouseClick(a.griglia()->viewport(), Qt::RightButton, {}, QPoint(5, h + h / 2));
        QCOMPARE(Ricerca::storia().size(), 1);
        QCOMPARE(Ricerca::storia().first().kind, QStringLiteral("articolo"));
        // The click filled row 1, not the row that had the focus before.
        QCOMPARE(a.corpo()->modello()->testo(1, 0), QStringLiteral("CA200"));
        // The lookup records its row and column in the settings.
        QCOMPARE(a.g.gColonnaZoom, 1);
        QCOMPARE(a.g.gRigaZoom, 1);
    }

    void ricercaVeraEscLasciaTutto()
    {
        Ambiente a;
        allaGriglia(a);
        riga(QStringLiteral("ab120"), QStringLiteral("1"), {QStringLiteral("1")});
        a.griglia()->vaiA(0, 0);
        // Empties the prepared answers, so F10 opens the real lookup dialog.
        Ricerca::setRisponditore({});
        // The real lookup dialog: Esc leaves the row as it was.
        QTimer::singleShot(0, [] {
            frmZoom* d = nullptr;
            // The timer runs inside the modal dialog's own event loop. It polls for up to five
            // seconds until that dialog is the active modal widget.
            QTRY_VERIFY_WITH_TIMEOUT((d = qobject_cast<frmZoom*>(QApplication::activeModalWidget())) != nullptr, 5000);
            // Esc closes the dialog without a choice.
            QTest::keyClick(d, Qt::Key_Escape);
        });
        // F10 returns only after the dialog closes, so the timer has to be armed before it.
        tasto(Qt::Key_F10);
        // Activates the main window again, so the grid can get the focus back.
        QApplication::setActiveWindow(a.menu);
        QTRY_COMPARE(fuoco(), static_cast<QWidget*>(a.griglia()));
        // The row keeps its article and price.
        QCOMPARE(a.corpo()->modello()->testo(0, 0), QStringLiteral("AB120"));
        QCOMPARE(a.corpo()->modello()->testo(0, 25).toDouble(), 120.5);
        // Enter confirms the highlighted article, which then fills the row.
        QTimer::singleShot(0, [] {
            frmZoom* d = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((d = qobject_cast<frmZoom*>(QApplication::activeModalWidget())) != nullptr, 5000);
            // Enter goes to whatever has the focus: wait until the dialog's grid has it.
            QVERIFY(QTest::qWaitForWindowActive(d));
            auto* grid = d->findChild<QWidget*>(QStringLiteral("flxGridZoom"));
            QVERIFY(grid);
            QTRY_VERIFY(grid->hasFocus());
            // Enter goes to the focused widget, which the previous check made the dialog's grid.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        tasto(Qt::Key_F10);
        // By now the dialog is closed.
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        const QString scelto = a.corpo()->modello()->testo(0, 0);
        // The cell holds the value the lookup left in gValoreZoom.
        QCOMPARE(scelto, a.g.gValoreZoom);
        QVERIFY(!a.corpo()->txtDescArticolo->text().isEmpty());
    }

    void controlliTestata()
    {
        Ambiente a;
        testataDaTastiera(a);
        TestataOrdine* t = a.testata();
        // A short date is accepted and written in full.
        t->txtDataOrdine->setText(QStringLiteral("1/2/2004"));
        // "000" is not a usable order number.
        t->txtNordine->setText(QStringLiteral("000"));
        // Leaving the header pads the date to dd/MM/yyyy before it refuses the number.
        a.ordine->passaAlleRighe();
        QCOMPARE(t->txtDataOrdine->text(), QStringLiteral("01/02/2004"));
        QCOMPARE(messaggi(), QStringList{QStringLiteral("Inserire  Numero ordine correttamente")});
        // The grid stays hidden even though gTestataConfermata is set.
        QVERIFY(a.g.gTestataConfermata);
        QVERIFY(!a.griglia()->isVisible());
        // Letters never reach the number or the date.
        t->txtNordine->clear();
        t->txtNordine->setFocus();
        // Letters and '-' are dropped: "0a0-7" becomes "007".
        digita(QStringLiteral("0a0-7"));
        QCOMPARE(t->txtNordine->text(), QStringLiteral("007"));
        t->txtDataOrdine->clear();
        t->txtDataOrdine->setFocus();
        // Letters and '.' are dropped and '/' is kept, so "3x/4.2005" becomes "3/42005".
        digita(QStringLiteral("3x/4.2005"));
        QCOMPARE(t->txtDataOrdine->text(), QStringLiteral("3/42005"));
        // Enter in the date moves to the number box.
        tasto(Qt::Key_Return); // Enter moves on to the number
        QCOMPARE(fuoco(), static_cast<QWidget*>(t->txtNordine));
        // An impossible date, and one before the first day the order tables can hold.
        for (const QString& data : {QStringLiteral("31/02/2004"), QStringLiteral("1/1/1700"), QStringLiteral("31/12/1799")}) {
            // The history is emptied for each date, so each one must produce exactly one date
            // message.
            t->txtDataOrdine->setText(data);
            MessageBox::clearHistory();
            a.ordine->passaAlleRighe();
            QCOMPARE(messaggi(), QStringList{QStringLiteral("Inserire  Data Inserimento ordine correttamente")});
            QVERIFY(!a.griglia()->isVisible());
        }
        t->txtDataOrdine->setText(QStringLiteral("1/2/2004"));
        MessageBox::clearHistory();
        // With a good date the number "007" is accepted as typed and the grid opens.
        a.ordine->passaAlleRighe();
        QVERIFY(MessageBox::history().isEmpty());
        QVERIFY(a.griglia()->isVisible());
        QCOMPARE(t->txtNordine->text(), QStringLiteral("007"));
    }

    void controlliTestataMancanti()
    {
        Ambiente a;
        // Without a prepared price-list answer, that lookup returns no choice.
        a.scelte.remove(QStringLiteral("listino"));
        // The customer lookup answers with C002, a customer without details.
        a.scelte[QStringLiteral("clienti")] = {QStringLiteral("C002"), QStringLiteral("Negozio Senza Dati")};
        auto* nuovo = a.menu->findChild<FlatButton*>(QStringLiteral("flbNuovo"));
        nuovo->setFocus();
        tasto(Qt::Key_Return);
        // With nothing filled, the delivery date is the first thing asked for.
        a.ordine->passaAlleRighe();
        QCOMPARE(messaggi().last(), QStringLiteral("Inserire Data Consegna ordine"));
        // Once the date is set, the customer is asked for and the focus goes to its lookup button.
        a.testata()->cmdConsegna->click();
        a.ordine->passaAlleRighe();
        QCOMPARE(messaggi().last(), QStringLiteral("Inserire Cliente valido"));
        QCOMPARE(fuoco(), static_cast<QWidget*>(a.testata()->cmdClienti));
        // A customer without any details: the boxes stay empty, nothing fails.
        a.testata()->cmdClienti->click();
        // Only name and code come through, and the other boxes stay empty.
        QCOMPARE(a.testata()->txtCliente->text(), QStringLiteral("Negozio Senza Dati"));
        QCOMPARE(a.testata()->txtCli_indirizzo->text(), QString());
        QCOMPARE(a.testata()->txtCli_codiceCli->text(), QStringLiteral("C002"));
        // Once the customer is set, the price list is asked for.
        a.ordine->passaAlleRighe();
        QCOMPARE(messaggi().last(), QStringLiteral("Inserire Listino valido"));
        // Esc in the lookup (no choice) leaves the price list empty.
        a.testata()->cmdListino->click();
        // A lookup with no choice leaves the box empty and the grid closed.
        QCOMPARE(a.testata()->txtListino->text(), QString());
        QVERIFY(!a.griglia()->isVisible());
    }

    void numeroGiaUsato_data()
    {
        QTest::addColumn<QString>("lingua");
        QTest::addColumn<QString>("atteso");
        // The message names the padded number and the first free one after it.
        QTest::newRow("italiano") << "IT" << "Il numero ordine 000004 è già usato da un altro ordine. Il primo numero libero è 000006.";
        QTest::newRow("english") << "IN" << "Order number 000004 is already used by another order. The first free number is 000006.";
    }
    void numeroGiaUsato()
    {
        QFETCH(QString, lingua);
        QFETCH(QString, atteso);
        Ambiente a(lingua);
        // 000004 and 000005 are stored, so the header proposes 000006.
        a.ordineArchiviato(QStringLiteral("000004"), false, {});
        a.ordineArchiviato(QStringLiteral("000005"), false, {});
        testataDaTastiera(a);
        QCOMPARE(a.testata()->txtNordine->text(), QStringLiteral("000006"));
        // "4" is padded to 000004, found in use, and refused.
        a.testata()->txtNordine->setText(QStringLiteral("4"));
        a.ordine->passaAlleRighe();
        QCOMPARE(messaggi(), QStringList{atteso});
        QVERIFY(!a.griglia()->isVisible());
        // The proposed free number is accepted.
        a.testata()->txtNordine->setText(QStringLiteral("000006"));
        a.ordine->passaAlleRighe();
        QVERIFY(a.griglia()->isVisible());
    }

    void numeriEsauriti()
    {
        Ambiente a;
        // With 999999 stored, no higher number exists.
        a.ordineArchiviato(QStringLiteral("999999"), false, {});
        a.ordine->nuovoOrdine();
        QCOMPARE(messaggi(), QStringList{QStringLiteral("Non ci sono più numeri ordine liberi dopo 999999: inserire il numero a mano.")});
        // The box is left empty and editable, so the agent can type a number in.
        QCOMPARE(a.testata()->txtNordine->text(), QString());
        QVERIFY(!a.testata()->txtNordine->isReadOnly());
    }

    void secondoOrdineNonSvuota()
    {
        Ambiente a;
        allaGriglia(a);
        riga(QStringLiteral("ab120"), QStringLiteral("1"), {QStringLiteral("1")});
        // Back to the header through "Testata".
        a.ordine->cmdTestata->setFocus();
        tasto(Qt::Key_Return);
        QVERIFY(a.testata()->isVisible());
        QVERIFY(a.testata()->txtNordine->isReadOnly()); // locked once the rows were reached
        // The customer lookup is locked as well.
        QVERIFY(!a.testata()->cmdClienti->isEnabled());
        a.ordine->cmdOrdine->setFocus();
        // Back to the rows: the row typed earlier is still in the working copy, not cleared as a
        // new order would be.
        tasto(Qt::Key_Return);
        QVERIFY(a.griglia()->isVisible());
        QCOMPARE(a.ordini(QStringLiteral("SELECT count(*) FROM Temp_ordnetc")).toInt(), 1);
        // "F10 Dati" only explains where F10 works.
        QTest::mouseClick(a.corpo()->cmdf10, Qt::LeftButton, {}, a.corpo()->cmdf10->rect().center());
        // The button only shows the hint and opens no lookup.
        QCOMPARE(messaggi(), QStringList{QStringLiteral("Premere il tasto destro del muose o il tasto funzione F10 della tastiera sulla casella di inserimento")});
        // F1 from the toolbar puts the agent back into the grid.
        a.ordine->cmdNote->setFocus();
        // F1 with the focus on the toolbar puts the cursor on the grid's article column.
        tasto(Qt::Key_F1);
        QCOMPARE(fuoco(), static_cast<QWidget*>(a.griglia()));
        QCOMPARE(a.griglia()->colonnaCorrente(), 0);
    }

    void rigaLasciataNonSiPerde()
    {
        Ambiente a;
        allaGriglia(a);
        // Moving away with the arrow keys without Enter still writes the row.
        digita(QStringLiteral("ab120"));
        tasto(Qt::Key_Tab);
        digita(QStringLiteral("1"));
        tasto(Qt::Key_Tab);
        digita(QStringLiteral("4"));
        // Leaving the row with Down writes it. Grid column 2, size 1, lands in NETC_QTATAGLIE1.
        tasto(Qt::Key_Down);
        QCOMPARE(a.ordini(QStringLiteral("SELECT NETC_QTATAGLIE1 FROM Temp_ordnetc WHERE NETC_ARTICOLO='AB120'")).toString(),
                 QStringLiteral("4"));
        // A row that cannot be written stays on screen and the agent is told before the summary.
        a.griglia()->vaiA(0, 3);
        digita(QStringLiteral("2"));
        // The new quantity goes in column 3, size 2, before the update trigger exists.
        tasto(Qt::Key_Tab);
        // A trigger that aborts every update on the working copy.
        a.scriviOrdini(QStringLiteral("CREATE TRIGGER blocco BEFORE UPDATE ON Temp_ordnetc BEGIN SELECT RAISE(ABORT, 'locked'); END"));
        // Leaving the row now fails to write it.
        tasto(Qt::Key_Down);
        // The grid still shows the unwritten quantity.
        QCOMPARE(a.corpo()->modello()->testo(0, 3), QStringLiteral("2"));
        // The summary is refused while a row is unwritten, with one message that counts rows from
        // 1.
        a.ordine->passaAlRiepilogo();
        QVERIFY(!a.ordine->riepilogo()->isVisible());
        QCOMPARE(messaggi().size(), 1);
        QVERIFY(messaggi().first().startsWith(QStringLiteral("La riga 1 non è stata registrata")));
        a.scriviOrdini(QStringLiteral("DROP TRIGGER blocco"));
        // Without the trigger the summary writes the row and opens.
        a.ordine->passaAlRiepilogo();
        QVERIFY(a.ordine->riepilogo()->isVisible());
        QCOMPARE(a.ordini(QStringLiteral("SELECT NETC_QTATAGLIE2 FROM Temp_ordnetc")).toString(), QStringLiteral("2"));
    }

    void ordineArchiviatoSolaLetturaPoiModifica()
    {
        Ambiente a;
        // Each row's quantities are a comma list by size. ",,4,4" fills sizes 3 and 4. "9,,1" puts
        // 9 in size 1, which the shirt lacks, and 1 in size 3.
        a.ordineArchiviato(QStringLiteral("000050"), false,
                           {{QStringLiteral("AB120"), QStringLiteral("000001"), QStringLiteral("Giacca lana"), QStringLiteral("Nero"), QStringLiteral("1,2,3"), QStringLiteral("120.5")},
                            {QStringLiteral("CA200"), QStringLiteral("000010"), QStringLiteral("Camicia popeline"), QStringLiteral("Bianco"), QStringLiteral(",,4,4"), QStringLiteral("45")},
                            {QStringLiteral("CA200"), QStringLiteral("000010"), QStringLiteral("Camicia popeline"), QStringLiteral("Bianco"), QStringLiteral("9,,1"), QStringLiteral("45")}});
        // The note is stored with a trailing CRLF, which the summary does not show.
        a.scriviOrdini(QStringLiteral("INSERT INTO ORDNETN (NETT_RIFORDINE, NETN_PROGRESSIVO, NETN_NOTE) VALUES ('000050', '001', ?)"),
                       {QStringLiteral("Consegna al mattino\r\n")});
        // A leftover row in the working copy. Viewing leaves it, and "Modifica" replaces it.
        a.scriviOrdini(QStringLiteral("INSERT INTO Temp_ordnetc (NETC_ARTICOLO) VALUES ('LEFTOVER')"));
        QSignalSpy stampa(a.ordine, &OrdineInCorso::stampaOrdine);
        // "50" finds order 000050.
        QVERIFY(a.ordine->mostraOrdineArchiviato(QStringLiteral("50")));
        TestataOrdine* t = a.testata();
        QVERIFY(t->isVisible());
        QCOMPARE(t->txtNordine->text(), QStringLiteral("000050"));
        QCOMPARE(t->txtDataOrdine->text(), QStringLiteral("31/03/2027"));
        QCOMPARE(t->txtListino->text(), QStringLiteral("Listino base"));
        QCOMPARE(t->txtCli_Localita->text(), QStringLiteral("Milano"));
        QCOMPARE(a.ordine->riepilogo()->txtNote->toPlainText(), QStringLiteral("Consegna al mattino"));
        // Viewing locks the number and the customer lookup.
        QVERIFY(t->txtNordine->isReadOnly() && !t->cmdClienti->isEnabled());
        QVERIFY(a.g.gOrdineMostrato && !a.g.gModificaInCorso);
        QVERIFY(a.ordine->cmdStampa->isVisible() && a.ordine->cmdStampa->isEnabled());
        QVERIFY(a.ordine->cmdModificaOrdine->isEnabled());
        // "Note" stays disabled, and the focus waits on "Ordine".
        QVERIFY(!a.ordine->cmdNote->isEnabled());
        QCOMPARE(fuoco(), static_cast<QWidget*>(a.ordine->cmdOrdine));

        a.ordine->cmdStampa->setFocus();
        tasto(Qt::Key_Return);
        // The print signal carries the padded order number.
        QCOMPARE(stampa.size(), 1);
        QCOMPARE(stampa.first().first().toString(), QStringLiteral("000050"));
        // The print panel holds the order commands until it is left.
        QVERIFY(a.menu->pannello(QStringLiteral("frmStampa"))->isVisible());
        QVERIFY(!a.ordine->cmdOrdine->isEnabled());
        // Esc on the print panel leaves it and gives "Ordine" and "Stampa" back.
        QTest::keyClick(a.menu->stampa(), Qt::Key_Escape);
        QVERIFY(!a.menu->pannello(QStringLiteral("frmStampa"))->isVisible());
        QVERIFY(a.ordine->cmdOrdine->isEnabled() && a.ordine->cmdStampa->isEnabled());

        // View only: the stored rows, no new-row line, no typing, no lookups, no row commands.
        a.ordine->cmdOrdine->setFocus();
        // "Ordine" while viewing shows the stored rows in the grid.
        tasto(Qt::Key_Return);
        QTRY_VERIFY(a.griglia()->isVisible());
        // Three rows, with no new-row line.
        QCOMPARE(a.corpo()->modello()->rowCount(), 3);
        // Row 1, column 4 is the shirt's size 3, holding 4.
        QCOMPARE(a.corpo()->modello()->testo(1, 4), QStringLiteral("4"));
        // Viewing keeps even a quantity in a size the article lacks.
        a.griglia()->vaiA(2, 0);
        a.griglia()->vaiA(2, 2);
        // The stored 9 in the size the shirt lacks is kept while viewing.
        QCOMPARE(a.corpo()->modello()->testo(2, 2), QStringLiteral("9"));
        // The F2 and F10 buttons are hidden while viewing.
        QVERIFY(!a.corpo()->cmdf2->isVisible() && !a.corpo()->cmdf10->isVisible());
        a.griglia()->setFocus();
        a.griglia()->vaiA(0, 2);
        // Typing changes nothing: the cell keeps 1.
        digita(QStringLiteral("9"));
        QCOMPARE(a.corpo()->modello()->testo(0, 2), QStringLiteral("1"));
        Ricerca::pulisciStoria();
        a.griglia()->vaiA(0, 0);
        // Neither F10 nor a right click starts a lookup.
        tasto(Qt::Key_F10);
        QTest::mouseClick(a.griglia()->viewport(), Qt::RightButton, {}, QPoint(5, 5));
        QVERIFY(Ricerca::storia().isEmpty());
        // The working copy still holds only the leftover row.
        QCOMPARE(a.ordini(QStringLiteral("SELECT count(*) FROM Temp_ordnetc")).toInt(), 1); // untouched while viewing

        // "Modifica": the rows are copied into the working copy and become editable there.
        a.ordine->cmdModificaOrdine->setFocus();
        // "Modifica" copies the stored rows into the working copy and unlocks the header.
        tasto(Qt::Key_Return);
        QVERIFY(a.g.gModificaInCorso);
        QVERIFY(!a.ordine->cmdStampa->isEnabled());
        QVERIFY(!a.ordine->cmdModificaOrdine->isEnabled());
        QVERIFY(!t->txtNordine->isReadOnly());
        // The three stored rows replace the leftover.
        QCOMPARE(a.ordini(QStringLiteral("SELECT count(*) FROM Temp_ordnetc")).toInt(), 3);
        // Rows keep their stored progressive, here 0002 for the first shirt row.
        QCOMPARE(a.ordini(QStringLiteral("SELECT NETC_PROGRESSIVO FROM Temp_ordnetc WHERE NETC_ARTICOLO='CA200' AND NETC_QTATAGLIE3='4'")).toString(),
                 QStringLiteral("0002"));
        // While changing it, the sizes the article lacks are emptied when its row is shown.
        a.griglia()->setFocus();
        // Showing row 2 while editing empties size 1 and keeps size 3's 1.
        a.griglia()->vaiA(2, 0);
        a.griglia()->vaiA(2, 1);
        QCOMPARE(a.corpo()->modello()->testo(2, 2), QString());
        QCOMPARE(a.corpo()->modello()->testo(2, 4), QStringLiteral("1"));
        // The F2 button comes back while editing.
        QVERIFY(a.corpo()->cmdf2->isVisible());
        a.griglia()->setFocus();
        a.griglia()->vaiA(0, 2);
        a.griglia()->vaiA(0, 3);
        // 7 replaces the 2 in size 2, so the total is 1 + 7 + 3 = 11.
        digita(QStringLiteral("7"));
        tasto(Qt::Key_Return);
        QCOMPARE(a.ordini(QStringLiteral("SELECT TOTALEQTA FROM Temp_ordnetc WHERE NETC_ARTICOLO='AB120'")).toString(),
                 QStringLiteral("11"));
        // The stored rows are never edited in the grid.
        QCOMPARE(a.ordini(QStringLiteral("SELECT NETC_QTATAGLIE2 FROM ORDNETC WHERE NETC_ARTICOLO='AB120'")).toString(),
                 QStringLiteral("2"));
        // A row added meanwhile has no position yet: it shows after the stored ones, where the
        // save will put it.
        a.scriviOrdini(QStringLiteral("INSERT INTO Temp_ordnetc (NETC_ARTICOLO, NETC_COLORE) VALUES ('ZZ999', '000001')"));
        // Reloads the grid from the working copy in edit mode.
        QVERIFY(a.corpo()->lega(CorpoOrdine::Legame::Modifica));
        QCOMPARE(a.corpo()->modello()->testo(0, 0), QStringLiteral("AB120"));
        // The added row has no progressive, so it appears after the three stored rows.
        QCOMPARE(a.corpo()->modello()->testo(3, 0), QStringLiteral("ZZ999"));
    }

    // A stored order being changed never takes the number of another stored order, whatever way
    // the agent goes from the header ("Ordine", "Note", "Registra"), and never an empty date.
    void modificaNonSovrascriveUnAltroOrdine()
    {
        Ambiente a;
        // Two stored orders: the one that is changed and the one that must stay unchanged.
        a.ordineArchiviato(QStringLiteral("000050"), false,
                           {{QStringLiteral("AB120"), QStringLiteral("000001"), QStringLiteral("Giacca lana"), QStringLiteral("Nero"), QStringLiteral("1,2"), QStringLiteral("120.5")}});
        a.ordineArchiviato(QStringLiteral("000051"), false,
                           {{QStringLiteral("CA200"), QStringLiteral("000010"), QStringLiteral("Camicia popeline"), QStringLiteral("Bianco"), QStringLiteral(",,4"), QStringLiteral("45")}});
        // Every row of the three order tables for one number, in rowid order, with fields joined
        // by '|'. Opened read-only, so taking it changes nothing.
        auto ordine = [&a](const QString& numero) {
            QStringList out;
            Database db(a.g.fileOrdini(), Database::Mode::ReadOnly);
            for (const char* t : {"ORDNETT", "ORDNETC", "ORDNETN"}) {
                const Recordset rs = db.query(
                    QStringLiteral("SELECT * FROM %1 WHERE NETT_RIFORDINE = ?1 ORDER BY rowid").arg(QLatin1String(t)), {numero});
                for (const auto& r : rs.rows()) {
                    QStringList c;
                    for (const QVariant& v : r)
                        c << v.toString();
                    out << c.join(QLatin1Char('|'));
                }
            }
            return out;
        };
        // Snapshot of 000051 before the edit, compared after saving.
        const QStringList altro = ordine(QStringLiteral("000051"));
        // A left click at the button's centre, like a mouse user.
        auto clicca = [](QWidget* b) { QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center()); };
        TestataOrdine* t = a.testata();
        QVERIFY(a.ordine->mostraOrdineArchiviato(QStringLiteral("000050")));
        clicca(a.ordine->cmdOrdine);
        QVERIFY(a.griglia()->isVisible());
        clicca(a.ordine->cmdTestata);
        // After viewing the rows, the header is locked again until "Modifica".
        QVERIFY(t->txtNordine->isReadOnly());
        clicca(a.ordine->cmdModificaOrdine);
        QVERIFY(!t->txtNordine->isReadOnly());
        t->txtNordine->setFocus();
        t->txtNordine->selectAll();
        // Typing 51 over the selection takes the number of the other stored order.
        digita(QStringLiteral("51"));
        const QString inUso = QStringLiteral("Il numero ordine 000051 è già usato da un altro ordine. Il primo numero libero è 000052.");
        // Both "Ordine" and "Note" refuse it, keep the header shown and put the focus back on the
        // number.
        for (FlatButton* b : {a.ordine->cmdOrdine, a.ordine->cmdNote}) {
            MessageBox::clearHistory();
            clicca(b);
            QCOMPARE(messaggi(), QStringList{inUso});
            QVERIFY(t->isVisible());
            QVERIFY(!a.griglia()->isVisible() && !a.ordine->riepilogo()->isVisible());
            QCOMPARE(fuoco(), static_cast<QWidget*>(t->txtNordine));
        }
        // Testata keeps what is not yet checked open to correction.
        clicca(a.ordine->cmdTestata);
        QVERIFY(!t->txtNordine->isReadOnly());
        // Back to its own number.
        t->txtNordine->setText(QStringLiteral("000050"));
        // "1" and "5/3" are incomplete dates, refused on the way to the summary.
        for (const QString& data : {QStringLiteral("1"), QStringLiteral("5/3")}) {
            t->txtDataOrdine->setFocus();
            t->txtDataOrdine->selectAll();
            digita(data);
            MessageBox::clearHistory();
            clicca(a.ordine->cmdNote);
            QCOMPARE(messaggi(), QStringList{QStringLiteral("Inserire  Data Inserimento ordine correttamente")});
            QVERIFY(!a.ordine->riepilogo()->isVisible());
        }
        t->txtDataOrdine->setText(QStringLiteral("5/3/2027"));
        MessageBox::clearHistory();
        clicca(a.ordine->cmdOrdine);
        QVERIFY(a.griglia()->isVisible());
        clicca(a.ordine->cmdNote);
        QVERIFY(a.ordine->riepilogo()->isVisible());
        // "Registra" saves without a message.
        clicca(a.ordine->riepilogo()->cmdRegistra);
        QVERIFY2(messaggi().isEmpty(), qPrintable(messaggi().join('\n')));
        // The other order's rows are unchanged, field by field.
        QCOMPARE(ordine(QStringLiteral("000051")), altro);
        // The edited order replaces its own header; there is no new one.
        QCOMPARE(a.ordini(QStringLiteral("SELECT count(*) FROM ORDNETT")).toInt(), 2);
        QCOMPARE(a.ordini(QStringLiteral("SELECT NETT_DATARIFORDINE FROM ORDNETT WHERE NETT_RIFORDINE='000050'")).toString(),
                 DataANumero(QDate(2027, 3, 5)));
        QCOMPARE(a.ordini(QStringLiteral("SELECT count(*) FROM ORDNETC WHERE NETT_RIFORDINE='000050'")).toInt(), 1);
    }

    // The header refuses a number the order tables cannot hold (the box takes eight characters).
    void numeroOltreSeiCifre_data()
    {
        QTest::addColumn<QString>("numero");
        QTest::addColumn<bool>("accettato");
        QTest::newRow("seven digits") << "1234567" << false;
        // Both of these are longer than six digits.
        QTest::newRow("eight digits") << "99999999" << false;
        // Leading zeros are allowed, because what counts is the six-digit value.
        QTest::newRow("zeros before six") << "00999999" << true;
    }
    void numeroOltreSeiCifre()
    {
        QFETCH(QString, numero);
        QFETCH(bool, accettato);
        Ambiente a;
        testataDaTastiera(a);
        TestataOrdine* t = a.testata();
        t->txtNordine->setFocus();
        t->txtNordine->selectAll();
        digita(numero);
        // The box takes all eight characters, so the refusal comes from the check and not from the
        // box.
        QCOMPARE(t->txtNordine->text(), numero);
        a.ordine->passaAlleRighe();
        QCOMPARE(a.griglia()->isVisible(), accettato);
        QCOMPARE(messaggi(), accettato ? QStringList() : QStringList{QStringLiteral("Inserire  Numero ordine correttamente")});
    }

    // An order of another season is shown in its season; leaving it gives the settings' one back.
    void stagioneDopoUnOrdineVecchio()
    {
        Ambiente a;
        a.ordineArchiviato(QStringLiteral("000070"), false, {});
        // Sets the stored order's season to AI26 in both season columns.
        a.scriviOrdini(QStringLiteral("UPDATE ORDNETT SET NETT_STAGIONE='AI26', ORDNETT_STAGIONE='AI26'"));
        QCOMPARE(a.g.gStagione, QStringLiteral("PE27"));
        QVERIFY(a.ordine->mostraOrdineArchiviato(QStringLiteral("000070")));
        // Showing the order switches the shared season to its season.
        QCOMPARE(a.g.gStagione, QStringLiteral("AI26"));
        // "Esci" restores the season from the settings.
        QTest::mouseClick(a.ordine->cmdEsci, Qt::LeftButton, {}, a.ordine->cmdEsci->rect().center());
        QCOMPARE(a.g.gStagione, QStringLiteral("PE27"));
        QVERIFY(a.ordine->mostraOrdineArchiviato(QStringLiteral("000070")));
        // Showing it twice and then starting a new order still gives PE27 back, so the second
        // showing does not take AI26 as the season to return to.
        QVERIFY(a.ordine->mostraOrdineArchiviato(QStringLiteral("000070"))); // shown twice, one season kept
        a.ordine->nuovoOrdine();
        QCOMPARE(a.g.gStagione, QStringLiteral("PE27"));
        QCOMPARE(a.testata()->txtStaDescrizione->text(), QStringLiteral("Primavera Estate 2027"));
    }

    // F1 goes to the last row on screen, also when the grid is scrolled.
    void f1SuGrigliaScorsa()
    {
        Ambiente a;
        allaGriglia(a);
        // Sixty rows written behind the grid, with quantities from 1 to 60.
        for (int i = 0; i < 60; ++i)
            a.scriviOrdini(QStringLiteral("INSERT INTO Temp_ordnetc (NETC_ARTICOLO, NETC_COLORE, DESC_ART, DESC_Col, NETC_QTATAGLIE1, "
                                          "TOTALEQTA, Prezzo_Uni) VALUES ('AB120', '000001', 'Giacca lana', 'Nero', ?1, ?1, 120.5)"),
                           {QString::number(i + 1)});
        // Reloads the grid from the working copy.
        QVERIFY(a.corpo()->lega(CorpoOrdine::Legame::Nuovo));
        GrigliaRighe* g = a.griglia();
        g->scrollToBottom();
        // Lets the scroll and layout take effect before rows are measured.
        QCoreApplication::processEvents();
        const int primo = g->rowAt(0);
        // Confirms the grid really scrolled.
        QVERIFY(primo > 0);
        // Measured on the screen: the grid scrolls by pixels, so its top row may be cut short.
        const auto ultimaIntera = [g] {
            int u = g->rowAt(0);
            while (u + 1 < g->model()->rowCount() && g->rowViewportPosition(u + 1) + g->rowHeight(u + 1) <= g->viewport()->height())
                ++u;
            return u;
        };
        const int ultima = ultimaIntera();
        // At the bottom, the last whole row is the new-row line.
        QCOMPARE(ultima, g->model()->rowCount() - 1); // at the bottom: the new-row line
        a.ordine->cmdNote->setFocus();
        tasto(Qt::Key_F1);
        QCOMPARE(fuoco(), static_cast<QWidget*>(g));
        QCOMPARE(g->rigaCorrente(), ultima);
        QCOMPARE(g->colonnaCorrente(), 0);
        // F1 does not scroll when its target is already on screen.
        QCOMPARE(g->rowAt(0), primo); // nothing scrolled: the row was on screen
        // From the grid itself too, after scrolling back up a little.
        g->verticalScrollBar()->setValue(g->verticalScrollBar()->value() - 5);
        QCoreApplication::processEvents();
        const int primo2 = g->rowAt(0);
        const int ultima2 = ultimaIntera();
        // Five pixels up, the last whole row moves up as well.
        QVERIFY(ultima2 < ultima);
        tasto(Qt::Key_F1);
        QCOMPARE(g->rigaCorrente(), ultima2);
        QCOMPARE(g->rowAt(0), primo2);
        // Scrolled so that only a sliver of the top row shows: still the last row wholly shown.
        g->verticalScrollBar()->setValue(g->rowHeight(0) * 11 - 3);
        QCoreApplication::processEvents();
        // The top row starts above the viewport, so only part of it shows.
        QVERIFY(g->rowViewportPosition(g->rowAt(0)) < 0);
        const int primo3 = g->rowAt(0);
        const int ultima3 = ultimaIntera();
        tasto(Qt::Key_F1);
        QCOMPARE(g->rigaCorrente(), ultima3);
        QCOMPARE(g->rowAt(0), primo3);
    }

    // Sizes the article lacks take no quantity; rows of an article already shown lose theirs.
    void taglieMancantiSenzaQuantita()
    {
        Ambiente a;
        allaGriglia(a);
        riga(QStringLiteral("ca200"), QStringLiteral("10"), {});
        GrigliaRighe* g = a.griglia();
        // Sizes 3 and 4 are columns 4 and 5. Columns 3, 6 and 7 are sizes the shirt lacks.
        QCOMPARE(g->colonnaCorrente(), 4); // CA200 has sizes 3 and 4 only
        for (int col : {3, 6, 7}) {
            g->vaiA(0, col);
            // Those cells are not editable. A typed digit is ignored and the cursor does not move.
            QVERIFY(!(g->model()->index(0, col).flags() & Qt::ItemIsEditable));
            digita(QStringLiteral("5"));
            QCOMPARE(g->rigaCorrente(), 0);
            QCOMPARE(g->colonnaCorrente(), col);
            QCOMPARE(a.corpo()->modello()->testo(0, col), QString());
        }
        g->vaiA(0, 4);
        digita(QStringLiteral("3"));
        tasto(Qt::Key_Return);
        // Only the quantity in a real size counts: the total is 3.
        QCOMPARE(cellaDb(a, 0, QStringLiteral("TOTALEQTA")), QStringLiteral("3"));
        // A row of the same article holding quantities where it has no size (written behind the grid).
        a.scriviOrdini(QStringLiteral("INSERT INTO Temp_ordnetc (NETC_ARTICOLO, NETC_COLORE, DESC_ART, DESC_Col, NETC_QTATAGLIE1, "
                                      "NETC_QTATAGLIE3, TOTALEQTA, Prezzo_Uni) VALUES ('CA200', '000010', 'Camicia popeline', "
                                      "'Bianco', '5', '1', '6', 45)"));
        // Reloads the grid, which now shows the row with quantities in sizes 1 and 3.
        QVERIFY(a.corpo()->lega(CorpoOrdine::Legame::Nuovo));
        g->setFocus();
        // Visiting the second row empties its size 1, the 5, and keeps size 3's 1.
        g->vaiA(0, 0);
        g->vaiA(0, 1);
        g->vaiA(1, 0);
        g->vaiA(1, 1);
        QCOMPARE(a.corpo()->modello()->testo(1, 2), QString());
        QCOMPARE(a.corpo()->modello()->testo(1, 4), QStringLiteral("1"));
        // Leaving the row writes the emptied size to the working copy.
        g->vaiA(2, 0);
        QCOMPARE(cellaDb(a, 1, QStringLiteral("NETC_QTATAGLIE1")), QString());
    }

    // F4 copies the stored price as it is, whatever the locale's separators (Italian here).
    void duplicaConPrezzoDecimale()
    {
        Ambiente a;
        allaGriglia(a);
        riga(QStringLiteral("ab120"), QStringLiteral("1"), {QStringLiteral("1")});
        // F1 goes to the new-row line for the second row.
        tasto(Qt::Key_F1);
        riga(QStringLiteral("ab120"), QStringLiteral("2"), {QStringLiteral("2")});
        // A price with three decimals, set directly in the working copy.
        a.scriviOrdini(QStringLiteral("UPDATE Temp_ordnetc SET Prezzo_Uni = 1.234"));
        QVERIFY(a.corpo()->lega(CorpoOrdine::Legame::Nuovo));
        a.griglia()->setFocus();
        a.griglia()->vaiA(1, 0);
        // F4 on row 1 duplicates it.
        tasto(Qt::Key_F4);
        QVERIFY2(messaggi().isEmpty(), qPrintable(messaggi().join('\n')));
        // The copy is added as a third row.
        QCOMPARE(a.ordini(QStringLiteral("SELECT count(*) FROM Temp_ordnetc")).toInt(), 3);
        // The copy keeps 1.234 exactly. The Italian locale uses the comma as decimal mark, so the
        // price is not passed through a locale-formatted text.
        QCOMPARE(a.ordini(QStringLiteral("SELECT Prezzo_Uni FROM Temp_ordnetc ORDER BY rowid DESC LIMIT 1")).toDouble(), 1.234);
    }

    void ordineInviatoNonModificabile()
    {
        Ambiente a;
        // The second argument is set for this order. Its "Modifica" is shown but never enabled.
        a.ordineArchiviato(QStringLiteral("000051"), true, {});
        QVERIFY(a.ordine->mostraOrdineArchiviato(QStringLiteral("000051")));
        QVERIFY(a.ordine->cmdModificaOrdine->isVisible() && !a.ordine->cmdModificaOrdine->isEnabled());
        // Without rows the panel says so and stays empty.
        a.ordine->passaAlleRighe();
        // An order without rows only says so.
        QCOMPARE(messaggi(), QStringList{QStringLiteral("Ordine vuoto")});
        // A number that is not stored gives false.
        QVERIFY(!a.ordine->mostraOrdineArchiviato(QStringLiteral("999999")));
    }

    void caricaOrdineFallitoNonTocca_data()
    {
        QTest::addColumn<QString>("lingua");
        QTest::newRow("italiano") << "IT";
        QTest::newRow("english") << "IN";
    }
    void caricaOrdineFallitoNonTocca()
    {
        QFETCH(QString, lingua);
        Ambiente a(lingua);
        a.ordineArchiviato(QStringLiteral("000060"), false,
                           {{QStringLiteral("AB120"), QStringLiteral("000001"), QStringLiteral("Giacca lana"), QStringLiteral("Nero"), QStringLiteral("1"), QStringLiteral("120.5")}});
        // An earlier row in the working copy, which must survive the failure.
        a.scriviOrdini(QStringLiteral("INSERT INTO Temp_ordnetc (NETC_ARTICOLO) VALUES ('PREVIOUS')"));
        // A trigger that aborts every insert into the working copy.
        a.scriviOrdini(QStringLiteral("CREATE TRIGGER rompi BEFORE INSERT ON Temp_ordnetc BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
        // Showing works, because viewing writes nothing to the working copy.
        QVERIFY(a.ordine->mostraOrdineArchiviato(QStringLiteral("000060")));
        // Copying the rows for editing fails on the first insert.
        a.ordine->modificaOrdine();
        // One message, in the language in force.
        QCOMPARE(messaggi().size(), 1);
        QVERIFY(messaggi().first().contains(lingua == QLatin1String("IN") ? QStringLiteral("working copy has not been changed")
                                                                          : QStringLiteral("copia di lavoro non è stata modificata")));
        // The order stays in view mode, and "Modifica" can be tried again.
        QVERIFY(!a.g.gModificaInCorso);
        QVERIFY(a.ordine->cmdModificaOrdine->isEnabled());
        // The working copy still holds only the earlier row.
        QCOMPARE(a.ordini(QStringLiteral("SELECT NETC_ARTICOLO FROM Temp_ordnetc")).toString(), QStringLiteral("PREVIOUS"));
    }

    void esciConConferma()
    {
        Ambiente a;
        allaGriglia(a);
        riga(QStringLiteral("ab120"), QStringLiteral("1"), {QStringLiteral("1")});
        // "Esci" asks for confirmation first. No keeps the grid and the row.
        MessageBox::setNextAnswer(QMessageBox::No);
        a.ordine->cmdEsci->setFocus();
        tasto(Qt::Key_Return);
        QVERIFY(a.griglia()->isVisible());
        QCOMPARE(a.ordini(QStringLiteral("SELECT count(*) FROM Temp_ordnetc")).toInt(), 1);
        // Yes leaves the order: the working copy is emptied and the menu panel comes back without
        // the order commands.
        MessageBox::setNextAnswer(QMessageBox::Yes);
        a.ordine->cmdEsci->setFocus();
        tasto(Qt::Key_Return);
        QVERIFY(!a.griglia()->isVisible());
        QVERIFY(a.menu->pannello(QStringLiteral("frmMostraMenu"))->isVisible());
        QVERIFY(!a.ordine->cmdOrdine->isVisible() && !a.ordine->cmdStampa->isVisible());
        QCOMPARE(a.ordini(QStringLiteral("SELECT count(*) FROM Temp_ordnetc")).toInt(), 0);
    }
};

QTEST_MAIN(TestImmissione)
#include "tst_immissione.moc"
