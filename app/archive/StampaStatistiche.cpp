/*
 * Builds a print document from DatiStampaStatistiche in four tables: a title block, a shaded
 * heading row, the ranking rows, and a totals row after a grey rule. Every value arrives already
 * formatted, so the report prints what the grid and total boxes showed. d.inglese picks the
 * language of the fixed words through the testo helper. The caller receives the document and owns
 * it. Each table here is closed before the next is opened, and all of them sit between
 * iniziaDocumento and terminaDocumento.
 */
#include "archive/StampaStatistiche.h"

#include "data/Formati.h"
#include "print/DocumentoStampa.h"


std::unique_ptr<DocumentoStampa> costruisciStampaStatistiche(const DatiStampaStatistiche& d)
{
    auto doc = std::make_unique<DocumentoStampa>(DocumentoStampa::cartaPredefinita());
    auto testo = [&d](const char* it, const char* en) { return QString::fromUtf8(d.inglese ? en : it); };
    doc->iniziaDocumento();
    doc->setNomeCarattere(QStringLiteral("arial"));

    // Title block.
    {
        TabellaStampa& t = doc->aggiungiTabella(QStringLiteral("^1000|^2000|^2000|^1000|^1500|^1500"),
                                                QStringLiteral("|||||||"));
        t.setRighe(7);
        t.setBordo(false);
        // The kind of report follows the second heading. A customer ranking has code in that
        // place, so it falls to the customer title.
        const bool prodotti = d.intestazioni.value(1) == testo("Articolo", "Product");
        scriviCella(t, 1, 1, prodotti ? testo("Report Articoli", "Report Products") : testo("Report Clienti", "Report Customers"),
               12, true, AllineamentoTesto, 3);
        // The product word stands for customers too, as the report has always printed it.
        if (d.top > 0)
            scriviCella(t, 2, 3, testo("Articoli ", "Products ") + QStringLiteral(" Top %1").arg(d.top), 8, true);
        scriviCella(t, 3, 1, testo("Ordini  dal ", "Orders  dal ") + d.dataInizio + QStringLiteral(" al ") + d.dataFine, 8, true,
               AllineamentoTesto, 3);
        scriviCella(t, 3, 4, testo("Articoli : ", "Products : ") + (d.articolo.isEmpty() ? testo(" Tutti", " All") : d.articolo), 8,
               true, AllineamentoTesto, 2);
        // Each chosen state adds its own word, so the list is empty when none is checked.
        QString stati;
        if (d.inviati)
            stati += testo(" Inviati ", " Sent");
        if (d.sospesi)
            stati += testo(" Sospesi ", " Suspended");
        if (d.daInviare)
            stati += testo(" Da Inviare ", " To be sent ");
        scriviCella(t, 4, 1, testo("N° Ordini  ", "N° Orders  ") + d.numeroOrdini + QStringLiteral(" (") + stati + QStringLiteral(" )"),
               8, true, AllineamentoTesto, 3);
        scriviCella(t, 4, 4, testo("Clienti : ", "Customers : ") + (d.cliente.isEmpty() ? testo(" Tutti", " All") : d.cliente), 8,
               true, AllineamentoTesto, 2);
        doc->chiudiTabella();
    }
    doc->stampaParagrafo(QStringLiteral(" "));

    const QString formato = QStringLiteral("^1000|^1500|^3500|^1000|^1500|^1500");
    {
        TabellaStampa& t = doc->aggiungiTabella(formato, QStringLiteral("|||||||"), QString(), QColor(224, 223, 227));
        t.setBordo(false);
        for (int c = 1; c <= 6; ++c)
            scriviCella(t, 0, c, d.intestazioni.value(c - 1), 8, true, c <= 3 ? AllineamentoTesto : AllineamentoNumero);
        doc->chiudiTabella();
    }
    {
        TabellaStampa& t = doc->aggiungiTabella(formato, QStringLiteral("|||||||"));
        t.setBordo(false);
        // Cells are written from row 1 and columns 1 to 6, so the count is one more than the data
        // rows.
        t.setRighe(static_cast<int>(d.righe.size()) + 1);
        for (int r = 0; r < d.righe.size(); ++r)
            for (int c = 1; c <= 6; ++c)
                scriviCella(t, r + 1, c, d.righe[r].value(c - 1), 8, false, c <= 3 ? AllineamentoTesto : AllineamentoNumero);
        doc->chiudiTabella();
    }

    // The rule is drawn in the heading's grey, 100 units from the current position, from the left
    // margin to 11482.
    const double y = doc->y() - 100;
    doc->setColorePenna(QColor(224, 223, 227));
    doc->disegnaLinea(doc->margineSinistro(), y, 11482, y);

    {
        TabellaStampa& t = doc->aggiungiTabella(QStringLiteral("^1000|^2000|^3000|^1000|^1500|^1500"), QStringLiteral("|||||||"));
        t.setRighe(1);
        t.setBordo(false);
        // The totals sit under the quantity and value columns, with the print date on the left
        // spanning two columns.
        scriviCella(t, 1, 4, QStringLiteral("Totali"), 8, false, AllineamentoNumero);
        scriviCella(t, 1, 5, d.totaleQuantita, 8, true, AllineamentoNumero);
        scriviCella(t, 1, 6, d.totaleValore, 8, true, AllineamentoNumero);
        scriviCella(t, 1, 1, testo("Stampa del ", "Print of ") + formatoData(d.oggi), 8, false, AllineamentoTesto, 2);
        doc->chiudiTabella();
    }
    doc->terminaDocumento();
    return doc;
}
