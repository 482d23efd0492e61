#include "archive/frmVisualizzaOrd.h"

#include "FlatButton.h"
#include "archive/Archivio.h"
#include "archive/GraficoStatistiche.h"
#include "archive/StampaStatistiche.h"
#include "print/DocumentoStampa.h"
#include "print/frmStampa.h"
#include "data/Database.h"
#include "data/Formati.h"
#include "data/Globali.h"
#include "data/Ordini.h"
#include "ui/Aspetto.h"
#include "ui/RegistroFinestre.h"
#include "ui/FlexGrid.h"
#include "ui/Lingua.h"
#include "ui/MessageBox.h"
#include "ui/SceltaFile.h"
#include "ui/Controlli.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QSplitter>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace {

void attendi()
{
    QCoreApplication::processEvents();
}

FlatButton* bottone(QWidget* parent, const char* nome, const QString& testo, int tag, int larghezza = 104)
{
    auto* b = new FlatButton(parent);
    b->setObjectName(QString::fromLatin1(nome));
    b->setText(testo);
    if (tag > 0)
        b->setProperty("Tag", QString::number(tag));
    b->setFixedSize(larghezza, 32);
    return b;
}

using controlliOrdine::etichetta;

QCheckBox* casella(QWidget* parent, const char* nome, const QString& testo, int tag)
{
    auto* c = new QCheckBox(testo, parent);
    c->setObjectName(QString::fromLatin1(nome));
    if (tag > 0)
        c->setProperty("Tag", QString::number(tag));
    return c;
}

QLineEdit* campo(QWidget* parent, const char* nome, int lunghezza, bool soloLettura = false, int larghezza = 0)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(nome));
    if (lunghezza > 0)
        e->setMaxLength(lunghezza);
    e->setReadOnly(soloLettura);
    if (larghezza > 0)
        e->setFixedWidth(larghezza);
    return e;
}

QValidator* soloCaratteri(QObject* parent, const char* espressione)
{
    return new QRegularExpressionValidator(QRegularExpression(QString::fromLatin1(espressione)), parent);
}

// "0000", "000000": numbers padded with zeros; anything else stays as typed.
QString zeri(const QString& testo, int cifre)
{
    const QString t = testo.trimmed();
    bool ok = false;
    const qlonglong n = t.toLongLong(&ok);
    return ok && n >= 0 ? formatoZeri(n, cifre) : t;
}

} // namespace

