#include "Composizione.h"
#include "OrdivoVersion.h"
#include "data/DataFolder.h"
#include "data/Globali.h"
#include "data/VerificaDati.h"
#include "print/StampaOrdine.h"
#include "shell/Finestre.h"
#include "ui/Lingua.h"
#include "shell/IstanzaUnica.h"
#include "ui/MessageBox.h"
#include "shell/MessaggiCabinet.h"
#include "shell/frmSplash.h"
#include "sync/AggiornamentoRiga.h"
#include "sync/AvanziAggiornamento.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool hasArgument(int argc, char** argv, const char* name)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], name) == 0)
            return true;
    return false;
}

// Before any settings are read the terminal's locale is the only hint of the agent's language.
bool terminaleItaliano()
{
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        if (v && *v)
            return std::strncmp(v, "it", 2) == 0;
    }
    return false;
}

void stampaAiuto()
{
    if (terminaleItaliano())
        std::fputs("Uso: ordivo [OPZIONI]\n"
                   "Raccolta ordini per gli agenti di commercio: clienti, ordini, stampa, archivio,\n"
                   "statistiche e scambio dati con la sede.\n"
                   "\n"
                   "  --data-dir CARTELLA   la cartella dati dell'agente (altrimenti $ORDIVO_HOME,\n"
                   "                        altrimenti $XDG_DATA_HOME/Ordivo)\n"
                   "  --prepare-only        prepara la cartella dati e termina\n"
                   "  --pdf ORDINE FILE     scrive l'ordine stampato in un PDF, senza finestre\n"
                   "  --update [Anagrafica|Ordini|Entrambi]\n"
                   "                        esegue l'aggiornamento con la sede, senza finestre\n"
                   "  -h, --help            mostra questo testo\n"
                   "  --version             mostra la versione\n"
                   "\n"
                   "Senza opzioni apre il programma. Stato di uscita: 0 riuscito, 1 errore,\n"
                   "2 tipo di aggiornamento sconosciuto.\n",
                   stdout);
    else
        std::fputs("Usage: ordivo [OPTIONS]\n"
                   "Order entry for travelling sales agents: customers, orders, printing, archive,\n"
                   "statistics and data exchange with the head office.\n"
                   "\n"
                   "  --data-dir DIR        the agent's data folder (else $ORDIVO_HOME,\n"
                   "                        else $XDG_DATA_HOME/Ordivo)\n"
                   "  --prepare-only        make the data folder ready and exit\n"
                   "  --pdf ORDER FILE      write the printed order to a PDF, without windows\n"
                   "  --update [Anagrafica|Ordini|Entrambi]\n"
                   "                        run the update with the head office, without windows\n"
                   "  -h, --help            show this text\n"
                   "  --version             show the version\n"
                   "\n"
                   "Without options the program opens. Exit status: 0 success, 1 failure,\n"
                   "2 unknown update type.\n",
                   stdout);
}

// Modes for installers, support staff and scripts. They open no window and need no display, so
// they are decided before any application object exists (a QApplication aborts without one).
int runHeadless(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Ordivo"));
    const QString dataDir = DataFolder::resolve(QCoreApplication::arguments());
    QString error;
    if (!DataFolder::prepare(dataDir, DataFolder::assetDir(), &error)) {
        std::fprintf(stderr, "%s\n",
                     qPrintable(QStringLiteral("Impossibile preparare la cartella dati %1 / Cannot prepare the data folder %1: %2")
                                    .arg(dataDir, error)));
        return 1;
    }
    if (hasArgument(argc, argv, "--update")) {
        // The run replaces databases the windowed program may have open: never beside it.
        IstanzaUnica istanza(dataDir);
        switch (istanza.prova()) {
        case IstanzaUnica::Esito::Acquisita:
            break;
        case IstanzaUnica::Esito::InUso:
            std::fprintf(stderr, "%s\n",
                         qPrintable(QStringLiteral("Ordivo è già in uso su %1: chiuderlo prima dell'aggiornamento. / Ordivo is running on %1: close it before the update.")
                                        .arg(dataDir)));
            return 1;
        case IstanzaUnica::Esito::Impossibile:
            std::fprintf(stderr, "%s\n", qPrintable(istanza.messaggioImpossibile()));
            return 1;
        }
        return aggiornaDaRigaDiComando(dataDir, QCoreApplication::arguments());
    }
    // --prepare-only: make the data folder, check that it can be read, start nothing.
    const VerificaDati::Esito dati = VerificaDati::verifica(dataDir, true);
    if (!dati.ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(dati.errore));
        return 1;
    }
    if (!dati.avviso.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(dati.avviso));
    return 0;
}

// --pdf paints, so it needs a GUI application, on the offscreen platform: no display is needed.
int runPdf(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Ordivo"));
    const QString dataDir = DataFolder::resolve(QCoreApplication::arguments());
    // A document made from data that cannot be read would look like an order and be wrong.
    const VerificaDati::Esito dati = VerificaDati::verifica(dataDir, false);
    if (!dati.ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(dati.errore));
        return 1;
    }
    QString messaggi;
    const int esito = esportaPdfOrdine(dataDir,
                                       QCoreApplication::arguments(), &messaggi);
    if (!messaggi.isEmpty())
        std::fputs(messaggi.toUtf8().constData(), stderr);
    return esito;
}

}

int main(int argc, char** argv)
{
    if (hasArgument(argc, argv, "--help") || hasArgument(argc, argv, "-h")) {
        stampaAiuto();
        return 0;
    }
    if (hasArgument(argc, argv, "--version")) {
        std::fputs("ordivo " ORDIVO_VERSION "\n", stdout);
        return 0;
    }
    if (hasArgument(argc, argv, "--prepare-only") || hasArgument(argc, argv, "--update"))
        return runHeadless(argc, argv);
    if (hasArgument(argc, argv, "--pdf"))
        return runPdf(argc, argv);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ordivo"));
    QApplication::setApplicationVersion(QStringLiteral(ORDIVO_VERSION));
    // Lets the desktop match the windows to the menu entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("it.ordivo.Ordivo"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("it.ordivo.Ordivo")));
    // The program ends when its last window is unloaded, hidden ones included.
    QApplication::setQuitOnLastWindowClosed(false);
    installaMessaggiCabinet();

    const QString dataDir = DataFolder::resolve(QApplication::arguments());
    QString error;
    if (!DataFolder::prepare(dataDir, DataFolder::assetDir(), &error)) {
        // No settings yet, hence both languages at once.
        MessageBox::inform(nullptr, MessageBox::Critical, QStringLiteral("Ordivo"),
                           QStringLiteral("Impossibile preparare la cartella dati %1\nCannot prepare the data folder %1\n\n%2")
                               .arg(dataDir, error));
        return 1;
    }

    Globali g;
    g.dataDir = dataDir;
    // Italian until the settings say otherwise: the first-run window speaks it too.
    impostaLinguaQt(g.gLingua);
    Finestre finestre(g);
    finestre.setAlTermine([] { QCoreApplication::quit(); });
    componiFinestre(finestre, g);

    IstanzaUnica istanza(dataDir);
    frmSplash splash(g, &finestre, istanza);
    if (!splash.avvia())
        return 0;
    AvanziAggiornamento::rimuovi(dataDir);
    splash.show();
    return app.exec();
}
