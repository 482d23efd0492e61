/*
 * Turns the filter boxes into a ranking of products or customers. calcola checks the filters
 * through ControllaFiltri. CaricaStatistiche then reads a RisultatoStatistica, and mostraRisultato
 * writes it into the grid, the chart and the totals. m_risultato, m_caricate and m_filtriCaricati
 * move together: a result counts as loaded only with the snapshot of the panel (statoFiltri) taken
 * when it was read. A heading click sorts that result in memory only while the panel still matches
 * that snapshot. Refused filters and read errors clear all three along with the grid and chart.
 * The CSV export works from the loaded result, and the report works from the grid as it is shown.
 */
#include "archive/PannelloStatistiche.h"
#include "ui_PannelloStatistiche.h"

#include "archive/ComandiPannello.h"
#include "data/Database.h"
#include "data/Formati.h"
#include "data/Globali.h"
#include "data/Ordini.h"
#include "ui/SceltaFile.h"

#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>

using namespace comandiPannello;

namespace {

// "0000", "000000": numbers padded with zeros; anything else stays as typed.
QString zeri(const QString& testo, int cifre)
{
    // Leading and trailing spaces are dropped first. For example, " 42 " with six digits gives
    // "000042", while "-3" or "A1" come back trimmed but unpadded.
    const QString t = testo.trimmed();
    bool ok = false;
    const qlonglong n = t.toLongLong(&ok);
    return ok && n >= 0 ? formatoZeri(n, cifre) : t;
}

} // namespace

PannelloStatistiche::PannelloStatistiche(Globali& g, QWidget* parent)
    : QGroupBox(parent), m_g(g), ui(new Ui::PannelloStatistiche)
{
    ui->setupUi(this);
    nomiOriginali({{ui->txtStagione, "Text1"},
                   {ui->chkDaInviare, "Check9"},
                   {ui->chkInviati, "Check7"},
                   {ui->chkSospesi, "Check8"},
                   {ui->chkPerQuantita, "Check2"},
                   {ui->chkPerPrezzo, "Check1"},
                   {ui->chkTuttiArticoli, "Check3"},
                   {ui->chkSoloArticolo, "Check4"},
                   {ui->txtArticolo, "Text7"},
                   {ui->chkTuttiClienti, "Check5"},
                   {ui->chkSoloCliente, "Check6"},
                   {ui->txtCliente, "Text8"},
                   {ui->chkTuttiColori, "Check11"},
                   {ui->chkSoloColore, "Check10"},
                   {ui->txtColore, "Text12"},
                   {ui->optTop5, "Option1"},
                   {ui->optTop10, "Option2"},
                   {ui->optTutti, "Option3"},
                   {ui->lblAttesaGriglia, "Label24"},
                   {ui->txtNumeroOrdini, "Text9"},
                   {ui->txtTotaleQuantita, "Text10"},
                   {ui->txtTotaleValore, "Text11"}});
    ui->txtStagione->setValidator(soloCaratteri(ui->txtStagione, "[0-9A-Za-z]*"));
    ui->txtDataInizio->setValidator(soloCaratteri(ui->txtDataInizio, "[0-9/]*"));
    ui->txtDataFine->setValidator(soloCaratteri(ui->txtDataFine, "[0-9/]*"));
    ui->txtCliente->setValidator(soloCaratteri(ui->txtCliente, "[0-9]*"));
    // Rank, average, quantity and value: numbers, on the right.
    for (int c : {0, 3, 4, 5})
        ui->flxStatistiche->setColAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    // The first pane gets three fifths of the room and the second two fifths.
    ui->divisoreStatistiche->setStretchFactor(0, 3);
    ui->divisoreStatistiche->setStretchFactor(1, 2);

    alClic(ui->cmdStat_Art, this, [this] { calcola(ModoStatistica::Articolo); });
    alClic(ui->cmdStat_Cli, this, [this] { calcola(ModoStatistica::Clienti); });
    alClic(ui->cmdStat_Stampa, this, [this] { emit stampaRichiesta(); });
    alClic(ui->cmdEsportaCsv, this, [this] { esportaCsv(); });

    connect(ui->flxStatistiche, &FlexGrid::mouseDown, this, [this](Qt::MouseButton, const QPoint&, int riga, int col) {
        // A heading click re-sorts only when a result is loaded and has rows, and never on column
        // 3. A click on a data row highlights entry riga - 1, because grid row 1 holds the first
        // entry of the ranking.
        if (riga == 0 && col >= 0 && col != 3 && ui->flxStatistiche->rows() > 1 && m_caricate)
            intestazione_Click(col);
        else if (riga >= 1)
            ui->graficoStatistiche->evidenzia(riga - 1);
    });
    connect(ui->flxStatistiche->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& cur) { ui->graficoStatistiche->evidenzia(cur.isValid() ? cur.row() : -1); });

    accoppia(ui->chkPerQuantita, ui->chkPerPrezzo);
    accoppia(ui->chkTuttiArticoli, ui->chkSoloArticolo, ui->txtArticolo);
    accoppia(ui->chkTuttiClienti, ui->chkSoloCliente, ui->txtCliente);
    accoppia(ui->chkTuttiColori, ui->chkSoloColore, ui->txtColore);
    connect(ui->txtArticolo, &QLineEdit::editingFinished, this,
            [this] { ui->txtArticolo->setText(ui->txtArticolo->text().trimmed().toUpper()); });
    // An emptied box stays empty; only typed text is padded to six digits.
    connect(ui->txtCliente, &QLineEdit::editingFinished, this, [this] {
        if (!ui->txtCliente->text().trimmed().isEmpty())
            ui->txtCliente->setText(zeri(ui->txtCliente->text(), 6));
    });
    for (QRadioButton* o : {ui->optTop5, ui->optTop10, ui->optTutti})
        connect(o, &QRadioButton::toggled, this, [this](bool on) {
            // Only the button being switched on reacts, so each change of Top choice redraws once.
            // The redraw comes from memory without a new read, and the Top choice is not part of
            // statoFiltri.
            if (on && m_caricate)
                mostraRisultato();
        });
}