frmVisualizzaOrd::frmVisualizzaOrd(Globali& g, RegistroFinestre* registro, QWidget* parent)
    : QWidget(parent), m_g(g), m_registro(registro)
{
    if (m_registro)
        m_registro->registra(QStringLiteral("frmVisualizzaOrd"), this);
    setObjectName(QStringLiteral("frmVisualizzaOrd"));
    setWindowTitle(QStringLiteral("Ordivo"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1180, 760);
    costruisci();
    Aspetto::applica(this);
    for (FlatButton* b : findChildren<FlatButton*>())
        Aspetto::preparaBottone(b);
    collega();

    // Load steps: headings for the language, grid shown, order buttons off.
    if (m_g.inglese())
        applicaTesti(this);
    intestazioniArchivio();
    m_flxOrdini->show();
    m_attesaLista->hide();
    abilitaComandiOrdine(false);
    m_cmdDuplica->setEnabled(true);
    m_g.gOrdineMostrato = false;
}

frmVisualizzaOrd::~frmVisualizzaOrd() = default;

void frmVisualizzaOrd::costruisci()
{
    auto* finestra = new QVBoxLayout(this);
    finestra->setContentsMargins(0, 0, 0, 0);
    finestra->setSpacing(0);

    auto* titolo = etichetta(this, "Label2", QString(), 0);
    titolo->setFixedHeight(48);
    auto* lt = new QHBoxLayout(titolo);
    lt->setContentsMargins(16, 0, 16, 0);
    lt->addWidget(etichetta(titolo, "lblModuli", QStringLiteral("Ordivo"), 0));
    lt->addWidget(etichetta(titolo, "Label27", QStringLiteral("-  Ordini"), 700));
    lt->addStretch();
    finestra->addWidget(titolo);

    auto* corpo = new QWidget(this);
    m_corpo = corpo;
    corpo->setObjectName(QStringLiteral("pannelli"));
    auto* lc = new QVBoxLayout(corpo);
    lc->setContentsMargins(16, 12, 16, 12);
    lc->setSpacing(8);
    m_archivio = costruisciArchivio();
    lc->addWidget(m_archivio, 1);
    m_statistiche = static_cast<QGroupBox*>(costruisciStatistiche());
    lc->addWidget(m_statistiche, 1);

    // One command bar for both panels; each opening shows the buttons its panel uses.
    auto* barra = new QHBoxLayout;
    barra->setSpacing(8);
    m_lblOpzioni = etichetta(corpo, "Label3", QStringLiteral("Opzioni"), 750);
    barra->addWidget(m_lblOpzioni);
    m_cmdCancella = bottone(corpo, "cmdCancella", QStringLiteral("Cancella"), 753);
    m_cmdSospendi = bottone(corpo, "cmdSospendi", QStringLiteral("Sospendi"), 754);
    m_cmdInvia = bottone(corpo, "cmdInvia", QStringLiteral("Invia"), 755);
    m_cmdDettagli = bottone(corpo, "cmdDettagli", QStringLiteral("Dettagli"), 727);
    m_cmdDuplica = bottone(corpo, "cmdDuplicaOrdine", QStringLiteral("Duplica"), 731);
    m_cmdStatArt = bottone(corpo, "cmdStat_Art", QStringLiteral("Articoli"), 729);
    m_cmdStatCli = bottone(corpo, "cmdStat_Cli", QStringLiteral("Clienti"), 728);
    m_cmdStatStampa = bottone(corpo, "cmdStat_Stampa", QStringLiteral("Stampa"), 730);
    m_cmdEsportaCsv = bottone(corpo, "cmdEsportaCsv", QStringLiteral("Esporta CSV"), 0, 120);
    m_flatButton1 = bottone(corpo, "FlatButton1", QStringLiteral("Esci"), 701);
    m_cmdEsci = bottone(corpo, "cmdEsci", QStringLiteral("Esci"), 726);
    for (FlatButton* b : {m_cmdCancella, m_cmdSospendi, m_cmdInvia, m_cmdDettagli, m_cmdDuplica})
        barra->addWidget(b);
    barra->addStretch();
    for (FlatButton* b : {m_cmdStatArt, m_cmdStatCli, m_cmdStatStampa, m_cmdEsportaCsv, m_flatButton1, m_cmdEsci})
        barra->addWidget(b);
    m_flatButton1->hide();
    lc->addLayout(barra);
    finestra->addWidget(corpo, 1);
}

QWidget* frmVisualizzaOrd::costruisciArchivio()
{
    auto* a = new QGroupBox(this);
    a->setObjectName(QStringLiteral("frmOrdini"));
    auto* l = new QVBoxLayout(a);
    l->setSpacing(8);

    auto* filtri = new QHBoxLayout;
    filtri->addWidget(etichetta(a, "Label4", QStringLiteral("Mostra"), 751));
    m_chkTipo[0] = casella(a, "chkTipoVisualizza_0", QStringLiteral("Sospesi"), 747);
    m_chkTipo[1] = casella(a, "chkTipoVisualizza_1", QStringLiteral("Inviati"), 748);
    m_chkTipo[2] = casella(a, "chkTipoVisualizza_2", QStringLiteral("Da inviare"), 749);
    for (QCheckBox* c : m_chkTipo) {
        c->setChecked(true);
        filtri->addWidget(c);
    }
    m_cmdMostra = bottone(a, "cmdMostra", QStringLiteral("Mostra"), 746);
    filtri->addSpacing(16);
    filtri->addWidget(m_cmdMostra);
    filtri->addStretch();
    l->addLayout(filtri);

    m_flxOrdini = new FlexGrid(a);
    m_flxOrdini->setObjectName(QStringLiteral("flxOrdini"));
    m_flxOrdini->setCols(5);
    m_flxOrdini->setColAlignment(1, Qt::AlignRight | Qt::AlignVCenter); // the order number
    l->addWidget(m_flxOrdini, 1);
    m_attesaLista = etichetta(a, "Label33", QStringLiteral("Attendere elaborazione dati......."), 756);
    m_attesaLista->setAlignment(Qt::AlignCenter);
    l->addWidget(m_attesaLista, 1);

    l->addWidget(costruisciDuplica());
    return a;
}

QWidget* frmVisualizzaOrd::costruisciDuplica()
{
    m_frame1 = new QGroupBox(QStringLiteral(" Duplica Ordine "), this);
    m_frame1->setObjectName(QStringLiteral("Frame1"));
    m_frame1->setProperty("Tag", QStringLiteral("735"));
    auto* l = new QGridLayout(m_frame1);
    l->setHorizontalSpacing(8);
    l->setVerticalSpacing(6);

    m_txtOrdineEsistente = campo(m_frame1, "txtOrdineEsistente", 6, true, 80);
    m_txtOrdineEsistente->setValidator(soloCaratteri(m_txtOrdineEsistente, "[0-9]*"));
    m_text3 = campo(m_frame1, "Text3", 10, true, 96);
    m_text5 = campo(m_frame1, "Text5", 6, true, 80);
    m_text2 = campo(m_frame1, "Text2", 0, true);
    m_txtOrdineNuovo = campo(m_frame1, "txtOrdineNuovo", 6, false, 80);
    m_txtOrdineNuovo->setValidator(soloCaratteri(m_txtOrdineNuovo, "[0-9]*"));
    m_txtDataOrdineCopia = campo(m_frame1, "txtDataOrdineCopia", 10, false, 96);
    m_txtDataOrdineCopia->setValidator(soloCaratteri(m_txtDataOrdineCopia, "[0-9/]*"));
    m_text6 = campo(m_frame1, "Text6", 6, true, 80);
    m_text4 = campo(m_frame1, "Text4", 0, true);
    m_txtNote = new QPlainTextEdit(m_frame1);
    m_txtNote->setObjectName(QStringLiteral("txtNote"));
    m_txtNote->setFixedHeight(52);
    connect(m_txtNote, &QPlainTextEdit::textChanged, this, [this] {
        // At most 80 characters, as the stored note line allows.
        const QString t = m_txtNote->toPlainText();
        if (t.size() > 80) {
            m_txtNote->setPlainText(t.left(80));
            QTextCursor c = m_txtNote->textCursor();
            c.movePosition(QTextCursor::End);
            m_txtNote->setTextCursor(c);
        }
    });

    l->addWidget(etichetta(m_frame1, "Label5", QStringLiteral("N° Ordine da copiare"), 736), 0, 0);
    l->addWidget(m_txtOrdineEsistente, 0, 1);
    l->addWidget(etichetta(m_frame1, "Label11", QStringLiteral("Data"), 737), 0, 2);
    l->addWidget(m_text3, 0, 3);
    l->addWidget(etichetta(m_frame1, "Label9", QStringLiteral("Rag.Soc."), 738), 0, 4);
    l->addWidget(m_text5, 0, 5);
    l->addWidget(m_text2, 0, 6);
    auto* titoloNuovo = etichetta(m_frame1, "Label10", QStringLiteral("Dati Nuovo Ordine "), 739);
    titoloNuovo->setStyleSheet(QStringLiteral("color: rgb(125,125,79); font-weight: 600;"));
    l->addWidget(titoloNuovo, 1, 0, 1, 7);
    l->addWidget(etichetta(m_frame1, "Label6", QStringLiteral("N° Ordine "), 740), 2, 0);
    l->addWidget(m_txtOrdineNuovo, 2, 1);
    l->addWidget(etichetta(m_frame1, "Label7", QStringLiteral("Data"), 741), 2, 2);
    l->addWidget(m_txtDataOrdineCopia, 2, 3);
    l->addWidget(etichetta(m_frame1, "Label12", QStringLiteral("Rag.Soc."), 742), 2, 4);
    l->addWidget(m_text6, 2, 5);
    l->addWidget(m_text4, 2, 6);
    l->addWidget(etichetta(m_frame1, "Label8", QStringLiteral("Note (ordine nuovo)"), 743), 3, 0);
    l->addWidget(m_txtNote, 3, 1, 1, 6);
    auto* comandi = new QHBoxLayout;
    comandi->addStretch();
    m_cmdAvviaDuplica = bottone(m_frame1, "cmdAvviaDuplica", QStringLiteral("Duplica"), 745);
    m_cmdEsciDuplica = bottone(m_frame1, "cmdEsciDuplicaOrdine", QStringLiteral("Esci"), 744);
    comandi->addWidget(m_cmdAvviaDuplica);
    comandi->addWidget(m_cmdEsciDuplica);
    l->addLayout(comandi, 4, 0, 1, 7);
    l->setColumnStretch(6, 1);
    m_frame1->hide();
    return m_frame1;
}

QWidget* frmVisualizzaOrd::costruisciStatistiche()
{
    auto* s = new QGroupBox(QStringLiteral(" Statistiche "), this);
    s->setObjectName(QStringLiteral("frmStatistiche"));
    s->setProperty("Tag", QStringLiteral("702"));
    auto* l = new QVBoxLayout(s);
    l->setSpacing(8);

    auto* f = new QGridLayout;
    f->setHorizontalSpacing(8);
    f->setVerticalSpacing(6);
    m_text1 = campo(s, "Text1", 4, false, 56);
    m_text1->setValidator(soloCaratteri(m_text1, "[0-9A-Za-z]*"));
    m_txtDataInizio = campo(s, "txtDataInizio", 10, false, 96);
    m_txtDataInizio->setValidator(soloCaratteri(m_txtDataInizio, "[0-9/]*"));
    m_txtDataFine = campo(s, "txtDataFine", 10, false, 96);
    m_txtDataFine->setValidator(soloCaratteri(m_txtDataFine, "[0-9/]*"));
    m_check9 = casella(s, "Check9", QStringLiteral("Da Inviare"), 709);
    m_check7 = casella(s, "Check7", QStringLiteral("Inviati"), 707);
    m_check8 = casella(s, "Check8", QStringLiteral("Sospesi"), 708);
    m_check7->setChecked(true);
    m_check2 = casella(s, "Check2", QStringLiteral("Qta"), 712);
    m_check1 = casella(s, "Check1", QStringLiteral("Prezzo"), 711);
    m_check2->setChecked(true);
    m_check3 = casella(s, "Check3", QStringLiteral("Tutti"), 718);
    m_check4 = casella(s, "Check4", QStringLiteral("Solo"), 719);
    m_text7 = campo(s, "Text7", 10, false, 110);
    m_check5 = casella(s, "Check5", QStringLiteral("Tutti"), 724);
    m_check6 = casella(s, "Check6", QStringLiteral("Solo"), 725);
    m_text8 = campo(s, "Text8", 6, false, 80);
    m_text8->setValidator(soloCaratteri(m_text8, "[0-9]*"));
    m_check11 = casella(s, "Check11", QStringLiteral("Tutti"), 721);
    m_check10 = casella(s, "Check10", QStringLiteral("Solo"), 722);
    m_text12 = campo(s, "Text12", 6, false, 80);
    for (auto [tutti, codice] : {std::pair{m_check3, m_text7}, std::pair{m_check5, m_text8}, std::pair{m_check11, m_text12}}) {
        tutti->setChecked(true);
        codice->setEnabled(false);
    }
    m_option1 = new QRadioButton(QStringLiteral("Top 5"), s);
    m_option1->setObjectName(QStringLiteral("Option1"));
    m_option1->setProperty("Tag", QStringLiteral("714"));
    m_option2 = new QRadioButton(QStringLiteral("Top 10"), s);
    m_option2->setObjectName(QStringLiteral("Option2"));
    m_option2->setProperty("Tag", QStringLiteral("715"));
    m_option3 = new QRadioButton(QStringLiteral("Tutti"), s);
    m_option3->setObjectName(QStringLiteral("Option3"));
    m_option3->setProperty("Tag", QStringLiteral("716"));
    m_option3->setChecked(true);

    auto riga = [s](std::initializer_list<QWidget*> w) {
        auto* h = new QHBoxLayout;
        h->setSpacing(8);
        for (QWidget* x : w)
            h->addWidget(x);
        h->addStretch();
        (void)s;
        return h;
    };
    f->addWidget(etichetta(s, "Label13", QStringLiteral("Stagione"), 703), 0, 0);
    f->addLayout(riga({m_text1}), 0, 1);
    f->addWidget(etichetta(s, "Label16", QStringLiteral("Ordini"), 704), 0, 2);
    f->addLayout(riga({etichetta(s, "Label14", QStringLiteral("da   "), 705), m_txtDataInizio,
                       etichetta(s, "Label23", QStringLiteral(" a"), 706), m_txtDataFine}),
                 0, 3);
    f->addLayout(riga({m_check9, m_check7, m_check8}), 0, 4, 1, 2);
    f->addWidget(etichetta(s, "Label15", QStringLiteral("Classifica per"), 710), 0, 6);
    f->addLayout(riga({m_check2, m_check1}), 0, 7);
    f->addWidget(etichetta(s, "Label18", QStringLiteral("Articoli"), 717), 1, 0);
    f->addLayout(riga({m_check3, m_check4, m_text7}), 1, 1);
    f->addWidget(etichetta(s, "Label19", QStringLiteral("Clienti"), 723), 1, 2);
    f->addLayout(riga({m_check5, m_check6, m_text8}), 1, 3);
    f->addWidget(etichetta(s, "Label25", QStringLiteral("Colori"), 720), 1, 4);
    f->addLayout(riga({m_check11, m_check10, m_text12}), 1, 5);
    f->addWidget(etichetta(s, "Label17", QStringLiteral("Visualizza"), 713), 1, 6);
    f->addLayout(riga({m_option1, m_option2, m_option3}), 1, 7);
    f->setColumnStretch(8, 1);
    l->addLayout(f);

    auto* divisore = new QSplitter(Qt::Horizontal, s);
    divisore->setObjectName(QStringLiteral("divisoreStatistiche"));
    auto* sinistra = new QWidget(divisore);
    auto* ls = new QVBoxLayout(sinistra);
    ls->setContentsMargins(0, 0, 0, 0);
    m_flxStatistiche = new FlexGrid(sinistra);
    m_flxStatistiche->setObjectName(QStringLiteral("flxStatistiche"));
    // Rank, average, quantity and value: numbers, on the right.
    for (int c : {0, 3, 4, 5})
        m_flxStatistiche->setColAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    ls->addWidget(m_flxStatistiche, 1);
    m_attesaStatistiche = etichetta(sinistra, "Label24", QStringLiteral("Attendere... recupero dati in corso."), 764);
    m_attesaStatistiche->setAlignment(Qt::AlignCenter);
    m_attesaStatistiche->hide();
    ls->addWidget(m_attesaStatistiche, 1);
    m_grafico = new GraficoStatistiche(divisore);
    m_grafico->setObjectName(QStringLiteral("graficoStatistiche"));
    divisore->addWidget(sinistra);
    divisore->addWidget(m_grafico);
    divisore->setStretchFactor(0, 3);
    divisore->setStretchFactor(1, 2);
    l->addWidget(divisore, 1);

    auto* totali = new QHBoxLayout;
    totali->setSpacing(8);
    m_text9 = campo(s, "Text9", 0, true, 80);
    m_text10 = campo(s, "Text10", 0, true, 96);
    m_text11 = campo(s, "Text11", 0, true, 120);
    for (QLineEdit* e : {m_text9, m_text10, m_text11})
        e->setAlignment(Qt::AlignRight);
    m_lblWait = etichetta(s, "lblWait", QStringLiteral("Attendere...  recupero dati in corso."), 752);
    m_lblWait->hide();
    totali->addWidget(etichetta(s, "Label20", QStringLiteral("N° ordini"), 732));
    totali->addWidget(m_text9);
    totali->addSpacing(12);
    totali->addWidget(etichetta(s, "Label22", QStringLiteral("Tot Qta"), 733));
    totali->addWidget(m_text10);
    totali->addSpacing(12);
    totali->addWidget(etichetta(s, "Label21", QStringLiteral("Tot €"), 734));
    totali->addWidget(m_text11);
    totali->addSpacing(16);
    totali->addWidget(m_lblWait);
    totali->addStretch();
    l->addLayout(totali);
    s->hide();
    return s;
}

void frmVisualizzaOrd::collega()
{
    auto clic = [this](FlatButton* b, auto fn) {
        // A command does nothing while its button is disabled.
        connect(b, &FlatButton::Click, this, [this, b, fn] {
            if (b->isEnabled())
                (this->*fn)();
        });
    };
    clic(m_cmdMostra, &frmVisualizzaOrd::cmdMostra_Click);
    clic(m_cmdCancella, &frmVisualizzaOrd::cmdCancella_Click);
    clic(m_cmdSospendi, &frmVisualizzaOrd::cmdSospendi_Click);
    clic(m_cmdInvia, &frmVisualizzaOrd::cmdInvia_Click);
    clic(m_cmdDettagli, &frmVisualizzaOrd::cmdDettagli_Click);
    clic(m_cmdDuplica, &frmVisualizzaOrd::cmdDuplicaOrdine_Click);
    clic(m_cmdAvviaDuplica, &frmVisualizzaOrd::cmdAvviaDuplica_Click);
    clic(m_cmdEsciDuplica, &frmVisualizzaOrd::cmdEsciDuplicaOrdine_Click);
    clic(m_cmdEsci, &frmVisualizzaOrd::esci);
    clic(m_cmdEsportaCsv, &frmVisualizzaOrd::cmdEsportaCsv_Click);
    connect(m_cmdStatArt, &FlatButton::Click, this, [this] {
        if (m_cmdStatArt->isEnabled())
            cmdStat_Click(ModoStatistica::Articolo);
    });
    connect(m_cmdStatCli, &FlatButton::Click, this, [this] {
        if (m_cmdStatCli->isEnabled())
            cmdStat_Click(ModoStatistica::Clienti);
    });
    connect(m_flatButton1, &FlatButton::Click, this, [this] {
        if (m_flatButton1->isEnabled())
            chiudiAnteprima();
    });
    connect(m_cmdStatStampa, &FlatButton::Click, this, [this] {
        if (m_cmdStatStampa->isEnabled())
            cmdStat_Stampa_Click();
    });
    // Esc is the "Esci" in view: the copy frame's, the report preview's, else the window's.
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    esc->setContext(Qt::WindowShortcut);
    connect(esc, &QShortcut::activated, this, [this] {
        for (FlatButton* b : {m_cmdEsciDuplica, m_flatButton1, m_cmdEsci})
            if (b->isVisible()) {
                if (b->isEnabled())
                    emit b->Click();
                return;
            }
    });

    // Only the button under the mouse keeps its hover look.
    const auto bottoni = findChildren<FlatButton*>();
    for (FlatButton* b : bottoni)
        connect(b, &FlatButton::MouseMove, this, [b, bottoni](short&, short&, float&, float&) {
            for (FlatButton* altro : bottoni)
                if (altro != b)
                    altro->Refresh();
        });

    connect(m_flxOrdini, &FlexGrid::mouseDown, this, [this](Qt::MouseButton, const QPoint&, int riga, int) {
        if (riga >= 1)
            selezionaRiga(riga);
    });
    connect(m_flxOrdini, &FlexGrid::dblClick, this, [this] {
        if (m_cmdDettagli->isEnabled())
            cmdDettagli_Click();
    });
    connect(m_flxOrdini->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& cur) {
                // The keyboard moves the selection as a click does.
                if (cur.isValid() && cur.row() + 1 != m_rigaSelezionata && m_flxOrdini->hasFocus())
                    selezionaRiga(cur.row() + 1);
            });

    connect(m_flxStatistiche, &FlexGrid::mouseDown, this, [this](Qt::MouseButton, const QPoint&, int riga, int col) {
        if (riga == 0 && col >= 0 && col != 3 && m_flxStatistiche->rows() > 1 && m_statisticheCaricate)
            intestazioneStatistiche_Click(col);
        else if (riga >= 1)
            m_grafico->evidenzia(riga - 1);
    });
    connect(m_flxStatistiche->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& cur) { m_grafico->evidenzia(cur.isValid() ? cur.row() : -1); });

    accoppia(m_check2, m_check1);
    accoppia(m_check3, m_check4, m_text7);
    accoppia(m_check5, m_check6, m_text8);
    accoppia(m_check11, m_check10, m_text12);
    connect(m_text7, &QLineEdit::editingFinished, this, [this] { m_text7->setText(m_text7->text().trimmed().toUpper()); });
    connect(m_text8, &QLineEdit::editingFinished, this, [this] {
        if (!m_text8->text().trimmed().isEmpty())
            m_text8->setText(zeri(m_text8->text(), 6));
    });
    for (QRadioButton* o : {m_option1, m_option2, m_option3})
        connect(o, &QRadioButton::toggled, this, [this](bool on) {
            if (on && m_statisticheCaricate)
                mostraRisultato();
        });
}

