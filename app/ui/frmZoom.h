#pragma once

#include "data/RipetiColori.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QHash>
#include <QPoint>
#include <QSet>
#include <QString>

#include <memory>

struct Globali;
class RegistroFinestre;
class FlexGrid;
class QKeyEvent;
class QTimer;

namespace Ui {
class frmZoom;
}

// The lookup dialog: lists the rows of one kind of master data, orders them by any column
// (heading click or Space), searches by the start of a value as the agent types in the search box
// (in the column the agent chose, or else the one what is typed suggests), moves with the keyboard
// and confirms one row. In consultation it only browses; in colour repeat several
// colours are ticked and the source order row is added once per colour to the working copy.
class frmZoom : public QDialog
{
    Q_OBJECT
public:
    enum class Modo { Ricerca, Consultazione, RipetiColori };

    // Load steps run here (English texts when g.gLingua is "IN").
    // Known to the registry given, or else to the one of the window it opens over.
    explicit frmZoom(Globali& g, QWidget* parent = nullptr, RegistroFinestre* registro = nullptr);
    ~frmZoom() override;

    // Opens modally over `opener` for a kind, window size in twips; true when the agent confirmed
    // a choice, which is then in g.gValoreZoom (code) and g.gDescrizioneZoom (description). The
    // opener puts them in its own fields and globals. For an article the sizes have been checked
    // (CaricaTaglie) before the dialog closed. In colour repeat (`colori` the row repeated), true
    // when confirmed: the rows for colori->gColoriScelti are then in the working copy. Messages are
    // shown by the dialog.
    static bool scegli(Globali& g, QWidget* opener, const QString& kind, const QString& titoloIt,
                       const QString& titoloEn, int larghezzaTwips, int altezzaTwips,
                       Modo modo = Modo::Ricerca, const QString& articolo = QString(),
                       RichiestaColori* colori = nullptr);

    // The same in steps, for an opener that adds to the dialog before showing it (the colour
    // consultation fills Label2 with the price and sizes). `prepara` sets the headings, the size,
    // the layout and the list; `esegui` shows it modally, centred on the parent.
    void prepara(const QString& kind, const QString& titoloIt, const QString& titoloEn, int larghezzaTwips,
                 int altezzaTwips, Modo modo = Modo::Ricerca, const QString& articolo = QString(),
                 RichiestaColori* colori = nullptr);
    void mostraDidascalia(const QString& testo); // Label2, under the list
    bool esegui();

    // Highlights the grid's current row (or toggles it in colour repeat) and takes it as the
    // pending choice. `column` -1: column 0 becomes current and the search box shows the
    // description.
    void CheckRiga(float x, float y, int column);

    // State, for the windows that watch the dialog and for tests.
    Modo modo() const { return m_modo; }
    int colonnaCorrente() const { return m_colonna; }
    QString chiaveTipo() const { return m_chiave; }
    bool confermato() const { return m_confermato; }
    // The agent chose the column (heading, arrow keys, a click on a cell, Space).
    bool colonnaScelta() const { return m_colonnaScelta; }

    // How long the search box waits after a key before it searches.
    static constexpr int kPausaRicerca = 150;
    // Rows read before a long list is first shown; the rest follows as soon as the dialog is drawn.
    static constexpr int kPrimaLettura = 1000;
    // Whether the list still lacks rows beyond the first ones read.
    bool listaParziale() const { return m_parziale; }
    // The column a search for `testo` looks in when the agent has chosen none: the code column for
    // digits, else the description or name column.
    static int colonnaPerTesto(const QString& testo, int colonne);
    // The search the pause in typing would start, at once (nothing when the box has not changed).
    void cercaDigitato();

    static const QColor coloreEvidenziato; // 224,224,224
    static const QColor coloreIntestazione; // 175,175,128
    static const QColor coloreTestoColonna; // 125,125,79
    static const QColor coloreSorgente;     // 216,179,179

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void ImpostaZoom();
    void carica(const QString& kind, int column, const QString& filter);
    // A long list shows its first rows at once and reads the rest right after.
    void completaLista(int generazione);
    void RiempiGrigliaZoom(int column);
    void segnaColonna(int column);
    void riordina(int column);
    void cerca();
    // Enter in the search box: one row found is confirmed, several lead to the list, none is said.
    void invioRicerca();
    bool conFiltro() const;
    void scegliColonna(int column);
    void conferma();
    void ripetiColori();
    void esci();
    void tick();
    void grigliaMouseDown(Qt::MouseButton button, const QPoint& pos, int row, int col);
    bool coloriRipetuti() const;
    bool consultazione() const { return m_modo == Modo::Consultazione; }
    QString tipoRicerca(bool perRicerca) const;
    void tastoGiu(int key, bool autoRepeat);
    void tastoSu(int key, bool autoRepeat);
    bool digita(const QKeyEvent* ke);

    Globali& g;
    RegistroFinestre* m_registro;
    std::unique_ptr<Ui::frmZoom> ui;
    QTimer* Timer1;
    Modo m_modo = Modo::Ricerca;
    QString m_chiave;   // kind key: the trimmed, lower-cased Italian heading
    QString m_tipo;     // the kind the opener asked for
    QString m_articolo; // the article whose colours are listed
    int m_colonna = 0;
    bool m_grigliaFocus = false;
    bool m_confermato = false;
    // The colour repeat being answered; one of its own when opened without a row to repeat.
    RichiestaColori m_senzaRiga;
    RichiestaColori* m_colori = &m_senzaRiga;
    bool m_didascalia = false;
    int m_larghezzaTwips = 9025;
    int m_altezzaTwips = 6000;
    // Keys held now, and how often each was pressed since the last tick (so quick taps between
    // two ticks still act, once each).
    QSet<int> m_tastiGiu;
    QHash<int, int> m_tastiPremuti;
    // Letters typed on the list, searched for as they come.
    QString m_digitato;
    QElapsedTimer m_ultimoTasto;
    bool m_ordineDigitato = false; // the order direction before the first letter
    // The search box: the pause timer, the text last searched, the direction of this typing.
    QTimer* m_pausa = nullptr;
    QString m_cercato;
    bool m_cercatoValido = false;
    bool m_ordineRicerca = false;
    bool m_ordineRicercaFissato = false;
    bool m_colonnaScelta = false;
    // The query of the list shown, to read the rest of it.
    bool m_parziale = false;
    int m_generazione = 0;
    QString m_caricoTipo;
    QString m_caricoFiltro;
    int m_caricoColonna = -1;
    bool m_caricoAsc = false;
    // A search of the box keeps what the agent typed in it.
    bool m_tieniTesto = false;
    QPoint m_trascina;
    bool m_trascinando = false;
};
