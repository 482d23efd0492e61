/*
 * Ambiente builds a throwaway data folder whose master-data file comes only from the delivered
 * schema plus kAnagrafica, and writes enterprise 01, agent A1, season PE27 and the language into
 * the order database's settings. It then makes message boxes answer by themselves and lookups
 * answer from `scelte`, and opens the main menu, so a test can type into it. Tests drive whatever
 * has the focus with tasto and digita. They read results back through messaggi, ordini and the
 * order objects reached from the menu, and save pictures with schermata. The destructor clears the
 * lookup answerer before the windows go, because it captures the Ambiente.
 */
#pragma once
// A data folder with master data made for order entry, the main window over it, and the keyboard
// of an agent typing into whatever has the focus.
#include "FlatButton.h"
#include "data/DataFolder.h"
#include "data/Database.h"
#include "data/Globali.h"
#include "orders/CorpoOrdine.h"
#include "orders/GrigliaRighe.h"
#include "orders/ModelloRighe.h"
#include "orders/OrdineInCorso.h"
#include "orders/RiepilogoOrdine.h"
#include "orders/TestataOrdine.h"
#include "Composizione.h"
#include "shell/Finestre.h"
#include "ui/FlexGrid.h"
#include "ui/MessageBox.h"
#include "ui/Ricerca.h"
#include "shell/frmMenu.h"

#include "TestFolder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace ordinetest {

// Two size types (eight sizes; five of which one article has two), an article without any size,
// one without a price, colours of this season and of another, a customer without any details.
inline const char* kAnagrafica = R"SQL(
INSERT INTO ditte (Ditta, ragSociale) VALUES ('01', 'Alfa Moda');
INSERT INTO agenti (agente, ditta, ragionesociale) VALUES ('A1', '01', 'Rossi Mario');
INSERT INTO Stagione (CodStag, CodDitta, Descrizione) VALUES ('PE27', '01', 'Primavera Estate 2027');
INSERT INTO AgentiStagioni (Agente, Ditta, CodStag) VALUES ('A1', '01', 'PE27');
INSERT INTO clienti (conto, ditta, agente, ragionesociale, indirizzo, "località", cap, zona, provincia, nazione,
    CodPagamento, DescPagamento, piva, DescPorto, DescSpedizioniere, banca, telefono, fax, abi, cab, CodiceFiscale) VALUES
    ('C001', '01', 'A1', 'Rossi Abbigliamento', 'Via Roma 1', 'Milano', '20100', 'Nord', 'MI', 'IT',
     'RB60', 'Ri.Ba. 60 gg', '01234567890', 'Franco', 'Bartolini', 'Banca Uno', '02 123456', '02 654321', '03069', '01600', 'RSSMRA70A01F205X'),
    ('C002', '01', 'A1', 'Negozio Senza Dati', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO Listini (Listino, Descrizione, stagione, ditta, articolo, PrezzoEuro) VALUES
    ('0006', 'Listino base', 'PE27', '01', 'AB120', 120.5),
    ('0006', 'Listino base', 'PE27', '01', 'CA200', 45),
    ('0006', 'Listino base', 'PE27', '01', 'NT01', 9.9),
    ('0007', 'Ingrosso', 'PE27', '01', 'AB120', 100);
INSERT INTO articoli (articolo, descrizione, famiglia, ditta, stagione, TipoTaglia) VALUES
    ('AB120', 'Giacca lana', 'Giacche', '01', 'PE27', 'T1'),
    ('CA200', 'Camicia popeline', 'Camicie', '01', 'PE27', 'T2'),
    ('XS10', 'Sciarpa', 'Accessori', '01', 'PE27', 'T1'),
    ('NT01', 'Campione senza taglie', 'Varie', '01', 'PE27', 'NOPE');
INSERT INTO Taglie (DITTA, TIPOTAG, DESCRIZIONE, TAGLIA1, TAGLIA2, TAGLIA3, TAGLIA4, TAGLIA5, TAGLIA6, TAGLIA7, TAGLIA8)
    VALUES ('01', 'T1', 'Uomo', '44', '46', '48', '50', '52', '54', '56', '58');
INSERT INTO Taglie (DITTA, TIPOTAG, DESCRIZIONE, TAGLIA1, TAGLIA2, TAGLIA3, TAGLIA4, TAGLIA5)
    VALUES ('01', 'T2', 'Camicie', 'XS', 'S', 'M', 'L', 'XL');
INSERT INTO ArticoliTaglie (DITTA, ARTICOLO, TIPOTAG, TG3, TG4) VALUES ('01', 'CA200', 'T2', 1, 1);
INSERT INTO Colori (colore, "desc", Articolo, Ditta) VALUES
    ('000001', 'Nero', 'AB120', '01'), ('000002', 'Blu', 'AB120', '01'), ('000003', 'Grigio', 'AB120', '01'),
    ('000010', 'Bianco', 'CA200', '01'), ('000001', 'Rosso', 'XS10', '01'), ('000001', 'Vario', 'NT01', '01');
INSERT INTO VariantiTessuti (IdVariante, IdArticolo, IdDitta, IdStagione) VALUES
    ('000001', 'AB120', '01', 'PE27'), ('000002', 'AB120', '01', 'PE27'), ('000003', 'AB120', '01', 'AI26'),
    ('000010', 'CA200', '01', 'PE27'), ('000001', 'XS10', '01', 'PE27'), ('000001', 'NT01', '01', 'PE27');
INSERT INTO consegna (codConsegna, Descrizione, dataRif) VALUES ('C1', 'Gennaio 2027', '00083000');
)SQL";