void frmVisualizzaOrd::accoppia(QCheckBox* a, QCheckBox* b, QLineEdit* codice)
{
    // A two-way switch: checking one unchecks the other, unchecking one checks the other.
    auto coppia = [this, codice](QCheckBox* questa, QCheckBox* altra, bool solo) {
        connect(questa, &QCheckBox::toggled, this, [questa, altra, codice, solo](bool on) {
            if (altra->isChecked() == on) {
                const QSignalBlocker blocco(altra);
                altra->setChecked(!on);
            }
            if (codice) {
                const bool attivo = solo ? on : !on;
                codice->setEnabled(attivo);
                if (attivo)
                    codice->setFocus();
            }
            (void)questa;
        });
    };
    coppia(a, b, false);
    coppia(b, a, true);
}

// ---- Opening and leaving ----------------------------------------------------------------------

void frmVisualizzaOrd::mostraArchivio()
{
    if (m_vspStat)
        m_vspStat->hide();
    m_statistiche->hide();
    m_archivio->show();
    // A duplication left open when the window was closed is closed with its buttons back.
    cmdEsciDuplicaOrdine_Click();
    if (m_flxOrdini->rows() > 1)
        m_flxOrdini->setRows(1);
    m_rigaSelezionata = 0;
    abilitaComandiOrdine(false);
    m_cmdDuplica->setEnabled(false);
    for (FlatButton* b : {m_cmdStatArt, m_cmdStatCli, m_cmdStatStampa, m_cmdEsportaCsv, m_flatButton1})
        b->hide();
    mostraComandiArchivio(true);
    m_cmdEsci->show();
    show();
    raise();
    activateWindow();
    emit nascondiMenu();
    const int caricamenti = m_caricamentiLista;
    attendi();
    // The list is filled on activation; a platform that activates nothing still gets it, once.
    if (m_caricamentiLista == caricamenti && !m_attesaLista->isVisible())
        cmdMostra_Click();
}

