#pragma once

#include "orders/OspiteOrdine.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

struct Globali;
class CorpoOrdine;
class FlatButton;
class RiepilogoOrdine;
class TestataOrdine;
class QWidget;

// The order in progress on the main window: the order toolbar, the header, rows and summary panels,
// and the passage between them in each entry mode (new order, stored order viewed, stored order
// being changed). The mode lives in Globali (gOrdineMostrato, gModificaInCorso, …).
class OrdineInCorso : public QObject
{
    Q_OBJECT
public:
    // Builds the toolbar under the main window's title strip and fills the three order panels.
    OrdineInCorso(Globali& g, OspiteOrdine& ospite);

    OspiteOrdine& ospite() { return m_ospite; }
    ~OrdineInCorso() override;

    // "Nuovo Ordine": a new order with its proposed number and today's date, header in front.
    void nuovoOrdine();
    // cmdTestata: the header in front, locked once the rows were reached.
    void mostraTestata();
    // cmdOrdine: the header checks, then the rows.
    void passaAlleRighe();
    // cmdModificaOrdine: the stored order on screen becomes editable in the working copy.
    void modificaOrdine();
    // cmdNote: the rows written and checked, then the summary. The check is `ControllaOrdine`.
    void passaAlRiepilogo();
    // cmdEsci: leave the order, after confirmation in an editable mode.
    void esci();

    // Shows a stored order read-only, its header filled and locked (the archive's "Mostra Ordine").
    // False, with nothing changed, when there is no such order.
    bool mostraOrdineArchiviato(const QString& numero);

    // Locks (true) or unlocks the header's number, date and lookup buttons.
    void BloccaTestata(bool blocca);
    // Copies the stored rows of the number in the header into the working copy and binds the grid to
    // it. False when the copy failed: the previous working copy is untouched and the agent was told.
    bool CaricaOrdine();

    // The header lookups: "consegna", "clienti", "listino".
    void apriRicerca(const QString& tipo);

    // The header checks again when the header could be edited since they last passed; on failure
    // the header comes in front, editable, with the message shown. True when the header holds.
    bool testataControllata();
    // A save refused because another stored order has `numero`: the header check's message with the
    // first free number, and the number box in front to change it.
    void numeroGiaUsato(const QString& numero);
    // A save refused for its order date: the header's date message and the date box in front.
    void dataNonValida();

    // The number under which this order is stored (six digits), empty while it is not.
    QString numeroProprio() const { return m_numeroProprio; }
    void setNumeroProprio(const QString& numero) { m_numeroProprio = numero; }

    // Back to the season of the settings after a stored order of another season was shown.
    void ripristinaStagione();

    // The row check run before the summary; unset means every row passes.
    std::function<bool()> ControllaOrdine;
    // True when the order was stored and nothing changed since: leaving asks nothing.
    std::function<bool()> InvariatoDalSalvataggio;

    // The order number in the header.
    QString numeroOrdine() const;

    TestataOrdine* testata() const { return m_testata; }
    CorpoOrdine* corpo() const { return m_corpo; }
    RiepilogoOrdine* riepilogo() const { return m_riepilogo; }
    QWidget* barra() const { return m_barra; }

    FlatButton *cmdEsci, *cmdTestata, *cmdOrdine, *cmdNote, *cmdModificaOrdine, *cmdStampa;

signals:
    // cmdStampa pressed while enabled, with the order number of the header.
    void stampaOrdine(const QString& numero);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool modalitaModificabile() const;
    bool controllaTestata();
    void mostraPannello(OspiteOrdine::Pannello p);
    void nascondiPannello(OspiteOrdine::Pannello p);
    void svuotaTestata();
    void mostraCliente(const QString& conto);
    // The number-in-use message with the first free number, Italian and English.
    std::pair<QString, QString> messaggiNumeroInUso(const QString& numero) const;
    // The header in front and open, the field of the last failed check focused.
    void testataDaCorreggere();

    Globali& m_g;
    OspiteOrdine& m_ospite;
    // The rows grid is sized once per load of the main window, on the first way into the rows.
    bool m_primoCaricamento = true;
    QWidget* m_barra = nullptr;
    TestataOrdine* m_testata = nullptr;
    CorpoOrdine* m_corpo = nullptr;
    RiepilogoOrdine* m_riepilogo = nullptr;
    QString m_numeroProprio; // the number under which this order is stored, when it is
    // The header was editable since its checks last passed: they run again before going on.
    bool m_testataDaControllare = false;
    QWidget* m_campoDaCorreggere = nullptr;
    // The season in force before a stored order of another season was shown.
    std::optional<QString> m_stagioneSettaggi;
};
