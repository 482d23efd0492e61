/*
 * Prepares a private data folder for the lookup tests and lets a test drive modal dialogs.
 * Cartella builds the folder through provacartella::prepara with the master data in kAnagrafica.
 * quandoAperto must be called before the code that opens the dialog, because it only schedules its
 * work on the event loop and runs inside the dialog's own loop once that is blocking.
 */
#pragma once
// A private data folder for the lookup tests: the delivered order database and a small master-data
// file made from the delivered schema.
#include "data/Database.h"
#include "data/Globali.h"
#include "ui/MessageBox.h"

#include "CartellaProva.h"
#include "TestFolder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace zoomtest {

// Master data with deliberately awkward rows: a company without a name, an agent with no
// customers, customer names with a quote, an ampersand, a percent sign or leading digits, a
// customer of another agent, an article whose size type has no row, and a fabric variant of
// another season.
inline const char* kAnagrafica = R"SQL(
INSERT INTO ditte (Ditta, ragSociale) VALUES ('01', 'Alfa Moda'), ('02', 'Beta Tessile'), ('03', NULL);
INSERT INTO agenti (agente, ditta, ragionesociale) VALUES ('A1', '01', 'Rossi Mario'), ('A2', '01', 'Bianchi Carlo'),
    ('A9', '01', 'Senza Clienti');
INSERT INTO Stagione (CodStag, CodDitta, Descrizione) VALUES ('PE27', '01', 'Primavera Estate 2027');
INSERT INTO AgentiStagioni (Agente, Ditta, CodStag) VALUES ('A1', '01', 'PE27');
INSERT INTO clienti (conto, ditta, agente, ragionesociale, indirizzo, "località", provincia, nazione) VALUES
    ('C001', '01', 'A1', 'Rossi Abbigliamento', 'Via Roma 1', 'Milano', 'MI', 'IT'),
    ('C002', '01', 'A1', 'D''Amico Sport', 'Via Po 2', 'Torino', 'TO', 'IT'),
    ('C003', '01', 'A1', 'Romano Boutique', 'Corso Italia 3', 'Roma', 'RM', 'IT'),
    ('C004', '01', 'A1', 'Bianchi & Figli', 'Piazza Duomo 4', 'Firenze', 'FI', 'IT'),
    ('C005', '01', 'A1', '100% Moda', 'Via Verdi 5', 'Bari', 'BA', 'IT'),
    ('C006', '01', 'A1', '1000 Idee', 'Via Dante 6', 'Napoli', 'NA', 'IT'),
    ('C099', '01', 'A2', 'Cliente di un altro', 'Via Lontana', 'Palermo', 'PA', 'IT');
INSERT INTO Listini (Listino, Descrizione, stagione, ditta, articolo, PrezzoEuro) VALUES
    ('0006', 'Listino base', 'PE27', '01', 'AB120', 120.5),
    ('0007', 'Ingrosso', 'PE27', '01', 'AB120', 100);
INSERT INTO articoli (articolo, descrizione, famiglia, ditta, stagione, TipoTaglia) VALUES
    ('AB120', 'Giacca lana', 'Giacche', '01', 'PE27', 'T1'),
    ('AB130', 'Pantalone', 'Pantaloni', '01', 'PE27', 'T1'),
    ('ZZ999', 'Campione', 'Varie', '01', 'PE27', 'NOPE');
INSERT INTO Taglie (DITTA, TIPOTAG, DESCRIZIONE, TAGLIA1, TAGLIA2, TAGLIA3, TAGLIA4)
    VALUES ('01', 'T1', 'Uomo', '44', '46', '48', '50');
INSERT INTO Colori (colore, "desc", Articolo, Ditta) VALUES
    ('001', 'Nero', 'AB120', '01'), ('002', 'Blu', 'AB120', '01'), ('003', 'Grigio', 'AB120', '01'),
    ('004', 'Rosso', 'AB120', '01');
INSERT INTO VariantiTessuti (IdVariante, IdArticolo, IdDitta, IdStagione) VALUES
    ('001', 'AB120', '01', 'PE27'), ('002', 'AB120', '01', 'PE27'), ('003', 'AB120', '01', 'PE27'),
    ('004', 'AB120', '01', 'AI26');
INSERT INTO consegna (codConsegna, Descrizione, dataRif) VALUES ('C1', 'Gennaio', '00083000');
)SQL";

// Owns the temporary folder and the Globali describing it; both go with the object.
struct Cartella
{
    QTemporaryDir tmp;
    Globali g;

    Cartella()
    {
        provacartella::prepara(tmp, kAnagrafica, g);
    }

    // The master data file inside the folder.
    QString anagrafica() const { return tmp.filePath(QStringLiteral("Anagrafica.mdb")); }
};

// Runs `azione` as soon as a modal dialog is up (the opener's call blocks meanwhile); the dialog
// is closed afterwards if the actions left it open, so a failing test never hangs.
template <typename Dialogo>
void quandoAperto(std::function<void(Dialogo*)> azione)
{
    // A zero delay runs the lambda once control returns to an event loop, here the modal loop that
    // the opener's call starts.
    QTimer::singleShot(0, [azione] {
        Dialogo* d = nullptr;
        // Polls up to 5 seconds for a modal dialog of the expected type; on failure the macro
        // returns from the lambda and azione never runs.
        QTRY_VERIFY_WITH_TIMEOUT((d = qobject_cast<Dialogo*>(QApplication::activeModalWidget())) != nullptr, 5000);
        QVERIFY(QTest::qWaitForWindowExposed(d));
        azione(d);
        // Rejects only a dialog that is still the active modal, which ends its loop and unblocks
        // the opener.
        if (QApplication::activeModalWidget() == d)
            d->reject();
    });
}

// Creates the screenshot folder in the build directory if needed and returns its path.
inline QString cartellaSchermate()
{
    const QString dir = testsupport::buildDir() + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    return dir;
}

} // namespace zoomtest