void frmVisualizzaOrd::mostraStatistiche()
{
    if (m_vspStat)
        m_vspStat->hide();
    intestazioniStatistiche(true);
    m_flxStatistiche->show();
    m_attesaStatistiche->hide();
    azzeraTotali();
    m_statisticheCaricate = false;
    m_risultato = {};
    m_grafico->setInglese(m_g.inglese());
    m_grafico->svuota();
    m_archivio->hide();
    m_statistiche->show();
    m_text1->setText(m_g.gStagione);
    m_txtDataInizio->setText(QStringLiteral("01/07/") + QString::number(QDate::currentDate().year()));
    m_txtDataFine->setText(formatoData(QDate::currentDate()));
    mostraComandiArchivio(false);
    m_flatButton1->hide();
    for (FlatButton* b : {m_cmdEsci, m_cmdStatArt, m_cmdStatCli, m_cmdStatStampa, m_cmdEsportaCsv})
        b->show();
    m_cmdEsportaCsv->setText(m_g.testo(QStringLiteral("Esporta CSV"), QStringLiteral("Export CSV")));
    show();
    raise();
    activateWindow();
    emit nascondiMenu();
    attendi();
}

void frmVisualizzaOrd::esci()
{
    setVisible(false);
    hide();
    emit mostraMenu();
    abilitaComandiOrdine(false);
}

