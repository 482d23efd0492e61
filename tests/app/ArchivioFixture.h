#pragma once
// Orders written straight into a test's order database, and the archive window opened as the menu
// opens it.
#include "tst_shell_ambiente.h"

#include "data/Ordini.h"
#include "ui/FlexGrid.h"
#include "shell/frmMenu.h"
#include "archive/frmVisualizzaOrd.h"

#include <QDate>
#include <QDir>
#include <QImage>
#include <QSet>

namespace prova {

enum class Stato { DaInviare, Sospeso, Inviato };

struct RigaProva
{
    QString articolo;
    QString colore;
    QString quantita; // TOTALEQTA as stored (may be empty or not a number)
    double prezzo = 0;
    QString descrizione = QStringLiteral("DESCRIZIONE ORDINE");
};

struct OrdineProva
{
    QString numero;
    QDate data;
    QString cliente;
    QString ragioneSociale;
    Stato stato = Stato::DaInviare;
    QVector<RigaProva> righe;
    QStringList note; // stored pieces
    QString stagione = QStringLiteral("PE27");
};

inline void scriviOrdine(Ambiente& a, const OrdineProva& o)
{
    Database db(a.g.fileOrdini());
    const QString data = DataANumero(o.data);
    db.execute(QStringLiteral("INSERT INTO ORDNETT (Ditta, NETT_CLIENTE, NETT_STAGIONE, NETT_RIFORDINE, NETT_DATARIFORDINE, "
                              "ORDNETT_CLIENTE, ORDNETT_STAGIONE, ORDNETT_INVIOMERCE, ORDNETT_AGENTE, ORDNETT_PAGAMENTO, "
                              "ORDNETT_LISTINO, ORDNETT_DATAINS, InviaAVelmar, FlagParziale, Desc_Cliente, Consegna) "
                              "VALUES ('01', ?1, ?6, ?2, ?3, ?1, ?6, '000000', '001', 'R60', '0001', ?3, ?4, ?5, ?7, 'GENNAIO 2027')"),
               {o.cliente, o.numero, data, o.stato == Stato::DaInviare, o.stato == Stato::Sospeso, o.stagione,
                o.ragioneSociale.isNull() ? QVariant() : QVariant(o.ragioneSociale)});
    int k = 0;
    for (const RigaProva& r : o.righe) {
        ++k;
        db.execute(QStringLiteral("INSERT INTO ORDNETC (Ditta, NETT_CLIENTE, NETT_STAGIONE, NETT_RIFORDINE, NETT_DATARIFORDINE, "
                                  "NETC_PROGRESSIVO, NETC_ARTICOLO, NETC_COLORE, NETC_DATACONSEGNA, NETC_QTATAGLIE1, "
                                  "NETC_QTATAGLIE2, NETC_QTATAGLIE3, TOTALEQTA, DESC_ART, DESC_Col, Prezzo_Uni, NETC_PREZZO) "
                                  "VALUES ('01', ?1, ?9, ?2, ?3, ?4, ?5, ?6, '00083198', ?7, NULL, '2', ?7, ?10, 'BLU', ?8, ?8)"),
                   {o.cliente, o.numero, data, formatoZeri(k, 3), r.articolo, r.colore, r.quantita, r.prezzo, o.stagione,
                    r.descrizione});
    }
    k = 0;
    for (const QString& n : o.note)
        db.execute(QStringLiteral("INSERT INTO ORDNETN (Ditta, NETT_CLIENTE, NETT_STAGIONE, NETT_RIFORDINE, NETT_DATARIFORDINE, "
                                  "NETN_PROGRESSIVO, NETN_NOTE) VALUES ('01', ?1, ?5, ?2, ?3, ?4, ?6)"),
                   {o.cliente, o.numero, data, formatoZeri(++k, 3), o.stagione, n});
}

// The state pair of an order, as stored.
inline QString statoDb(Ambiente& a, const QString& numero)
{
    const Recordset rs = Database(a.g.fileOrdini())
                             .query(QStringLiteral("SELECT InviaAVelmar, FlagParziale FROM ORDNETT WHERE NETT_RIFORDINE=?1"),
                                    {numero});
    if (rs.isEmpty())
        return QStringLiteral("-");
    return QStringLiteral("%1%2").arg(rs.value(0).toInt()).arg(rs.value(1).toInt());
}

inline frmVisualizzaOrd* apri(Ambiente& a, const char* bottone)
{
    frmMenu* menu = a.finestre->menu();
    menu->show();
    clic(trova(menu, bottone));
    auto* w = static_cast<frmVisualizzaOrd*>(a.finestre->caricata(QStringLiteral("frmVisualizzaOrd")));
    if (w)
        w->resize(1180, 760);
    return w;
}

inline FlexGrid* lista(QWidget* w) { return trova<FlexGrid>(w, "flxOrdini"); }

// Saves a picture of the window for people to look at (build/screenshots); what the tests assert
// is read from the widgets. The picture must at least show something: a window painted in one or two
// colours (nothing drawn, or drawn before it was laid out) fails here.
inline void fotografa(QWidget* w, const QString& nome)
{
    const QString dir = testsupport::buildDir() + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    QCoreApplication::processEvents();
    QVERIFY(w->isVisible());
    const QImage img = w->grab().toImage();
    QSet<QRgb> colori;
    for (int y = 0; y < img.height(); y += 3)
        for (int x = 0; x < img.width() && colori.size() < 16; x += 3)
            colori.insert(img.pixel(x, y));
    QVERIFY2(colori.size() >= 16, qPrintable(nome + QStringLiteral(": a nearly blank picture")));
    QVERIFY(img.save(dir + QLatin1Char('/') + nome + QStringLiteral(".png")));
}

} // namespace prova
