#include "data/DataFolder.h"
#include "data/Database.h"
#include "data/Ordini.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ordivo"));

    const QString dataDir = DataFolder::resolve(QApplication::arguments());
    QString error;
    if (!DataFolder::prepare(dataDir, DataFolder::assetDir(), &error)) {
        QMessageBox::critical(nullptr, QStringLiteral("Ordivo"),
                              QStringLiteral("Impossibile preparare la cartella dati / Cannot prepare the data folder\n%1")
                                  .arg(error));
        return 1;
    }

    QString riga;
    try {
        const auto s = leggiSettaggi(dataDir + QStringLiteral("/Ordini.mdb"), QStringLiteral("IT"));
        riga = s ? QStringLiteral("Ditta %1, Agente %2, Stagione %3, Lingua %4")
                       .arg(s->ditta, s->agenteNullo ? QStringLiteral("(null)") : s->agente, s->stagione, s->lingua)
                 : QStringLiteral("(no settings row)");
    } catch (const DbError& e) {
        riga = QStringLiteral("Errore connessione database (Operazione: lettura settaggi) \n") + e.message();
    }

    QWidget window;
    window.setWindowTitle(QStringLiteral("Ordivo"));
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("<h2>Ordivo</h2>")));
    layout->addWidget(new QLabel(dataDir));
    layout->addWidget(new QLabel(riga));
    window.resize(480, 160);
    window.show();
    return app.exec();
}