bool frmVisualizzaOrd::event(QEvent* e)
{
    if (e->type() == QEvent::WindowDeactivate) {
        // A message box or lookup of our own takes the activation for a moment: coming back from
        // it must not reload the list (an empty archive would ask again and again).
        QWidget* modale = QApplication::activeModalWidget();
        m_daDialogo = modale && modale != this;
    } else if (e->type() == QEvent::WindowActivate) {
        const bool daDialogo = std::exchange(m_daDialogo, false);
        if (!daDialogo && isVisible() && m_archivio->isVisible() && !m_frame1->isVisible())
            cmdMostra_Click();
    }
    return QWidget::event(e);
}

void frmVisualizzaOrd::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    dimensionaColonne();
}

void frmVisualizzaOrd::dimensionaColonne()
{
    auto dimensiona = [](FlexGrid* grid, const QVector<int>& percento) {
        const int larghezza = grid->viewport()->width() > 0 ? grid->viewport()->width() : grid->width();
        for (int c = 0; c < percento.size() && c < grid->cols(); ++c)
            grid->setColWidth(c, larghezza * percento[c] / 100);
    };
    dimensiona(m_flxOrdini, {15, 15, 10, 45, 15});
    if (m_flxStatistiche->cols() == 7)
        dimensiona(m_flxStatistiche, {8, 12, 45, 10, 9, 14, 1});
    else
        dimensiona(m_flxStatistiche, {8, 15, 40, 10, 10, 14});
}

// ---- The list ---------------------------------------------------------------------------------

void frmVisualizzaOrd::intestazioniArchivio()
{
    const QStringList h = m_g.inglese()
                              ? QStringList{QStringLiteral("Data"), QStringLiteral("N° Order"), QStringLiteral("Code"),
                                            QStringLiteral("Description"), QStringLiteral("State")}
                              : QStringList{QStringLiteral("Data"), QStringLiteral("N° Ordine"), QStringLiteral("Codice"),
                                            QStringLiteral("Ragione Sociale"), QStringLiteral("Stato")};
    m_flxOrdini->setCols(5);
    for (int c = 0; c < 5; ++c)
        m_flxOrdini->setTextMatrix(0, c, h[c]);
    dimensionaColonne();
}

void frmVisualizzaOrd::abilitaComandiOrdine(bool on)
{
    for (FlatButton* b : {m_cmdCancella, m_cmdSospendi, m_cmdInvia, m_cmdDettagli})
        b->setEnabled(on);
}

void frmVisualizzaOrd::mostraComandiArchivio(bool on)
{
    for (FlatButton* b : {m_cmdCancella, m_cmdSospendi, m_cmdInvia, m_cmdDettagli, m_cmdDuplica})
        b->setVisible(on);
    m_lblOpzioni->setVisible(on);
}

void frmVisualizzaOrd::cmdMostra_Click()
{
    ++m_caricamentiLista;
    m_flxOrdini->hide();
    m_attesaLista->show();
    attendi();
    const StatiMostrati stati{m_chkTipo[0]->isChecked(), m_chkTipo[1]->isChecked(), m_chkTipo[2]->isChecked()};
    if (stati.nessuno()) {
        avvisa(m_g, this, QStringLiteral("Selezionare almeno uno stato ordine!"),
               QStringLiteral("Please select at least one order state"));
        return;
    }
    riempiLista(queryArchivio(stati));
    m_attesaLista->hide();
    m_flxOrdini->show();
    attendi();
}

bool frmVisualizzaOrd::riempiLista(const QString& query)
{
    QVector<RigaArchivio> righe;
    try {
        righe = ::CaricaOrdini(m_g.fileOrdini(), query);
    } catch (const DbError& e) {
        m_flxOrdini->setRows(1);
        m_rigaSelezionata = 0;
        avvisaErrore(e.message());
        return false;
    }
    if (righe.isEmpty()) {
        avvisa(m_g, this, QStringLiteral("Nessun ordine trovato"), QStringLiteral("No order found"));
        m_flxOrdini->setRows(1);
        m_rigaSelezionata = 0;
        return false;
    }
    QStringList intestazioni;
    for (int c = 0; c < 5; ++c)
        intestazioni << m_flxOrdini->textMatrix(0, c);
    QVector<QString> celle;
    celle.reserve(righe.size() * 5);
    for (const RigaArchivio& r : righe)
        celle << r.data << r.numero << r.cliente << r.ragioneSociale << testoStato(r.stato);
    m_flxOrdini->fill(intestazioni, std::move(celle));
    for (int i = 0; i < righe.size(); ++i)
        m_flxOrdini->setRowBackColor(i + 1, coloreStato(righe[i].stato));
    dimensionaColonne();
    m_rigaSelezionata = 0;
    const int ultima = m_flxOrdini->rows() - 1;
    m_flxOrdini->setRow(ultima);
    selezionaRiga(ultima);
    m_g.gOrdineMostrato = false;
    m_flxOrdini->setTopRow(ultima);
    attendi();
    return true;
}

void frmVisualizzaOrd::selezionaRiga(int riga)
{
    if (m_flxOrdini->rows() <= 1 || riga < 1 || riga >= m_flxOrdini->rows())
        return;
    if (m_rigaSelezionata >= 1 && m_rigaSelezionata < m_flxOrdini->rows())
        m_flxOrdini->setRowBackColor(m_rigaSelezionata, m_coloreRiga);
    m_rigaSelezionata = riga;
    m_coloreRiga = m_flxOrdini->cellBackColor(riga, 0);
    m_flxOrdini->setRowBackColor(riga, coloreSelezione);
    if (m_flxOrdini->row() != riga)
        m_flxOrdini->setRow(riga);
    abilitaComandiOrdine(true);
    m_cmdDuplica->setEnabled(true);
}

QString frmVisualizzaOrd::numeroCorrente() const
{
    return m_rigaSelezionata >= 1 ? m_flxOrdini->textMatrix(m_rigaSelezionata, 1) : QString();
}

bool frmVisualizzaOrd::ordineInviato() const
{
    return m_rigaSelezionata >= 1 && m_flxOrdini->textMatrix(m_rigaSelezionata, 4) == QLatin1String("Inviato");
}

void frmVisualizzaOrd::avvisaErrore(const QString& dettaglio)
{
    avvisa(m_g, this, QStringLiteral("Operazione non riuscita, nessun dato è stato modificato.\n") + dettaglio,
           QStringLiteral("The operation failed; no data was changed.\n") + dettaglio, MessageBox::Critical);
}

void frmVisualizzaOrd::operazione(const QString& codice)
{
    try {
        ::EseguiOperazioneOrdine(m_g.fileOrdini(), codice, numeroCorrente());
    } catch (const DbError& e) {
        avvisaErrore(e.message());
    }
}

