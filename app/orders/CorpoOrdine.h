#pragma once

#include "data/Anagrafica.h"
#include "data/ControlloDati.h"

#include <QHash>
#include <QWidget>

#include <array>

#include <memory>
#include <optional>
#include <utility>

struct Globali;
class FlatButton;
class FlexGrid;
class GrigliaRighe;
class ModelloRighe;
class QGroupBox;
class QLabel;
class QLineEdit;

// The order rows panel `frmOrdineCorpo`: the rows grid `grdDati` bound to its data control `Data1`,
// the size strips `flxGrid` (over the grid) and `flxGridSotto` (under it), the row-command strip,
// and the customer, article and colour descriptions of the current row.
class CorpoOrdine : public QWidget
{
    Q_OBJECT
public:
    enum class Legame { Nuovo, Modifica, SolaLettura };

    CorpoOrdine(Globali& g, QWidget* parent = nullptr);
    ~CorpoOrdine() override;

    // Column widths of the grid and the strips, and the strips' fixed texts (once per main-window load).
    void caricaload();

    // Points Data1 at the rows of the mode and reads them: the working copy (new order, or a stored
    // order being changed, numbered) or the stored rows of `numero`, read-only. Shows the failure
    // and answers false when the rows cannot be read.
    bool lega(Legame legame, const QString& numero = QString());
    Legame legame() const { return m_legame; }

    // Writes every row typed and not yet written. False, with the message shown, when one could
    // not be written; that row keeps what was typed.
    bool salvaRigheInSospeso();

    // The size strips: the sizes of an article, or grey and empty.
    void mostraTaglie(const TaglieArticolo& t);
    void pulisciTaglie();
    QString nomeTaglia(int colonnaStriscia) const;

    // Enter on a row (total, price, write, move on).
    void confermaRiga();
    // The article or colour lookup for the current row (tipo 1 article, else colour).
    void ApriRicercaRiga(int riga, int tipo);
    // F1: focus to the grid, first column, on the last row the grid shows.
    void vaiAllaGriglia();

    ControlloDati& Data1() { return m_dati; }
    ModelloRighe* modello() const { return m_modello.get(); }
    GrigliaRighe* grdDati;
    FlexGrid* flxGrid;
    FlexGrid* flxGridSotto;
    QGroupBox* cornice;
    QLabel* Label26;
    QLineEdit *Text1, *txtDescArticolo, *txtDescColore, *txtQta, *txtPrezzo;
    FlatButton *cmdf2, *cmdf3, *cmdf4, *cmdf5, *cmdf10, *cmdf9, *cmdReset;
    QLabel *Label34, *Label50;

    // Row checks also while rows are copied by a row command.
    bool CopiaInCorso = false;

    // The row command buttons, in strip order.
    QList<FlatButton*> comandiRiga() const { return {cmdf2, cmdf3, cmdf4, cmdf5, cmdf10, cmdf9, cmdReset}; }

signals:
    // A key on the grid that the order panels do not handle (the row-command keys); set `gestito`.
    void tastoGriglia(int key, Qt::KeyboardModifiers modificatori, bool* gestito);

private:
    void cambioCella(const QModelIndex& attuale, const QModelIndex& precedente);
    void tasto(int key, Qt::KeyboardModifiers modificatori, bool* gestito);
    void tastoDestro(const QPoint& pos);
    void scriviPrezzo(int riga, const QString& articolo);
    qlonglong quantitaRiga(int riga) const;
    double prezzoArticolo(const QString& articolo, QString* messaggio);
    void togliTaglieMancanti(int riga, const TaglieArticolo& t);
    bool tagliaAmmessa(int riga, int col);
    bool salvaRiga(int riga);
    void avvisaRigaNonScritta(int riga);
    QString cella(int riga, int col) const;
    void imposta(int riga, int col, const QVariant& valore);
    void vaiDopo(int riga, int col);
    bool solaLettura() const { return m_legame == Legame::SolaLettura; }
    void registra(const QString& evento);

    Globali& m_g;
    ControlloDati m_dati;
    std::unique_ptr<ModelloRighe> m_modello;
    Legame m_legame = Legame::Nuovo;
    bool m_inCambio = false;
    QString m_articoloStrisce; // article whose sizes the strips show
    TaglieArticolo m_taglieStrisce;
    // The sizes each article of the rows has, read once per binding.
    QHash<QString, std::array<bool, 20>> m_taglieArticoli;
    // The last price read, by article, enterprise, price list and season; forgotten on each binding.
    std::optional<std::pair<QStringList, double>> m_prezzoLetto;
};