struct Ambiente
{
    // Declared first, so it is destroyed last: the windows and the settings are gone before the
    // folder is deleted.
    QTemporaryDir tmp;
    Globali g;
    // Owned here; menu and ordine are taken from it and are not owned.
    std::unique_ptr<Finestre> finestre;
    frmMenu* menu = nullptr;
    OrdineInCorso* ordine = nullptr;
    // What each lookup kind answers: code and description.
    QHash<QString, std::pair<QString, QString>> scelte;

    // The language is written into settaggi.Lingua before any window opens.
    explicit Ambiente(const QString& lingua = QStringLiteral("IT"))
    {
        const QString dir = tmp.path() + QStringLiteral("/dati");
        QString errore;
        // Copies the delivered files into dir; any failure stops the whole test run.
        if (!DataFolder::prepare(dir, testsupport::assetDir(), &errore))
            qFatal("data folder: %s", qPrintable(errore));
        g.dataDir = dir;
        // The delivered master-data file is removed so the one created below holds only the schema
        // and the rows of kAnagrafica.
        QFile::remove(g.fileAnagrafica());
        {
            QFile schema(testsupport::sourceDir() + QStringLiteral("/assets/anagrafica.sql"));
            if (!schema.open(QIODevice::ReadOnly))
                qFatal("assets/anagrafica.sql missing");
            // Kept in its own block so this connection is closed before Finestre opens the file.
            Database db(g.fileAnagrafica(), Database::Mode::Create);
            db.executeScript(QString::fromUtf8(schema.readAll()));
            db.executeScript(QString::fromUtf8(kAnagrafica));
        }
        // No WHERE clause: every row of settaggi gets these values.
        Database(g.fileOrdini()).execute(
            QStringLiteral("UPDATE settaggi SET Ditta='01', Agente='A1', Stagione='PE27', Lingua=?1"), {lingua});
        // Message boxes are answered automatically with true; the history is emptied so messaggi()
        // lists only what this test causes.
        MessageBox::autoAnswer(true);
        MessageBox::clearHistory();
        scelte = {{QStringLiteral("consegna"), {QStringLiteral("C1"), QStringLiteral("Gennaio 2027")}},
                  {QStringLiteral("clienti"), {QStringLiteral("C001"), QStringLiteral("Rossi Abbigliamento")}},
                  {QStringLiteral("listino"), {QStringLiteral("0006"), QStringLiteral("Listino base")}},
                  {QStringLiteral("articolo"), {QStringLiteral("CA200"), QStringLiteral("Camicia popeline")}},
                  {QStringLiteral("colori"), {QStringLiteral("000010"), QStringLiteral("Bianco")}}};
        // A lookup whose kind is in `scelte` puts that code and description into gValoreZoom and
        // gDescrizioneZoom and reports a choice; e.g. kind "articolo" gives CA200, "Camicia
        // popeline". Other kinds report no choice. `scelte` is read at each lookup, so a test may
        // change it at any time.
        Ricerca::setRisponditore([this](Globali& gg, const Ricerca::Apertura& a) {
            if (!scelte.contains(a.kind))
                return false;
            gg.gValoreZoom = scelte.value(a.kind).first;
            gg.gDescrizioneZoom = scelte.value(a.kind).second;
            return true;
        });
        Ricerca::pulisciStoria();
        finestre = std::make_unique<Finestre>(g);
        componiFinestre(*finestre, g);
        // Gives Finestre an end action that does nothing.
        finestre->setAlTermine([] {});
        menu = finestre->menu();
        ordine = menu->ordine();
        menu->resize(1100, 720);
        menu->show();
        // The window is made active and waited on so that focusWidget() has something to return
        // when tests start typing.
        QApplication::setActiveWindow(menu);
        if (!QTest::qWaitForWindowExposed(menu))
            qFatal("main window not shown");
    }
    ~Ambiente()
    {
        // The answerer captures this, so it is removed before anything else is torn down.
        Ricerca::setRisponditore({});
        finestre.reset();
    }