void frmVisualizzaOrd::cmdCancella_Click()
{
    if (m_rigaSelezionata < 1)
        return;
    const QString n = numeroCorrente();
    if (!MessageBox::ask(this, titoloProgramma(),
                         m_g.testo(QStringLiteral("Procedere con la cancellazione dell'ordine N° ") + n + QStringLiteral(" !!"),
                                   QStringLiteral("Do you want to proceed with deletion of order N° ") + n + QStringLiteral(" !!")),
                         MessageBox::Predefinita::No))
        return;
    if (ordineInviato()) {
        avvisa(m_g, this, QStringLiteral("Operazione non consentita su un Ordine già inviato"),
               QStringLiteral("Operation not allowed on an already sent Order"));
        return;
    }
    operazione(QStringLiteral("cancella"));
    cmdMostra_Click();
}

void frmVisualizzaOrd::cmdSospendi_Click()
{
    if (m_rigaSelezionata < 1)
        return;
    if (ordineInviato()) {
        avvisa(m_g, this, QStringLiteral("Operazione non consentita su un Ordine già inviato"),
               QStringLiteral("Operation not allowed on an already sent order"));
        return;
    }
    operazione(QStringLiteral("sospendi"));
    cmdMostra_Click();
}

void frmVisualizzaOrd::cmdInvia_Click()
{
    if (m_rigaSelezionata < 1)
        return;
    if (ordineInviato()) {
        if (!MessageBox::ask(this, titoloProgramma(),
                             m_g.testo(QStringLiteral("Ordine già Inviato! Vuoi renderlo disponibile per un nuovo invio? "),
                                       QStringLiteral("Order already sent! Do you want to mark as available for a new "
                                                      "sending operation? ")),
                             MessageBox::Predefinita::No))
            return;
        operazione(QStringLiteral("libera"));
    }
    operazione(QStringLiteral("invia"));
    cmdMostra_Click();
}

// ---- Details and duplication ------------------------------------------------------------------

void frmVisualizzaOrd::cmdDettagli_Click()
{
    const QString n = numeroCorrente();
    if (n.trimmed().isEmpty()) {
        avvisa(m_g, this, QStringLiteral("Errore recupero dati"), QStringLiteral("Error in retrieving data"));
        return;
    }
    if (!m_mostraOrdine)
        return;
    attendi();
    // The main window shows the order read-only, "Modifica" only for an order not yet sent.
    if (!m_mostraOrdine(n)) {
        // An order deleted meanwhile: the list is no longer true.
        avvisa(m_g, this, QStringLiteral("Errore recupero dati"), QStringLiteral("Error in retrieving data"));
        return;
    }
    setVisible(false);
    emit mostraMenu();
    hide();
    attendi();
}

void frmVisualizzaOrd::cmdDuplicaOrdine_Click()
{
    if (m_rigaSelezionata < 1)
        return;
    for (FlatButton* b : {m_cmdCancella, m_cmdSospendi, m_cmdInvia, m_cmdDettagli, m_cmdMostra, m_cmdEsci, m_cmdDuplica})
        b->hide();
    m_lblOpzioni->hide();
    m_frame1->show();
    const int r = m_rigaSelezionata;
    m_txtOrdineEsistente->setText(m_flxOrdini->textMatrix(r, 1));
    m_text2->setText(m_flxOrdini->textMatrix(r, 3));
    m_text4->setText(m_flxOrdini->textMatrix(r, 3));
    m_text5->setText(m_flxOrdini->textMatrix(r, 2));
    m_text6->setText(m_flxOrdini->textMatrix(r, 2));
    m_text3->setText(m_flxOrdini->textMatrix(r, 0));
    m_txtDataOrdineCopia->setText(formatoData(QDate::currentDate()));
    m_txtNote->clear();
    if (const auto p = NuovoNumeroOrdine(m_g.fileOrdini(), QStringLiteral("DUPLICA"), QString()))
        m_txtOrdineNuovo->setText(p->numero);
    m_txtOrdineNuovo->setFocus();
}

void frmVisualizzaOrd::cmdEsciDuplicaOrdine_Click()
{
    m_frame1->hide();
    for (FlatButton* b : {m_cmdCancella, m_cmdSospendi, m_cmdInvia, m_cmdDettagli, m_cmdMostra, m_cmdEsci, m_cmdDuplica})
        b->show();
    m_lblOpzioni->show();
}

void frmVisualizzaOrd::cmdAvviaDuplica_Click()
{
    const QDate data = leggiData(m_txtDataOrdineCopia->text());
    if (!haNumeroGiorno(data)) {
        avvisa(m_g, this, QStringLiteral("Inserire Data Inserimento Copia Ordine correttamente"),
               QStringLiteral("Please correctly insert Order Copy Inserting Date"));
        m_txtDataOrdineCopia->selectAll();
        m_txtDataOrdineCopia->setFocus();
        return;
    }
    m_txtDataOrdineCopia->setText(formatoData(data));
    const QString origine = m_txtOrdineEsistente->text().trimmed();
    if (valOf(origine) == 0) {
        avvisa(m_g, this, QStringLiteral("Inserire Numero ordine correttamente"),
               QStringLiteral("Please correctly insert an order number"));
        m_txtOrdineEsistente->setFocus();
        return;
    }
    // A copy without a number of its own would be no order at all.
    if (valOf(m_txtOrdineNuovo->text().trimmed()) <= 0) {
        avvisa(m_g, this, QStringLiteral("Inserire Numero ordine correttamente"),
               QStringLiteral("Please correctly insert an order number"));
        m_txtOrdineNuovo->selectAll();
        m_txtOrdineNuovo->setFocus();
        return;
    }
    m_txtOrdineEsistente->setText(formatoZeri(static_cast<qlonglong>(valOf(origine)), 6));
    m_txtOrdineNuovo->setText(formatoZeri(static_cast<qlonglong>(valOf(m_txtOrdineNuovo->text().trimmed())), 6));

    RichiestaDuplica r{m_txtOrdineEsistente->text(), m_txtOrdineNuovo->text(), data, m_txtNote->toPlainText()};
    EsitoDuplica esito;
    try {
        esito = DuplicaOrdine(m_g.fileOrdini(), r);
    } catch (const DbError& e) {
        avvisaErrore(e.message());
        return;
    }
    if (esito.tipo == EsitoDuplica::NumeroOccupato) {
        avvisa(m_g, this,
               QStringLiteral("Il numero d'ordine ") + r.nuovo + QStringLiteral(" è già usato. Numero proposto: ")
                   + esito.numeroLibero,
               QStringLiteral("Order number ") + r.nuovo + QStringLiteral(" is already in use. Proposed number: ")
                   + esito.numeroLibero);
        m_txtOrdineNuovo->setText(esito.numeroLibero);
        m_txtOrdineNuovo->setFocus();
        return;
    }
    if (esito.tipo == EsitoDuplica::DataNonValida) {
        avvisa(m_g, this, QStringLiteral("Inserire Data Inserimento Copia Ordine correttamente"),
               QStringLiteral("Please correctly insert Order Copy Inserting Date"));
        m_txtDataOrdineCopia->selectAll();
        m_txtDataOrdineCopia->setFocus();
        return;
    }
    if (esito.tipo == EsitoDuplica::OrigineMancante) {
        avvisa(m_g, this, QStringLiteral("Ordine N° ") + r.origine + QStringLiteral(" non trovato"),
               QStringLiteral("Order N° ") + r.origine + QStringLiteral(" not found"));
        return;
    }
    avvisa(m_g, this, QStringLiteral("Duplicazione ordine terminata!"), QStringLiteral("Order duplication completed!"));
    cmdEsciDuplicaOrdine_Click();
    attendi();
    cmdMostra_Click();
    attendi();
}

