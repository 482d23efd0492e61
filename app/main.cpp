#include "data/DataFolder.h"
#include "data/Globali.h"
#include "print/StampaOrdine.h"
#include "shell/Finestre.h"
#include "shell/Lingua.h"
#include "shell/IstanzaUnica.h"
#include "shell/MessageBox.h"
#include "shell/MessaggiCabinet.h"
#include "shell/frmSplash.h"
#include "sync/AggiornamentoRiga.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdio>
#include <cstring>

namespace {

bool hasArgument(int argc, char** argv, const char* name)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], name) == 0)
            return true;
    return false;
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
        if (!istanza.acquisisci()) {
            std::fprintf(stderr, "%s\n",
                         qPrintable(QStringLiteral("Ordivo è già in uso su %1: chiuderlo prima dell'aggiornamento. / Ordivo is running on %1: close it before the update.")
                                        .arg(dataDir)));
            return 1;
        }
        return aggiornaDaRigaDiComando(dataDir, QCoreApplication::arguments());
    }
    // --prepare-only: make the data folder, start nothing.
    return 0;
}

// --pdf paints, so it needs a GUI application, on the offscreen platform: no display is needed.
int runPdf(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Ordivo"));
    QString messaggi;
    const int esito = esportaPdfOrdine(DataFolder::resolve(QCoreApplication::arguments()),
                                       QCoreApplication::arguments(), &messaggi);
    if (!messaggi.isEmpty())
        std::fputs(messaggi.toUtf8().constData(), stderr);
    return esito;
}

}

int main(int argc, char** argv)
{
    if (hasArgument(argc, argv, "--prepare-only") || hasArgument(argc, argv, "--update"))
        return runHeadless(argc, argv);
    if (hasArgument(argc, argv, "--pdf"))
        return runPdf(argc, argv);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ordivo"));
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

    IstanzaUnica istanza(dataDir);
    frmSplash splash(g, istanza);
    if (!splash.avvia())
        return 0;
    splash.show();
    return app.exec();
}
