/*
 * A print panel that builds a printed document, shows it page by page in a preview, and sends it
 * to a printer or to a PDF offered for mailing. apri (an order header) and apriDocumento (any
 * builder with a PDF name) both lead to mostra, which disables the calling window's commands,
 * remembers their state and builds at once; annulla gives the commands back and hides the panel.
 * costruisci makes the document from the stored builder or, when none is set, from
 * costruisciStampaOrdine, and the preview paints it through its paintRequested signal. Print and
 * PDF stay enabled only while a document exists, and aggiornaPagina keeps the page label and
 * arrows in step with the preview.
 */
#include "print/frmStampa.h"

#include "FlatButton.h"
#include "data/Globali.h"
#include "ui/Aspetto.h"
#include "ui/Lingua.h"
#include "ui/MessageBox.h"

#include <QCoreApplication>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

// Every toolbar button is made here: fixed 30 pixels high, 104 wide unless given, with `nome` as
// its object name.
FlatButton* bottone(QWidget* parent, const char* nome, const QString& testo, int larghezza = 104)
{
    auto* b = new FlatButton(parent);
    b->setObjectName(QString::fromLatin1(nome));
    b->setText(testo);
    b->setFixedSize(larghezza, 30);
    Aspetto::preparaBottone(b);
    b->setEnabled(true);
    return b;
}

// The system print dialog with page ranges offered; true only when the user accepts it.
bool dialogoDiSistema(QPrinter& printer, QWidget* parent)
{
    QPrintDialog dialogo(&printer, parent);
    dialogo.setOption(QAbstractPrintDialog::PrintPageRange, true);
    return dialogo.exec() == QDialog::Accepted;
}

} // namespace

// The panel owns one high-resolution printer, and the preview renders into it. Printing goes
// through m_dialogo and program launching through m_avvia rather than direct calls.
frmStampa::frmStampa(Globali& g, QWidget* parent)
    : QWidget(parent), m_g(g), m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution)),
      m_dialogo(dialogoDiSistema),
      m_avvia([](const QString& programma, const QStringList& argomenti) {
          return QProcess::startDetached(programma, argomenti);
      })
{
    setObjectName(QStringLiteral("frmStampaAnteprima"));
    setAutoFillBackground(true);

    m_titolo = new QLabel(QStringLiteral(" Stampa"), this);
    m_titolo->setObjectName(QStringLiteral("lblTitoloStampa"));
    QFont f = m_titolo->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() + 1);
    m_titolo->setFont(f);

    m_avviaStampa = bottone(this, "cmdAvviaStampa", QStringLiteral("Anteprima"));
    m_stampa = bottone(this, "cmdStampaStampante", QStringLiteral("Stampa"));
    m_pdf = bottone(this, "cmdPdf", QStringLiteral("PDF"));
    m_annulla = bottone(this, "FlatButton2", QStringLiteral("Annulla"));
    m_precedente = bottone(this, "cmdPaginaPrecedente", QStringLiteral("<"), 36);
    m_successiva = bottone(this, "cmdPaginaSuccessiva", QStringLiteral(">"), 36);
    m_zoomMeno = bottone(this, "cmdZoomMeno", QStringLiteral("-"), 36);
    m_zoomPiu = bottone(this, "cmdZoomPiu", QStringLiteral("+"), 36);
    m_pagina = new QLabel(this);
    m_pagina->setObjectName(QStringLiteral("lblPagina"));
    m_pagina->setMinimumWidth(110);
    m_pagina->setAlignment(Qt::AlignCenter);

    auto* barra = new QHBoxLayout;
    barra->setSpacing(8);
    barra->addWidget(m_titolo);
    barra->addStretch(1);
    barra->addWidget(m_precedente);
    barra->addWidget(m_pagina);
    barra->addWidget(m_successiva);
    barra->addSpacing(16);
    barra->addWidget(m_zoomMeno);
    barra->addWidget(m_zoomPiu);
    barra->addSpacing(16);
    barra->addWidget(m_avviaStampa);
    barra->addWidget(m_stampa);
    barra->addWidget(m_pdf);
    barra->addWidget(m_annulla);

    // The wait label stays behind the preview; it shows while the preview is hidden.
    m_attendere = new QLabel(QStringLiteral("Attendere preparazione anteprima..."), this);
    m_attendere->setObjectName(QStringLiteral("lblAttendere"));
    m_attendere->setAlignment(Qt::AlignCenter);
    m_attendere->setWordWrap(true); // it also tells why a document could not be made
    m_vsp = new QPrintPreviewWidget(m_printer.get(), this);
    m_vsp->setObjectName(QStringLiteral("VSP"));
    m_vsp->setViewMode(QPrintPreviewWidget::SinglePageView);
    m_vsp->setZoomMode(QPrintPreviewWidget::FitToWidth);
    // Both widgets share cell 0,0; the preview, added last, covers the wait label whenever it is
    // visible.
    auto* area = new QGridLayout;
    area->addWidget(m_attendere, 0, 0);
    area->addWidget(m_vsp, 0, 0);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addLayout(barra);
    layout->addLayout(area, 1);

    // Each updatePreview call repaints through here; with no document nothing is drawn, so the
    // preview goes blank.
    connect(m_vsp, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* printer) {
        if (m_documento)
            m_documento->stampa(*printer);
    });
    connect(m_vsp, &QPrintPreviewWidget::previewChanged, this, &frmStampa::aggiornaPagina);
    // The enabled check keeps a click from acting while avviaStampa has the button disabled or no
    // document exists.
    connect(m_avviaStampa, &FlatButton::Click, this, [this] { if (m_avviaStampa->isEnabled()) avviaStampa(); });
    connect(m_annulla, &FlatButton::Click, this, [this] { annulla(); });
    connect(m_stampa, &FlatButton::Click, this, [this] { if (m_stampa->isEnabled()) stampaSuStampante(); });
    connect(m_pdf, &FlatButton::Click, this, [this] { if (m_pdf->isEnabled()) scriviPdf(); });
    connect(m_zoomPiu, &FlatButton::Click, this, [this] { m_vsp->zoomIn(); });
    connect(m_zoomMeno, &FlatButton::Click, this, [this] { m_vsp->zoomOut(); });
    // The requested page may fall outside 1..n; aggiornaPagina reads the page back and clamps the
    // label and arrows.
    connect(m_precedente, &FlatButton::Click, this, [this] {
        m_vsp->setCurrentPage(m_vsp->currentPage() - 1);
        aggiornaPagina();
    });
    connect(m_successiva, &FlatButton::Click, this, [this] {
        m_vsp->setCurrentPage(m_vsp->currentPage() + 1);
        aggiornaPagina();
    });
    applicaLingua();
    aggiornaPagina();
}