    TestataOrdine* testata() const { return ordine->testata(); }
    CorpoOrdine* corpo() const { return ordine->corpo(); }
    GrigliaRighe* griglia() const { return ordine->corpo()->grdDati; }

    // Opens the order database read-only for each call and returns the single value the query
    // yields.
    QVariant ordini(const QString& sql, const QVariantList& p = {})
    {
        return Database(g.fileOrdini(), Database::Mode::ReadOnly).scalar(sql, p);
    }
    void scriviOrdini(const QString& sql, const QVariantList& p = {}) { Database(g.fileOrdini()).execute(sql, p); }

    // A stored order with its header and rows (article, colour, sizes as "q1,q2,…", price).
    void ordineArchiviato(const QString& numero, bool inviato, const QList<QStringList>& righe)
    {
        // InviaAVelmar is stored as the opposite of `inviato`: an order already sent gets 0, one
        // still to send gets 1; FlagParziale is always 0.
        scriviOrdini(QStringLiteral("INSERT INTO ORDNETT (Ditta, NETT_CLIENTE, NETT_STAGIONE, NETT_RIFORDINE, NETT_DATARIFORDINE,"
                                    " ORDNETT_CLIENTE, ORDNETT_STAGIONE, ORDNETT_LISTINO, InviaAVelmar, FlagParziale,"
                                    " Desc_Cliente, Consegna) VALUES ('01', 'C001', 'PE27', ?1, '00083000', 'C001', 'PE27',"
                                    " '0006', ?2, 0, 'Rossi Abbigliamento', 'Gennaio 2027')"),
                     {numero, !inviato});
        int n = 0;
        for (const QStringList& r : righe) {
            QString campi = QStringLiteral("NETT_RIFORDINE, NETC_PROGRESSIVO, NETC_ARTICOLO, NETC_COLORE, DESC_ART, DESC_Col, Prezzo_Uni, TOTALEQTA");
            // Each row needs six entries: article, colour, article and colour descriptions, sizes,
            // price. Progressives are four digits, 1 → "0001".
            QVariantList v{numero, QStringLiteral("%1").arg(++n, 4, 10, QLatin1Char('0')), r[0], r[1], r[2], r[3], r[5].toDouble()};
            const QStringList q = r[4].split(QLatin1Char(','));
            qlonglong tot = 0;
            for (int k = 0; k < q.size(); ++k) {
                campi += QStringLiteral(", NETC_QTATAGLIE%1").arg(k + 1);
                v << q[k];
                // Non-numeric pieces add 0 to the total.
                tot += q[k].toLongLong();
            }
            // TOTALEQTA is the eighth name in `campi`, before the size columns, so the total goes
            // in at index 7; e.g. "2,3" gives …, price, "5", "2", "3".
            v.insert(7, QString::number(tot));
            // One placeholder per value, so the count follows the number of sizes given.
            QString segni = QStringLiteral("?");
            for (int i = 1; i < v.size(); ++i)
                segni += QStringLiteral(", ?");
            scriviOrdini(QStringLiteral("INSERT INTO ORDNETC (%1) VALUES (%2)").arg(campi, segni), v);
        }
    }
};

// The agent's keyboard: every key goes to the widget that has the focus.
inline QWidget* fuoco()
{
    // May be null when no widget has the focus.
    QWidget* w = QApplication::focusWidget();
    return w;
}
inline void tasto(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    QWidget* w = fuoco();
    // On failure QVERIFY2 returns only from this helper; the calling test goes on unless it checks
    // for failure itself.
    QVERIFY2(w, "nothing has the focus");
    QTest::keyClick(w, k, m);
}
inline void digita(const QString& testo)
{
    for (const QChar c : testo) {
        // The focus is looked up again for each character, since a key may move it to another
        // widget.
        QWidget* w = fuoco();
        QVERIFY2(w, "nothing has the focus");
        QTest::keyClick(w, c.toLatin1());
    }
}

// The texts of the message boxes shown since Ambiente was built, in the order shown.
inline QStringList messaggi()
{
    QStringList t;
    for (const MessageBox::Shown& s : MessageBox::history())
        t << s.text;
    return t;
}

inline QString cartellaSchermate()
{
    const QString dir = testsupport::buildDir() + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    return dir;
}

inline void schermata(QWidget* w, const QString& nome)
{
    QCoreApplication::processEvents();
    // `nome` must carry a file suffix, from which the picture format is chosen.
    QVERIFY(w->grab().save(cartellaSchermate() + QLatin1Char('/') + nome));
}

} // namespace ordinetest
