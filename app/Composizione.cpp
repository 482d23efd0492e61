/*
 * Registers with the Finestre registry a factory for each of three window names, and wires the
 * signals and callbacks each new window needs to the other windows. Every factory builds its
 * window parented to the registry; the lambdas it connects hold only a QPointer to the registry,
 * so they do nothing once the registry is gone. The window itself is the context of each
 * connection, so the connection ends when that window is destroyed. The archive and update windows
 * hide or show the main menu through menuVisibile. The update window reads its options from the
 * menu, and the menu opens the archive or update window by name through riferisci.
 */
#include "Composizione.h"

#include "archive/frmVisualizzaOrd.h"
#include "orders/OrdineInCorso.h"
#include "shell/Finestre.h"
#include "shell/frmMenu.h"
#include "sync/Aggiornamento.h"
#include "sync/frmAggiorna.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

namespace {

// The main window shown or hidden when another window asks, while the registry lasts.
std::function<void()> menuVisibile(Finestre& finestre, bool visibile)
{
    // The registry is held by QPointer rather than by reference, because a window can outlive it
    // and a late signal must then be ignored.
    return [reg = QPointer<Finestre>(&finestre), visibile] {
        if (reg)
            reg->menu()->setVisible(visibile);
    };
}

QWidget* creaArchivio(Finestre& finestre, Globali& g)
{
    auto* w = new frmVisualizzaOrd(g, &finestre);
    QPointer<Finestre> reg(&finestre);
    // With `w` as context, these connections are dropped when the archive window is deleted.
    QObject::connect(w, &frmVisualizzaOrd::nascondiMenu, w, menuVisibile(finestre, false));
    QObject::connect(w, &frmVisualizzaOrd::mostraMenu, w, menuVisibile(finestre, true));
    // The callback answers false when the registry is gone or the menu has no order in progress.
    // Otherwise it passes on the result of mostraOrdineArchiviato.
    w->setMostraOrdine([reg](const QString& numero) {
        if (!reg)
            return false;
        frmMenu* menu = reg->menu();
        return menu->ordine() && menu->ordine()->mostraOrdineArchiviato(numero);
    });
    return w;
}

QWidget* creaAggiornamento(Finestre& finestre, Globali& g)
{
    auto* w = new frmAggiorna(g, &finestre);
    QPointer<Finestre> reg(&finestre);
    QObject::connect(w, &frmAggiorna::mostraMenu, w, menuVisibile(finestre, true));
    w->setOpzioniMostrate([reg]() -> std::optional<OpzioniAggiornamento> {
        // qobject_cast gives null when nothing comes back under "frmMenu" or it is not a frmMenu.
        // Both cases yield nullopt, meaning no options.
        auto* menu = reg ? qobject_cast<frmMenu*>(reg->caricata(QStringLiteral("frmMenu"))) : nullptr;
        if (!menu)
            return std::nullopt;
        OpzioniAggiornamento o;
        o.tipo = menu->tipoAggiornamento();
        o.attendiCreazioneAnagrafica = menu->attendiCreazioneAnagrafica();
        o.compattaAnagrafica = menu->compattaAnagrafica();
        o.nonCancellaSuServer = menu->nonCancellaSuServer();
        return o;
    });
    return w;
}

QWidget* creaMenu(Finestre& finestre, Globali& g)
{
    auto* menu = new frmMenu(g, &finestre);
    QPointer<Finestre> reg(&finestre);
    QObject::connect(menu, &frmMenu::archivioRichiesto, menu, [reg](bool statistiche) {
        if (!reg)
            return;
        // The static_cast relies on the name: componiFinestre registers "frmVisualizzaOrd" with a
        // factory that returns a frmVisualizzaOrd.
        auto* f = static_cast<frmVisualizzaOrd*>(reg->riferisci(QStringLiteral("frmVisualizzaOrd")));
        if (!f)
            return;
        if (statistiche)
            f->mostraStatistiche();
        else
            f->mostraArchivio();
    });
    // One helper serves both the update and the backup request; only the mode passed to apri
    // differs.
    auto apriAggiornamento = [reg](frmAggiorna::Modo modo) {
        if (!reg)
            return;
        if (auto* f = static_cast<frmAggiorna*>(reg->riferisci(QStringLiteral("frmAggiorna"))))
            f->apri(modo);
    };
    QObject::connect(menu, &frmMenu::aggiornamentoRichiesto, menu, [apriAggiornamento] { apriAggiornamento(frmAggiorna::Aggiornamento); });
    QObject::connect(menu, &frmMenu::backupRichiesto, menu, [apriAggiornamento] { apriAggiornamento(frmAggiorna::Backup); });
    return menu;
}

} // namespace

void componiFinestre(Finestre& finestre, Globali& g)
{
    // The factories capture `finestre` and `g` by reference, so both must stay alive for as long
    // as the registry can call them.
    finestre.setFabbrica(QStringLiteral("frmVisualizzaOrd"), [&finestre, &g] { return creaArchivio(finestre, g); });
    finestre.setFabbrica(QStringLiteral("frmAggiorna"), [&finestre, &g] { return creaAggiornamento(finestre, g); });
    finestre.setFabbrica(QStringLiteral("frmMenu"), [&finestre, &g] { return creaMenu(finestre, g); });
}