PannelloStatistiche::~PannelloStatistiche() = default;

void PannelloStatistiche::accoppia(QCheckBox* a, QCheckBox* b, QLineEdit* codice)
{
    // A two-way switch: checking one unchecks the other, unchecking one checks the other.
    auto coppia = [this, codice](QCheckBox* questa, QCheckBox* altra, bool solo) {
        // The blocker keeps the other box's own handler from running, so that handler cannot flip
        // this box back. For that reason, this handler alone also sets the code box.
        connect(questa, &QCheckBox::toggled, this, [altra, codice, solo](bool on) {
            if (altra->isChecked() == on) {
                const QSignalBlocker blocco(altra);
                altra->setChecked(!on);
            }
            if (codice) {
                // The first box of a pair is the "all" switch and the second the "only" one.
                // Checking chkSoloArticolo enables txtArticolo and gives it focus; checking
                // chkTuttiArticoli disables it. The quantity and price pair has no code box.
                const bool attivo = solo ? on : !on;
                codice->setEnabled(attivo);
                if (attivo)
                    codice->setFocus();
            }
        });
    };
    coppia(a, b, false);
    coppia(b, a, true);
}

void PannelloStatistiche::apri()
{
    // With iniziali set, the grid gets the six product headings whatever m_modo holds, and no
    // seventh column.
    intestazioni(true);
    ui->flxStatistiche->show();
    ui->lblAttesaGriglia->hide();
    azzeraTotali();
    m_caricate = false;
    m_risultato = {};
    ui->graficoStatistiche->setInglese(m_g.inglese());
    ui->graficoStatistiche->svuota();
    ui->txtStagione->setText(m_g.gStagione);
    // The period start proposed is the first of July of the current calendar year, and the end is
    // today.
    ui->txtDataInizio->setText(QStringLiteral("01/07/") + QString::number(QDate::currentDate().year()));
    ui->txtDataFine->setText(formatoData(QDate::currentDate()));
    ui->cmdEsportaCsv->setText(m_g.testo(QStringLiteral("Esporta CSV"), QStringLiteral("Export CSV")));
}

void PannelloStatistiche::dimensionaColonne()
{
    FlexGrid* grid = ui->flxStatistiche;
    // The seven-column grid, used after a result is shown, adds a narrow last column. For example,
    // with a width of 1000 the description column gets 450 in that layout and 400 in the
    // six-column one.
    const QVector<int> percento = grid->cols() == 7 ? QVector<int>{8, 12, 45, 10, 9, 14, 1}
                                                    : QVector<int>{8, 15, 40, 10, 10, 14};
    // The viewport width is zero before the grid is laid out, so the widget's own width is used
    // until then.
    const int larghezza = grid->viewport()->width() > 0 ? grid->viewport()->width() : grid->width();
    for (int c = 0; c < percento.size() && c < grid->cols(); ++c)
        grid->setColWidth(c, larghezza * percento[c] / 100);
}

