// The customer's history beside the order in progress and a past order's rows copied into it,
// through the real main window: under the header, over the rows with F6, the copy report and its
// undo, and the refusal before the header is confirmed.
#include "OrdineFixture.h"

#include "data/CopiaLavoro.h"
#include "orders/PannelloStorico.h"
#include "orders/StoricoOrdine.h"

#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QTableWidget>
#include <QTimer>

using namespace ordinetest;

namespace {

// Runs `azione` on the modal dialog as soon as it is up; closes it if the action left it open.
void quandoAperto(std::function<void(QDialog*)> azione)
{
    QTimer::singleShot(0, [azione] {
        QDialog* d = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) != nullptr, 5000);
        azione(d);
        if (QApplication::activeModalWidget() == d)
            d->reject();
    });
}

// Customer C001 bought in AI26 (order 000001: a colour AB120 no longer has) and in PE27 (000002).
void archivio(Ambiente& a)
{
    a.ordineArchiviato(QStringLiteral("000001"), true,
                       {{"AB120", "000001", "Giacca lana", "Nero", "2,3", "99"},
                        {"AB120", "000003", "Giacca lana", "Grigio", "1", "99"}});
    a.scriviOrdini(QStringLiteral("UPDATE ORDNETT SET NETT_STAGIONE = 'AI26', ORDNETT_STAGIONE = 'AI26',"
                                  " NETT_DATARIFORDINE = '00082800' WHERE NETT_RIFORDINE = '000001'"));
    a.scriviOrdini(QStringLiteral("UPDATE ORDNETC SET NETT_STAGIONE = 'AI26' WHERE NETT_RIFORDINE = '000001'"));
    a.ordineArchiviato(QStringLiteral("000002"), false, {{"CA200", "000010", "Camicia popeline", "Bianco", ",,2,1", "45"}});
    // As the save writes them: the price in both columns.
    a.scriviOrdini(QStringLiteral("UPDATE ORDNETC SET NETC_PREZZO = Prezzo_Uni"));
}

PannelloStorico* pannelloTestata(Ambiente& a)
{
    return a.testata()->findChild<PannelloStorico*>(QStringLiteral("pannelloStorico"));
}

// What is stored, to see it does not change before "Registra".
QString archiviato(Ambiente& a)
{
    return a.ordini(QStringLiteral("SELECT group_concat(x, '|') FROM (SELECT NETT_RIFORDINE || NETC_PROGRESSIVO ||"
                                   " NETC_ARTICOLO || TOTALEQTA || NETC_PREZZO AS x FROM ORDNETC ORDER BY 1)"))
               .toString()
           + a.ordini(QStringLiteral("SELECT count(*) FROM ORDNETT")).toString();
}

void testataConfermata(Ambiente& a)
{
    a.ordine->nuovoOrdine();
    for (const char* k : {"consegna", "clienti", "listino"})
        a.ordine->apriRicerca(QString::fromLatin1(k));
    a.ordine->passaAlleRighe();
    QTRY_VERIFY(a.griglia()->isVisible());
}

} // namespace

