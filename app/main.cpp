#include "data/DataFolder.h"
#include "data/Globali.h"
#include "shell/Finestre.h"
#include "shell/IstanzaUnica.h"
#include "shell/MessageBox.h"
#include "shell/frmSplash.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ordivo"));
    // The program ends when its last window is unloaded, hidden ones included.
    QApplication::setQuitOnLastWindowClosed(false);

    const QString dataDir = DataFolder::resolve(QApplication::arguments());
    QString error;
    if (!DataFolder::prepare(dataDir, DataFolder::assetDir(), &error)) {
        // No settings yet, hence both languages at once.
        MessageBox::inform(nullptr, MessageBox::Critical, QStringLiteral("Ordivo"),
                           QStringLiteral("Impossibile preparare la cartella dati %1\nCannot prepare the data folder %1\n\n%2")
                               .arg(dataDir, error));
        return 1;
    }
    // Used by installers and tests: make the data folder, start nothing.
    if (QApplication::arguments().contains(QStringLiteral("--prepare-only")))
        return 0;

    Globali g;
    g.dataDir = dataDir;
    Finestre finestre(g);
    finestre.setAlTermine([] { QCoreApplication::quit(); });

    IstanzaUnica istanza(dataDir);
    frmSplash splash(g, istanza);
    if (!splash.avvia())
        return 0;
    splash.show();
    return app.exec();
}