void PannelloStatistiche::intestazioni(bool iniziali)
{
    const bool en = m_g.inglese();
    // In customer mode, the second and third headings become code and company name. The last three
    // headings are the same in both languages.
    const bool art = iniziali || m_modo == ModoStatistica::Articolo;
    QStringList h{QStringLiteral("N°"),
                  art ? (en ? QStringLiteral("Product") : QStringLiteral("Articolo"))
                      : (en ? QStringLiteral("Code") : QStringLiteral("Codice")),
                  art ? (en ? QStringLiteral("Description") : QStringLiteral("Descrizione"))
                      : (en ? QStringLiteral("Description") : QStringLiteral("Ragione Sociale")),
                  QStringLiteral("Media Qta"), QStringLiteral("Qta"), QStringLiteral("€")};
    // An empty seventh heading is added only after a result; mostraRisultato reads all seven back
    // from the grid.
    if (!iniziali)
        h << QString();
    ui->flxStatistiche->fill(h, {});
    dimensionaColonne();
}

void PannelloStatistiche::azzeraTotali()
{
    for (QLineEdit* e : {ui->txtNumeroOrdini, ui->txtTotaleQuantita, ui->txtTotaleValore})
        e->setText(QStringLiteral("0"));
}

void PannelloStatistiche::calcola(ModoStatistica modo)
{
    m_modo = modo;
    // Each new calculation resets the direction, so the first sorting click after it sorts
    // ascending.
    m_discendente = false;
    azzeraTotali();
    // A true return means the filters were refused and a message already shown.
    if (ControllaFiltri()) {
        svuota();
        return;
    }
    ui->flxStatistiche->hide();
    ui->lblAttesaGriglia->show();
    attendi();
    // An empty column means an unsorted read with ascending direction, and it leaves m_discendente
    // untouched.
    CaricaStatistiche(QString());
    ui->lblAttesaGriglia->hide();
    ui->flxStatistiche->show();
    attendi();
}

bool PannelloStatistiche::ControllaFiltri()
{
    // Returns true on the first refused filter, so only one message is ever shown. As it goes, it
    // also normalises the boxes it has passed.
    auto errore = [this](const char* it, const char* en) {
        avvisa(m_g, this, QString::fromUtf8(it), QString::fromUtf8(en));
        return true;
    };
    if (ui->txtStagione->text().trimmed().isEmpty())
        return errore("Inserire stagione valida!", "Inserire stagione valida!");
    // The season is padded to four digits and uppercased, for example "7" becomes "0007" and "ab"
    // becomes "AB".
    ui->txtStagione->setText(zeri(ui->txtStagione->text(), 4).toUpper());
    // Text shorter than ten characters is refused before parsing, so only the full dd/mm/yyyy
    // length passes.
    auto dataValida = [](const QLineEdit* e) { return e->text().size() >= 10 && leggiData(e->text()).isValid(); };
    if (!dataValida(ui->txtDataInizio))
        return errore("Inserire Data inizio periodo valida ! (dd/mm/yyyy)",
                      "Please insert a valid starting period date! (dd/mm/yyyy)");
    if (!dataValida(ui->txtDataFine))
        return errore("Inserire Data fine periodo valida! (dd/mm/yyyy)",
                      "Please insert a valid finishing period date! (dd/mm/yyyy)");
    if (!ui->chkInviati->isChecked() && !ui->chkSospesi->isChecked() && !ui->chkDaInviare->isChecked())
        return errore("Selezionare almeno uno Stato ordine", "Please select at least one order state");
    if (!ui->chkPerQuantita->isChecked() && !ui->chkPerPrezzo->isChecked())
        return errore("Selezionare almeno un tipo di Classifica!", "Please select at least one Classifying type!");
    if (!ui->chkTuttiArticoli->isChecked() && !ui->chkSoloArticolo->isChecked())
        return errore("Selezionare almeno un tipo di filtro Articolo!", "Please select at least on type of Product filter!");
    if (ui->chkSoloArticolo->isChecked() && ui->txtArticolo->text().trimmed().isEmpty())
        return errore("Inserire un Articolo valido!", "Please insert a valid Product!");
    ui->txtArticolo->setText(ui->txtArticolo->text().trimmed().toUpper());
    if (!ui->chkTuttiColori->isChecked() && !ui->chkSoloColore->isChecked())
        return errore("Selezionare almeno un tipo di filtro Colore!", "Please select at least one type of Color filter!");
    if (ui->chkSoloColore->isChecked()) {
        if (ui->txtColore->text().trimmed().isEmpty())
            return errore("Inserire un Colore valido!", "Please insert a valid color!");
        // The colour and customer codes are padded only when their "only" box is checked;
        // otherwise their boxes are left as typed.
        ui->txtColore->setText(zeri(ui->txtColore->text(), 6));
    }
    if (!ui->chkTuttiClienti->isChecked() && !ui->chkSoloCliente->isChecked())
        return errore("Selezionare almeno un tipo di filtro Cliente!", "Please select at least one type of Customer filter!");
    if (ui->chkSoloCliente->isChecked()) {
        if (ui->txtCliente->text().trimmed().isEmpty())
            return errore("Inserire un Cliente valido!", "Please insert a valid Customer!");
        ui->txtCliente->setText(zeri(ui->txtCliente->text(), 6));
    }
    return false;
}