// ---- Statistics -------------------------------------------------------------------------------

void frmVisualizzaOrd::intestazioniStatistiche(bool iniziali)
{
    const bool en = m_g.inglese();
    const bool art = iniziali || m_modo == ModoStatistica::Articolo;
    QStringList h{QStringLiteral("N°"),
                  art ? (en ? QStringLiteral("Product") : QStringLiteral("Articolo"))
                      : (en ? QStringLiteral("Code") : QStringLiteral("Codice")),
                  art ? (en ? QStringLiteral("Description") : QStringLiteral("Descrizione"))
                      : (en ? QStringLiteral("Description") : QStringLiteral("Ragione Sociale")),
                  QStringLiteral("Media Qta"), QStringLiteral("Qta"), QStringLiteral("€")};
    if (!iniziali)
        h << QString();
    m_flxStatistiche->fill(h, {});
    dimensionaColonne();
}

void frmVisualizzaOrd::azzeraTotali()
{
    for (QLineEdit* e : {m_text9, m_text10, m_text11})
        e->setText(QStringLiteral("0"));
}

void frmVisualizzaOrd::cmdStat_Click(ModoStatistica modo)
{
    m_modo = modo;
    m_discendente = false;
    azzeraTotali();
    if (ControllaFiltri()) {
        svuotaStatistiche();
        return;
    }
    m_flxStatistiche->hide();
    m_attesaStatistiche->show();
    attendi();
    CaricaStatistiche(QString());
    m_attesaStatistiche->hide();
    m_flxStatistiche->show();
    attendi();
}

bool frmVisualizzaOrd::ControllaFiltri()
{
    auto errore = [this](const char* it, const char* en) {
        avvisa(m_g, this, QString::fromUtf8(it), QString::fromUtf8(en));
        return true;
    };
    if (m_text1->text().trimmed().isEmpty())
        return errore("Inserire stagione valida!", "Inserire stagione valida!");
    m_text1->setText(zeri(m_text1->text(), 4).toUpper());
    auto dataValida = [](const QLineEdit* e) { return e->text().size() >= 10 && leggiData(e->text()).isValid(); };
    if (!dataValida(m_txtDataInizio))
        return errore("Inserire Data inizio periodo valida ! (dd/mm/yyyy)",
                      "Please insert a valid starting period date! (dd/mm/yyyy)");
    if (!dataValida(m_txtDataFine))
        return errore("Inserire Data fine periodo valida! (dd/mm/yyyy)",
                      "Please insert a valid finishing period date! (dd/mm/yyyy)");
    if (!m_check7->isChecked() && !m_check8->isChecked() && !m_check9->isChecked())
        return errore("Selezionare almeno uno Stato ordine", "Please select at least one order state");
    if (!m_check2->isChecked() && !m_check1->isChecked())
        return errore("Selezionare almeno un tipo di Classifica!", "Please select at least one Classifying type!");
    if (!m_check3->isChecked() && !m_check4->isChecked())
        return errore("Selezionare almeno un tipo di filtro Articolo!", "Please select at least on type of Product filter!");
    if (m_check4->isChecked() && m_text7->text().trimmed().isEmpty())
        return errore("Inserire un Articolo valido!", "Please insert a valid Product!");
    m_text7->setText(m_text7->text().trimmed().toUpper());
    if (!m_check11->isChecked() && !m_check10->isChecked())
        return errore("Selezionare almeno un tipo di filtro Colore!", "Please select at least one type of Color filter!");
    if (m_check10->isChecked()) {
        if (m_text12->text().trimmed().isEmpty())
            return errore("Inserire un Colore valido!", "Please insert a valid color!");
        m_text12->setText(zeri(m_text12->text(), 6));
    }
    if (!m_check5->isChecked() && !m_check6->isChecked())
        return errore("Selezionare almeno un tipo di filtro Cliente!", "Please select at least one type of Customer filter!");
    if (m_check6->isChecked()) {
        if (m_text8->text().trimmed().isEmpty())
            return errore("Inserire un Cliente valido!", "Please insert a valid Customer!");
        m_text8->setText(zeri(m_text8->text(), 6));
    }
    return false;
}

FiltriStatistica frmVisualizzaOrd::filtri() const
{
    FiltriStatistica f;
    f.stagione = m_text1->text().trimmed();
    f.inizio = leggiData(m_txtDataInizio->text());
    f.fine = leggiData(m_txtDataFine->text());
    f.daInviare = m_check9->isChecked();
    f.inviati = m_check7->isChecked();
    f.sospesi = m_check8->isChecked();
    f.perPrezzo = m_check1->isChecked();
    if (m_check4->isChecked())
        f.articolo = m_text7->text().trimmed();
    if (m_check6->isChecked())
        f.cliente = m_text8->text().trimmed();
    if (m_check10->isChecked())
        f.colore = m_text12->text().trimmed();
    return f;
}

// Every box and switch the statistics read, as the panel shows them now.
QStringList frmVisualizzaOrd::statoFiltri() const
{
    QStringList v;
    for (const QLineEdit* e : {m_text1, m_txtDataInizio, m_txtDataFine, m_text7, m_text8, m_text12})
        v << e->text();
    QString caselle;
    for (const QCheckBox* c : {m_check1, m_check2, m_check3, m_check4, m_check5, m_check6, m_check7, m_check8,
                               m_check9, m_check10, m_check11})
        caselle += c->isChecked() ? QLatin1Char('1') : QLatin1Char('0');
    return v << caselle;
}

// Refused filters leave nothing of the last result on screen or in memory.
void frmVisualizzaOrd::svuotaStatistiche()
{
    m_flxStatistiche->setRows(1);
    m_risultato = {};
    m_statisticheCaricate = false;
    m_filtriCaricati.clear();
    m_grafico->svuota();
}

// A heading sorts the rows already read while the panel still asks for them; a panel changed since
// is checked as the commands check it, so a bad date is said instead of read as no limit.
void frmVisualizzaOrd::intestazioneStatistiche_Click(int col)
{
    if (statoFiltri() != m_filtriCaricati && ControllaFiltri()) {
        azzeraTotali();
        svuotaStatistiche();
        return;
    }
    CaricaStatistiche(QString::number(col));
}