frmStampa::~frmStampa() = default;

// Object names of the calling window's commands that are disabled while the panel is open and
// restored to their earlier state on close.
QStringList frmStampa::comandiBloccati()
{
    return {QStringLiteral("cmdEsci"), QStringLiteral("cmdModificaOrdine"), QStringLiteral("cmdTestata"),
            QStringLiteral("cmdOrdine"), QStringLiteral("cmdNote")};
}

void frmStampa::applicaLingua()
{
    const bool en = m_g.inglese();
    m_titolo->setText(en ? QStringLiteral(" Print") : QStringLiteral(" Stampa"));
    m_attendere->setText(testoAttesa());
    m_avviaStampa->setText(en ? QStringLiteral("Preview") : QStringLiteral("Anteprima"));
    m_stampa->setText(en ? QStringLiteral("Print") : QStringLiteral("Stampa"));
    m_annulla->setText(en ? QStringLiteral("Cancel") : QStringLiteral("Annulla"));
    m_zoomPiu->setToolTip(en ? QStringLiteral("Zoom in") : QStringLiteral("Ingrandisci"));
    m_zoomMeno->setToolTip(en ? QStringLiteral("Zoom out") : QStringLiteral("Riduci"));
    m_precedente->setToolTip(en ? QStringLiteral("Previous page") : QStringLiteral("Pagina precedente"));
    m_successiva->setToolTip(en ? QStringLiteral("Next page") : QStringLiteral("Pagina successiva"));
    m_pdf->setToolTip(en ? QStringLiteral("Save as PDF and mail it") : QStringLiteral("Salva in PDF e invia per posta"));
}

// Clearing the builder makes costruisci fall back to the order document and percorsoPdf use the
// order number.
void frmStampa::apri(QWidget* finestra, const TestataStampa& testata)
{
    m_testata = testata;
    m_costruttore = {};
    m_nomePdf.clear();
    mostra(finestra);
}

// The empty header makes the printer's document name fall back to "Ordivo", and the PDF is named
// from `nomePdf`.
void frmStampa::apriDocumento(QWidget* finestra, Costruttore costruttore, const QString& nomePdf)
{
    m_testata = TestataStampa{};
    m_costruttore = std::move(costruttore);
    m_nomePdf = nomePdf;
    mostra(finestra);
}