FiltriStatistica PannelloStatistiche::filtri() const
{
    FiltriStatistica f;
    f.stagione = ui->txtStagione->text().trimmed();
    f.inizio = leggiData(ui->txtDataInizio->text());
    f.fine = leggiData(ui->txtDataFine->text());
    f.daInviare = ui->chkDaInviare->isChecked();
    f.inviati = ui->chkInviati->isChecked();
    f.sospesi = ui->chkSospesi->isChecked();
    f.perPrezzo = ui->chkPerPrezzo->isChecked();
    // When the "all" box is checked, the article, customer and colour are left at the
    // FiltriStatistica defaults, even if the boxes still hold text.
    if (ui->chkSoloArticolo->isChecked())
        f.articolo = ui->txtArticolo->text().trimmed();
    if (ui->chkSoloCliente->isChecked())
        f.cliente = ui->txtCliente->text().trimmed();
    if (ui->chkSoloColore->isChecked())
        f.colore = ui->txtColore->text().trimmed();
    return f;
}

// Every box and switch the statistics read, as the panel shows them now.
QStringList PannelloStatistiche::statoFiltri() const
{
    QStringList v;
    for (const QLineEdit* e : {ui->txtStagione, ui->txtDataInizio, ui->txtDataFine, ui->txtArticolo, ui->txtCliente, ui->txtColore})
        v << e->text();
    QString caselle;
    // Eleven boxes, joined as one string of '1' and '0' after the six texts. Comparisons with
    // m_filtriCaricati rely on this fixed order, and dates count as changed whenever their text
    // differs.
    for (const QCheckBox* c : {ui->chkPerPrezzo, ui->chkPerQuantita, ui->chkTuttiArticoli, ui->chkSoloArticolo,
                               ui->chkTuttiClienti, ui->chkSoloCliente, ui->chkInviati, ui->chkSospesi,
                               ui->chkDaInviare, ui->chkSoloColore, ui->chkTuttiColori})
        caselle += c->isChecked() ? QLatin1Char('1') : QLatin1Char('0');
    return v << caselle;
}

// Refused filters leave nothing of the last result on screen or in memory.
void PannelloStatistiche::svuota()
{
    // Only the heading row stays.
    ui->flxStatistiche->setRows(1);
    m_risultato = {};
    m_caricate = false;
    m_filtriCaricati.clear();
    ui->graficoStatistiche->svuota();
}

// A heading sorts the rows already read while the panel still asks for them; a panel changed since
// is checked as the commands check it, so a bad date is said instead of read as no limit.
void PannelloStatistiche::intestazione_Click(int col)
{
    // The check runs only when the panel differs from the loaded snapshot. Because it also
    // normalises boxes, the snapshot taken in CaricaStatistiche may still differ afterwards, and a
    // full read follows.
    if (statoFiltri() != m_filtriCaricati && ControllaFiltri()) {
        azzeraTotali();
        svuota();
        return;
    }
    CaricaStatistiche(QString::number(col));
}