class TestStoricoOrdine : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    }

    void storicoSottoLaTestata_data()
    {
        QTest::addColumn<QString>("lingua");
        QTest::newRow("it") << "IT";
        QTest::newRow("en") << "IN";
    }
    void storicoSottoLaTestata()
    {
        QFETCH(QString, lingua);
        const bool en = lingua == QLatin1String("IN");
        if (en)
            QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        Ambiente a(lingua);
        archivio(a);
        a.ordine->nuovoOrdine();
        PannelloStorico* p = pannelloTestata(a);
        QVERIFY(p);
        QVERIFY(!p->isVisible()); // no customer yet
        a.ordine->apriRicerca(QStringLiteral("clienti"));
        QTRY_VERIFY(p->isVisible());
        QCOMPARE(p->tblOrdini->rowCount(), 2);
        QCOMPARE(p->tblOrdini->item(0, 0)->text(), QStringLiteral("000002"));
        QCOMPARE(p->tblOrdini->item(0, 3)->text(), en ? QStringLiteral("To be sent") : QStringLiteral("Da Inviare"));
        QCOMPARE(p->tblOrdini->item(1, 3)->text(), en ? QStringLiteral("Sent") : QStringLiteral("Inviato"));
        // Pieces and values as the other grids write them: 6 pieces at 99.
        QCOMPARE(p->tblOrdini->item(1, 4)->text(), QStringLiteral("6"));
        QCOMPARE(p->tblOrdini->item(1, 5)->text(), en ? QStringLiteral("594.00") : QStringLiteral("594,00"));
        QVERIFY(p->lblTitolo->text().contains(QStringLiteral("Rossi Abbigliamento")));
        QVERIFY(p->lblArticoli->text().contains(QStringLiteral("PE27")));
        QVERIFY(p->lblArticoli->text().contains(QStringLiteral("AI26")));
        QCOMPARE(p->tblArticoli->rowCount(), 2);
        QCOMPARE(p->tblArticoli->item(0, 0)->text(), QStringLiteral("CA200"));
        QCOMPARE(p->tblArticoli->item(1, 0)->text(), QStringLiteral("AB120"));
        QCOMPARE(p->tblArticoli->item(1, 4)->text(), QStringLiteral("6"));
        QCOMPARE(p->tblArticoli->item(1, 6)->text(), QStringLiteral("−6"));
        QVERIFY(!p->lblPrimoOrdine->isVisible());
        schermata(a.menu, QStringLiteral("history-header-%1.png").arg(en ? QStringLiteral("en") : QStringLiteral("it")));

        // A customer without orders: one line says so.
        a.scelte[QStringLiteral("clienti")] = {QStringLiteral("C002"), QStringLiteral("Negozio Senza Dati")};
        a.ordine->apriRicerca(QStringLiteral("clienti"));
        QTRY_VERIFY(p->lblPrimoOrdine->isVisible());
        QCOMPARE(p->lblPrimoOrdine->text(), en ? QStringLiteral("First order of this customer: no orders in the archive.")
                                               : QStringLiteral("Primo ordine di questo cliente: nessun ordine in archivio."));
        QVERIFY(!p->tblOrdini->isVisible());
    }

    void copiaPrimaDellaTestataConfermata()
    {
        Ambiente a;
        archivio(a);
        a.ordine->nuovoOrdine();
        a.ordine->apriRicerca(QStringLiteral("clienti"));
        PannelloStorico* p = pannelloTestata(a);
        QTRY_VERIFY(p->isVisible());
        QTest::mouseClick(p->cmdCopiaOrdine, Qt::LeftButton);
        QCOMPARE(messaggi(), QStringList{"Per copiare le righe confermare prima la testata con \"Ordine\"."});
        QCOMPARE(a.ordini(QStringLiteral("SELECT count(*) FROM Temp_ordnetc")).toInt(), 0);
        QVERIFY(a.testata()->isVisible());
    }

    // F6 over the rows, two rows of the AI26 order chosen: one copied at today's price, the
    // other left out and said; nothing stored changes; the report undoes the copy.
    void copiaDalloStoricoEAnnulla()
    {
        Ambiente a;
        archivio(a);
        const QString prima = archiviato(a);
        testataConfermata(a);
        // A row typed before the copy stays first.
        a.scriviOrdini(QStringLiteral("INSERT INTO Temp_ordnetc (NETC_ARTICOLO, NETC_COLORE, DESC_ART, DESC_Col, NETC_QTATAGLIE3,"
                                      " TOTALEQTA, Prezzo_Uni) VALUES ('CA200', '000010', 'Camicia popeline', 'Bianco', '1', '1', 45)"));
        a.corpo()->lega(CorpoOrdine::Legame::Nuovo);
        a.griglia()->setFocus();

        bool aperto = false;
        quandoAperto([&](QDialog* d) {
            aperto = true;
            QCOMPARE(d->objectName(), QStringLiteral("frmStorico"));
            auto* p = d->findChild<PannelloStorico*>(QStringLiteral("pannelloStoricoRighe"));
            QVERIFY(p);
            QCOMPARE(p->tblOrdini->rowCount(), 2);
            p->scegliOrdine(1);
            QCOMPARE(p->ordineScelto(), QStringLiteral("000001"));
            QCOMPARE(p->tblRighe->rowCount(), 2);
            p->tblRighe->selectAll();
            schermata(d, QStringLiteral("history-rows-it.png"));
            QTest::mouseClick(p->cmdCopiaRighe, Qt::LeftButton);
        });
        QTest::keyClick(a.griglia(), Qt::Key_F6);
        QVERIFY(aperto);

        auto* report = a.menu->findChild<frmCopiaRighe*>(QStringLiteral("frmCopiaRighe"));
        QVERIFY(report);
        QTRY_VERIFY(report->isVisible());
        QCOMPARE(report->lblEsito->text(), QStringLiteral("Copiate 1 righe su 2 dall'ordine 000001."));
        QCOMPARE(report->lstEsclusioni->count(), 1);
        QCOMPARE(report->lstEsclusioni->item(0)->text(),
                 QStringLiteral("Riga 2: articolo AB120, colore 000003 non più disponibile, riga non copiata."));
        schermata(report, QStringLiteral("copy-report-it.png"));

        QCOMPARE(a.corpo()->Data1().recordCount(), 2);
        ModelloRighe* m = a.corpo()->modello();
        QCOMPARE(m->testo(0, colArticolo), QStringLiteral("CA200"));
        QCOMPARE(m->testo(1, colArticolo), QStringLiteral("AB120"));
        QCOMPARE(m->testo(1, colTotale), QStringLiteral("5"));
        QCOMPARE(m->testo(1, colPrezzo).toDouble(), 120.5);
        QCOMPARE(a.griglia()->rigaCorrente(), 1);
        QCOMPARE(archiviato(a), prima);

        QTest::mouseClick(report->cmdAnnullaCopia, Qt::LeftButton);
        QTRY_VERIFY(!a.menu->findChild<frmCopiaRighe*>(QStringLiteral("frmCopiaRighe")));
        QCOMPARE(a.ordini(QStringLiteral("SELECT count(*) FROM Temp_ordnetc")).toInt(), 1);
        QCOMPARE(a.corpo()->Data1().recordCount(), 1);
        QCOMPARE(a.corpo()->lblEsito->text(), QStringLiteral("Copia annullata: 1 righe tolte."));
        QCOMPARE(archiviato(a), prima);
    }

    // Once the rows change after a copy, the report no longer takes it back; the order from the
    // header goes whole, and the header gives way to the rows.
    void annullaSoloPrimaDiAltreModifiche()
    {
        Ambiente a;
        archivio(a);
        testataConfermata(a);
        a.ordine->mostraTestata();
        PannelloStorico* p = pannelloTestata(a);
        QTRY_VERIFY(p->isVisible());
        p->scegliOrdine(0); // 000002, CA200 in M and L
        QTest::mouseClick(p->cmdCopiaOrdine, Qt::LeftButton);
        QTRY_VERIFY(a.griglia()->isVisible());
        auto* report = a.menu->findChild<frmCopiaRighe*>(QStringLiteral("frmCopiaRighe"));
        QVERIFY(report);
        QCOMPARE(report->lblEsito->text(), QStringLiteral("Copiate 1 righe su 1 dall'ordine 000002."));
        QVERIFY(report->cmdAnnullaCopia->isEnabled());
        QVERIFY(a.corpo()->modello()->imposta(0, colPrimaTaglia + 3, QStringLiteral("4")));
        QVERIFY(!report->cmdAnnullaCopia->isEnabled());
        QTest::mouseClick(report->cmdAnnullaCopia, Qt::LeftButton);
        QCOMPARE(a.corpo()->Data1().recordCount(), 1);
    }
};

QTEST_MAIN(TestStoricoOrdine)
#include "tst_storico_ordine.moc"