void frmStampa::mostra(QWidget* finestra)
{
    applicaLingua();
    // Each order opened here tells its own warnings; only building it again does not repeat them.
    m_avvisiDati.clear();
    m_finestra = finestra;
    m_statoComandi.clear();
    if (finestra) {
        // Through the "enabled" property, which flat buttons keep on their own.
        for (const QString& nome : comandiBloccati())
            if (QWidget* w = finestra->findChild<QWidget*>(nome)) {
                m_statoComandi.insert(nome, w->property("enabled").toBool());
                w->setProperty("enabled", false);
            }
        // cmdStampa is disabled but not recorded; annulla always enables it again, whatever its
        // state was before.
        if (QWidget* w = finestra->findChild<QWidget*>(QStringLiteral("cmdStampa")))
            w->setProperty("enabled", false);
    }
    show();
    raise();
    avviaStampa();
}

bool frmStampa::mostraOrdine(const QString& numero, QWidget* finestra)
{
    QString messaggio;
    const std::optional<TestataStampa> testata = caricaTestataStampa(m_g, numero, &messaggio);
    if (!testata) {
        avvisa(messaggio, true);
        return false;
    }
    apri(finestra, *testata);
    return true;
}

// The events are processed before building so the hidden preview and the wait text are painted
// before a possibly long build, and again afterwards so the finished preview is laid out before
// the buttons change.
void frmStampa::avviaStampa()
{
    m_vsp->hide();
    m_attendere->setText(testoAttesa());
    for (FlatButton* b : {m_avviaStampa, m_stampa, m_pdf})
        b->setEnabled(false);
    QCoreApplication::processEvents();
    const bool fatto = costruisci();
    QCoreApplication::processEvents();
    // Without a document the panel keeps saying why, and offers only to try again.
    m_vsp->setVisible(fatto);
    m_avviaStampa->setEnabled(true);
    m_stampa->setEnabled(fatto);
    m_pdf->setEnabled(fatto);
}

QString frmStampa::testoAttesa() const
{
    return m_g.inglese() ? QStringLiteral("Please wait, preparing the preview...")
                         : QStringLiteral("Attendere preparazione anteprima...");
}

// Returns true when a document exists. On failure the wait label, now uncovered, and a critical
// message both give the reason.
bool frmStampa::costruisci()
{
    QStringList avvisi;
    QString errore;
    // Only the order builder fills `avvisi` and `errore`; a custom builder that returns null gets
    // the generic message below.
    m_documento = m_costruttore ? m_costruttore()
                                : costruisciStampaOrdine(m_g, m_testata, &avvisi, DocumentoStampa::cartaPredefinita(), &errore);
    if (!m_documento) {
        m_vsp->updatePreview();
        aggiornaPagina();
        if (errore.isEmpty())
            errore = m_g.testo(QStringLiteral("Impossibile preparare la stampa."), QStringLiteral("Cannot prepare the printout."));
        m_attendere->setText(errore);
        avvisa(errore, true);
        return false;
    }
    // The document's page settings go onto the preview's printer before updatePreview, so the
    // preview uses the document's paper.
    m_documento->preparaStampante(*m_printer);
    m_vsp->updatePreview();
    aggiornaPagina();
    // Only warnings not yet shown since mostra are told. Example: the first build warns A and B, a
    // rebuild warns A, B and C, so only C is shown.
    QStringList nuovi;
    for (const QString& a : avvisi)
        if (!m_avvisiDati.contains(a)) {
            m_avvisiDati.insert(a);
            nuovi << a;
        }
    if (!nuovi.isEmpty())
        MessageBox::inform(this, MessageBox::Warning, titoloProgramma(), nuovi.join(QStringLiteral("\n\n")));
    return true;
}

// Each recorded command gets back the enabled state it had before mostra; chiuso is emitted only
// after the panel is hidden.
void frmStampa::annulla()
{
    if (m_finestra) {
        for (auto it = m_statoComandi.cbegin(); it != m_statoComandi.cend(); ++it)
            if (QWidget* w = m_finestra->findChild<QWidget*>(it.key()))
                w->setProperty("enabled", it.value());
        if (QWidget* w = m_finestra->findChild<QWidget*>(QStringLiteral("cmdStampa")))
            w->setProperty("enabled", true);
    }
    m_statoComandi.clear();
    hide();
    emit chiuso();
}