void PannelloStatistiche::CaricaStatistiche(const QString& colonna)
{
    bool discendente = false;
    // Columns 0, 3 and 6 and the unsorted read always sort ascending and leave the direction
    // alone. Example: a first click on column 4 sorts ascending and sets m_discendente, and the
    // next sortable click, on any column, sorts descending.
    if (!colonna.isEmpty() && colonna != QLatin1String("3") && colonna != QLatin1String("0")
        && colonna != QLatin1String("6")) {
        // Every sorted load flips the direction: clicks alternate ascending and descending.
        discendente = m_discendente;
        m_discendente = !m_discendente;
    }
    // The snapshot is taken before the read, so it describes the very filters filtri() passes on.
    const QStringList stato = statoFiltri();
    if (!colonna.isEmpty() && m_caricate && stato == m_filtriCaricati) {
        // In-memory sort, using the same quantity or price choice the read would use.
        OrdinaStatistica(m_risultato, ui->chkPerPrezzo->isChecked(), colonna, discendente);
        mostraRisultato();
        return;
    }
    try {
        m_risultato = ::CaricaStatistiche(m_g, m_modo, filtri(), colonna, discendente);
    } catch (const DbError& e) {
        m_risultato = {};
        m_caricate = false;
        m_filtriCaricati.clear();
        ui->flxStatistiche->setRows(1);
        ui->graficoStatistiche->svuota();
        avvisaErrore(m_g, this, e.message());
        return;
    }
    m_caricate = true;
    m_filtriCaricati = stato;
    // No matching order or no ranking: an empty list and zero totals, said once to the agent.
    if (m_risultato.ordini == 0)
        avvisa(m_g, this, QStringLiteral("Nessun ordine trovato con le condizioni impostate!"),
               QStringLiteral("No order match the filter criteria!"));
    ui->lblWait->show();
    attendi();
    mostraRisultato();
    ui->lblWait->hide();
}

// Caps the entries at the Top choice, for example 5 when there are 12 entries and Top 5 is chosen.
int PannelloStatistiche::righeMostrate() const
{
    const int n = static_cast<int>(m_risultato.righe.size());
    if (ui->optTop5->isChecked())
        return std::min(n, 5);
    if (ui->optTop10->isChecked())
        return std::min(n, 10);
    return n;
}

void PannelloStatistiche::mostraRisultato()
{
    FlexGrid* grid = ui->flxStatistiche;
    intestazioni(false);
    QStringList h;
    for (int c = 0; c < 7; ++c)
        h << grid->textMatrix(0, c);
    const bool en = m_g.inglese();
    // Separators of the language the agent reads.
    const QLocale locale(en ? QLocale::English : QLocale::Italian);
    const int n = righeMostrate();
    // Top 5 and Top 10 keep their row count even with fewer entries.
    int righeGriglia = n;
    if (ui->optTop5->isChecked())
        righeGriglia = 5;
    else if (ui->optTop10->isChecked())
        righeGriglia = 10;
    // With no entries the grid keeps only its heading, even under Top 5 or Top 10. Otherwise
    // padding rows stay blank, for example 3 entries under Top 10 give 7 empty rows.
    if (m_risultato.righe.isEmpty())
        righeGriglia = 0;
    QVector<QString> celle;
    celle.reserve(righeGriglia * 7);
    for (int i = 0; i < righeGriglia; ++i) {
        if (i >= n) {
            for (int c = 0; c < 7; ++c)
                celle << QString();
            continue;
        }
        const RigaStatistica& x = m_risultato.righe[i];
        // The average divides each entry's quantity by the number of orders in the whole result,
        // for example 120 pieces over 40 orders gives 3.
        celle << QString::number(i + 1) << x.codice << x.descrizione
              << formattaNumero(x.quantita / m_risultato.ordini, QStringLiteral("###,##0.#0"), locale)
              << QString::number(x.quantita, 'f', 0) << formattaNumero(x.valore, QStringLiteral("###,##0.#0"), locale)
              << QString();
    }
    grid->fill(h, std::move(celle));
    dimensionaColonne();
    ui->graficoStatistiche->mostra(m_risultato, n, ui->chkPerPrezzo->isChecked(), en);
    // The highlight follows the grid's current row, shifted by one because row 1 holds entry 0.
    ui->graficoStatistiche->evidenzia(n > 0 ? grid->row() - 1 : -1);
    // With no orders all three totals show zero, whatever the rows hold.
    if (m_risultato.ordini == 0) {
        azzeraTotali();
        return;
    }
    ui->txtNumeroOrdini->setText(QString::number(m_risultato.ordini));
    ui->txtTotaleQuantita->setText(
        formattaNumero(static_cast<double>(m_risultato.totaleQuantita), QStringLiteral("###,##0"), locale));
    ui->txtTotaleValore->setText(formattaNumero(m_risultato.totaleValore, QStringLiteral("###,##0.#0"), locale));
}