void frmVisualizzaOrd::CaricaStatistiche(const QString& colonna)
{
    bool discendente = false;
    if (!colonna.isEmpty() && colonna != QLatin1String("3") && colonna != QLatin1String("0")
        && colonna != QLatin1String("6")) {
        // Every sorted load flips the direction: clicks alternate ascending and descending.
        discendente = m_discendente;
        m_discendente = !m_discendente;
    }
    const QStringList stato = statoFiltri();
    if (!colonna.isEmpty() && m_statisticheCaricate && stato == m_filtriCaricati) {
        OrdinaStatistica(m_risultato, m_check1->isChecked(), colonna, discendente);
        mostraRisultato();
        return;
    }
    try {
        m_risultato = ::CaricaStatistiche(m_g, m_modo, filtri(), colonna, discendente);
    } catch (const DbError& e) {
        m_risultato = {};
        m_statisticheCaricate = false;
        m_filtriCaricati.clear();
        m_flxStatistiche->setRows(1);
        m_grafico->svuota();
        avvisaErrore(e.message());
        return;
    }
    m_statisticheCaricate = true;
    m_filtriCaricati = stato;
    // No matching order or no ranking: an empty list and zero totals, said once to the agent.
    if (m_risultato.ordini == 0)
        avvisa(m_g, this, QStringLiteral("Nessun ordine trovato con le condizioni impostate!"),
               QStringLiteral("No order match the filter criteria!"));
    m_lblWait->show();
    attendi();
    mostraRisultato();
    m_lblWait->hide();
}

int frmVisualizzaOrd::righeMostrate() const
{
    const int n = static_cast<int>(m_risultato.righe.size());
    if (m_option1->isChecked())
        return std::min(n, 5);
    if (m_option2->isChecked())
        return std::min(n, 10);
    return n;
}

void frmVisualizzaOrd::mostraRisultato()
{
    intestazioniStatistiche(false);
    QStringList h;
    for (int c = 0; c < 7; ++c)
        h << m_flxStatistiche->textMatrix(0, c);
    const bool en = m_g.inglese();
    // Separators of the language the agent reads.
    const QLocale locale(en ? QLocale::English : QLocale::Italian);
    const int n = righeMostrate();
    // Top 5 and Top 10 keep their row count even with fewer entries.
    int righeGriglia = n;
    if (m_option1->isChecked())
        righeGriglia = 5;
    else if (m_option2->isChecked())
        righeGriglia = 10;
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
        celle << QString::number(i + 1) << x.codice << x.descrizione
              << formattaNumero(x.quantita / m_risultato.ordini, QStringLiteral("###,##0.#0"), locale)
              << QString::number(x.quantita, 'f', 0) << formattaNumero(x.valore, QStringLiteral("###,##0.#0"), locale)
              << QString();
    }
    m_flxStatistiche->fill(h, std::move(celle));
    dimensionaColonne();
    m_grafico->mostra(m_risultato, n, m_check1->isChecked(), en);
    m_grafico->evidenzia(n > 0 ? m_flxStatistiche->row() - 1 : -1);
    if (m_risultato.ordini == 0) {
        azzeraTotali();
        return;
    }
    m_text9->setText(QString::number(m_risultato.ordini));
    m_text10->setText(formattaNumero(static_cast<double>(m_risultato.totaleQuantita), QStringLiteral("###,##0"), locale));
    m_text11->setText(formattaNumero(m_risultato.totaleValore, QStringLiteral("###,##0.#0"), locale));
}

void frmVisualizzaOrd::cmdEsportaCsv_Click()
{
    if (!m_statisticheCaricate || m_risultato.righe.isEmpty()) {
        avvisa(m_g, this, QStringLiteral("Nessuna classifica da esportare."), QStringLiteral("No ranking to export."));
        return;
    }
    const bool articoli = m_modo == ModoStatistica::Articolo;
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
    for (int c = 0; c < 6; ++c)
        h << m_flxStatistiche->textMatrix(0, c);
    QString errore;
    if (!EsportaCsv(path, h, m_risultato, righeMostrate(), &errore)) {
        avvisa(m_g, this, QStringLiteral("Impossibile scrivere il file ") + path + QStringLiteral("\n") + errore,
               QStringLiteral("Cannot write the file ") + path + QStringLiteral("\n") + errore, MessageBox::Critical);
        return;
    }
    avvisa(m_g, this, QStringLiteral("Classifica esportata in ") + path, QStringLiteral("Ranking exported to ") + path);
}

void frmVisualizzaOrd::cmdStat_Stampa_Click()
{
    FlexGrid* g = m_flxStatistiche;
    if (g->rows() <= 1)
        return;
    m_flatButton1->show();
    for (FlatButton* b : {m_cmdStatArt, m_cmdStatCli, m_cmdStatStampa, m_cmdEsportaCsv, m_cmdEsci})
        b->hide();

    DatiStampaStatistiche d;
    d.inglese = m_g.inglese();
    for (int c = 0; c < 6; ++c)
        d.intestazioni << g->textMatrix(0, c);
    for (int r = 1; r < g->rows(); ++r) {
        QStringList riga;
        for (int c = 0; c < 6; ++c)
            riga << g->textMatrix(r, c);
        d.righe << riga;
    }
    d.dataInizio = m_txtDataInizio->text();
    d.dataFine = m_txtDataFine->text();
    d.numeroOrdini = m_text9->text();
    d.totaleQuantita = m_text10->text();
    d.totaleValore = m_text11->text();
    d.top = m_option1->isChecked() ? 5 : (m_option2->isChecked() ? 10 : 0);
    d.inviati = m_check7->isChecked();
    d.sospesi = m_check8->isChecked();
    d.daInviare = m_check9->isChecked();
    if (m_check4->isChecked())
        d.articolo = m_text7->text();
    if (m_check6->isChecked())
        d.cliente = m_text8->text();

    if (!m_vspStat) {
        m_vspStat = new frmStampa(m_g, m_corpo);
        m_vspStat->setObjectName(QStringLiteral("VSP_Stat"));
        static_cast<QVBoxLayout*>(m_corpo->layout())->insertWidget(2, m_vspStat, 1);
        // FlatButton1 is the one way out; the panel's own Esc leads there too.
        if (QWidget* annulla = m_vspStat->findChild<QWidget*>(QStringLiteral("FlatButton2")))
            annulla->hide();
        connect(m_vspStat, &frmStampa::chiuso, this, [this] {
            if (m_flatButton1->isVisible())
                chiudiAnteprima();
        });
    }
    m_statistiche->hide();
    const QString nome = (m_modo == ModoStatistica::Articolo ? QStringLiteral("statistiche-articoli-")
                                                             : QStringLiteral("statistiche-clienti-"))
                         + QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    m_vspStat->apriDocumento(nullptr, [d] { return costruisciStampaStatistiche(d); }, nome);
}

void frmVisualizzaOrd::chiudiAnteprima()
{
    m_flatButton1->hide();
    if (m_vspStat)
        m_vspStat->hide();
    m_statistiche->show();
    for (FlatButton* b : {m_cmdStatArt, m_cmdStatCli, m_cmdStatStampa, m_cmdEsportaCsv, m_cmdEsci})
        b->show();
}

void frmVisualizzaOrd::setMostraOrdine(std::function<bool(const QString&)> mostra)
{
    m_mostraOrdine = std::move(mostra);
}

void frmVisualizzaOrd::closeEvent(QCloseEvent* event)
{
    if (m_registro && !m_registro->chiusuraDaAccettare(this, event, [this] { esci(); }))
        return;
    event->accept();
    if (m_registro)
        m_registro->chiusa(this);
}