// A fresh printer for each job, so choices made in the dialog never change the preview's printer.
void frmStampa::stampaSuStampante()
{
    if (!m_documento)
        return;
    QPrinter printer(QPrinter::HighResolution);
    m_documento->preparaStampante(printer);
    printer.setDocName(m_testata.numero.isEmpty() ? QStringLiteral("Ordivo") : m_testata.numero);
    // The dialog opens with every page selected, 1 through the document's page count.
    printer.setFromTo(1, m_documento->numeroPagine());
    if (!m_dialogo(printer, this))
        return;
    m_documento->stampa(printer);
    if (printer.printerState() == QPrinter::Error)
        avvisa(m_g.testo(QStringLiteral("Errore durante la stampa"), QStringLiteral("Printing error")), true);
}

// The name is reduced to letters, digits, "_" and "-". Example: order " 00123/A " is trimmed to
// "00123/A" and becomes "00123A", giving dataDir/pdf/00123A.pdf. A name with nothing left becomes
// "ordine".
QString frmStampa::percorsoPdf() const
{
    QString nome = m_costruttore ? m_nomePdf : m_testata.numero.trimmed();
    nome.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]")));
    if (nome.isEmpty())
        nome = QStringLiteral("ordine");
    return m_g.dataDir + QStringLiteral("/pdf/") + nome + QStringLiteral(".pdf");
}

// Returns the path written, or an empty string when nothing was written. A directory that cannot
// be made is reported with the reason "mkdir".
QString frmStampa::scriviPdf()
{
    if (!m_documento)
        return QString();
    const QString percorso = percorsoPdf();
    QString errore;
    if (!QDir().mkpath(QFileInfo(percorso).absolutePath())) {
        errore = QStringLiteral("mkdir");
    } else if (m_documento->scriviPdf(percorso, &errore)) {
        const QString domanda =
            m_costruttore
                ? m_g.testo(QStringLiteral("Il PDF è stato salvato in\n%1\n\nAprire il programma di posta con il PDF allegato?"),
                            QStringLiteral("The PDF was saved as\n%1\n\nOpen the mail program with the PDF attached?"))
                : m_g.testo(
                      QStringLiteral("Il PDF dell'ordine è stato salvato in\n%1\n\nAprire il programma di posta con il PDF allegato?"),
                      QStringLiteral("The order PDF was saved as\n%1\n\nOpen the mail program with the PDF attached?"));
        if (MessageBox::ask(this, titoloProgramma(), domanda.arg(QDir::toNativeSeparators(percorso)))) {
            // If xdg-email cannot be started, the user is told, yet the PDF exists, so its path is
            // still returned.
            if (!m_avvia(QStringLiteral("xdg-email"), {QStringLiteral("--attach"), percorso}))
                avvisa(m_g.testo(QStringLiteral("Impossibile aprire il programma di posta (xdg-email)."),
                                 QStringLiteral("Cannot open the mail program (xdg-email).")),
                       true);
        }
        return percorso;
    }
    avvisa(m_g.testo(QStringLiteral("Impossibile scrivere il PDF %1: %2"), QStringLiteral("Cannot write the PDF %1: %2"))
               .arg(QDir::toNativeSeparators(percorso), errore),
           true);
    return QString();
}

// With no document n is 0, so the label reads "0 of 0" and both arrows are off. Example: n = 3 and
// current page 5 gives p = 3, so only the previous-page arrow is enabled.
void frmStampa::aggiornaPagina()
{
    const int n = m_documento ? m_documento->numeroPagine() : 0;
    const int p = n > 0 ? std::clamp(m_vsp->currentPage(), 1, n) : 0;
    m_pagina->setText(m_g.testo(QStringLiteral("Pagina %1 di %2"), QStringLiteral("Page %1 of %2")).arg(p).arg(n));
    m_precedente->setEnabled(p > 1);
    m_successiva->setEnabled(p < n);
}

// Errors show as critical messages and the rest as information, all under the program's title.
void frmStampa::avvisa(const QString& testo, bool errore)
{
    MessageBox::inform(this, errore ? MessageBox::Critical : MessageBox::Information, titoloProgramma(), testo);
}

// Page Up and Page Down act like the arrow buttons, Escape like Annulla, and any other key goes to
// QWidget.
void frmStampa::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_PageDown:
        m_vsp->setCurrentPage(m_vsp->currentPage() + 1);
        aggiornaPagina();
        return;
    case Qt::Key_PageUp:
        m_vsp->setCurrentPage(m_vsp->currentPage() - 1);
        aggiornaPagina();
        return;
    case Qt::Key_Escape:
        annulla();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}