void PannelloStatistiche::esportaCsv()
{
    if (!m_caricate || m_risultato.righe.isEmpty()) {
        avvisa(m_g, this, QStringLiteral("Nessuna classifica da esportare."), QStringLiteral("No ranking to export."));
        return;
    }
    const bool articoli = m_modo == ModoStatistica::Articolo;
    // The name ends with today's date as yyyyMMdd, in the agent's language.
    const QString nome = (articoli ? m_g.testo(QStringLiteral("classifica-articoli-"), QStringLiteral("ranking-products-"))
                                   : m_g.testo(QStringLiteral("classifica-clienti-"), QStringLiteral("ranking-customers-")))
                         + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".csv");
    // The agent's documents when that folder exists, else the program's data folder: never the
    // folder the program happened to be started from.
    QString cartella = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (cartella.isEmpty() || !QFileInfo(cartella).isDir())
        cartella = m_g.dataDir;
    const QString path = SceltaFile::salva(this, m_g.testo(QStringLiteral("Esporta CSV"), QStringLiteral("Export CSV")),
                                           cartella + QLatin1Char('/') + nome, QStringLiteral("CSV (*.csv)"));
    if (path.isEmpty())
        return;
    QStringList h;
    // The empty seventh heading is left out of the export.
    for (int c = 0; c < 6; ++c)
        h << ui->flxStatistiche->textMatrix(0, c);
    QString errore;
    // righeMostrate honours the Top choice but leaves out the blank padding rows the grid shows.
    if (!EsportaCsv(path, h, m_risultato, righeMostrate(), &errore)) {
        avvisa(m_g, this, QStringLiteral("Impossibile scrivere il file ") + path + QStringLiteral("\n") + errore,
               QStringLiteral("Cannot write the file ") + path + QStringLiteral("\n") + errore, MessageBox::Critical);
        return;
    }
    avvisa(m_g, this, QStringLiteral("Classifica esportata in ") + path, QStringLiteral("Ranking exported to ") + path);
}

bool PannelloStatistiche::haRighe() const
{
    // Padding rows count too, so Top 5 or Top 10 makes this true even when fewer entries hold
    // data.
    return ui->flxStatistiche->rows() > 1;
}

DatiStampaStatistiche PannelloStatistiche::datiStampa() const
{
    const FlexGrid* g = ui->flxStatistiche;
    DatiStampaStatistiche d;
    d.inglese = m_g.inglese();
    // The report takes text straight from the grid, numbers already formatted and blank padding
    // rows included.
    for (int c = 0; c < 6; ++c)
        d.intestazioni << g->textMatrix(0, c);
    for (int r = 1; r < g->rows(); ++r) {
        QStringList riga;
        for (int c = 0; c < 6; ++c)
            riga << g->textMatrix(r, c);
        d.righe << riga;
    }
    d.dataInizio = ui->txtDataInizio->text();
    d.dataFine = ui->txtDataFine->text();
    d.numeroOrdini = ui->txtNumeroOrdini->text();
    d.totaleQuantita = ui->txtTotaleQuantita->text();
    d.totaleValore = ui->txtTotaleValore->text();
    // Zero means no Top limit.
    d.top = ui->optTop5->isChecked() ? 5 : (ui->optTop10->isChecked() ? 10 : 0);
    d.inviati = ui->chkInviati->isChecked();
    d.sospesi = ui->chkSospesi->isChecked();
    d.daInviare = ui->chkDaInviare->isChecked();
    if (ui->chkSoloArticolo->isChecked())
        d.articolo = ui->txtArticolo->text();
    if (ui->chkSoloCliente->isChecked())
        d.cliente = ui->txtCliente->text();
    return d;
}

QString PannelloStatistiche::nomeStampa() const
{
    // The name has no extension and is not translated, unlike the CSV one.
    return (m_modo == ModoStatistica::Articolo ? QStringLiteral("statistiche-articoli-") : QStringLiteral("statistiche-clienti-"))
           + QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
}
