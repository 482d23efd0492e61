/*
 * Looks up the program's English screen texts by entry number and puts them into the tagged
 * controls of windows, and switches Qt's own texts between its Italian translation and its
 * built-in English. The number-to-text table is read once from a resource file on first use and
 * shared by every lookup afterwards. Windows are reached either directly or by name through a
 * RegistroFinestre, which may create a window hidden before its texts are set.
 */
#include "ui/Lingua.h"

#include "FlatButton.h"
#include "data/Globali.h"
#include "ui/RegistroFinestre.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFile>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTranslator>

#include <memory>

// Q_INIT_RESOURCE has to be called from the global namespace, which is why this helper sits
// outside the anonymous namespace below.
static void caricaRisorse()
{
    // The resources live in a static library: make sure the linker keeps them.
    Q_INIT_RESOURCE(risorse);
}

namespace {

const QHash<int, QString>& tabella()
{
    // The table is built once, on the first call from any function here. If the resource cannot be
    // opened, the table stays empty and every lookup returns an empty text.
    static const QHash<int, QString> testi = [] {
        caricaRisorse();
        QHash<int, QString> t;
        QFile f(QStringLiteral(":/ordivo/testi_en.tsv"));
        if (!f.open(QIODevice::ReadOnly))
            return t;
        const QString tutto = QString::fromUtf8(f.readAll());
        // Each line is an entry number, a tab, and the text. Lines that have no number before the
        // tab are skipped.
        for (const QString& riga : tutto.split(QLatin1Char('\n'))) {
            const qsizetype tab = riga.indexOf(QLatin1Char('\t'));
            // A result of -1 (no tab) and 0 (tab in the first column) both mean there is no number
            // to read.
            if (tab <= 0)
                continue;
            bool ok = false;
            const int n = riga.left(tab).toInt(&ok);
            // If a number appears twice, the later line wins, because QHash::insert replaces the
            // earlier value.
            if (ok)
                t.insert(n, riga.mid(tab + 1)); // trailing blanks are part of some texts
        }
        return t;
    }();
    return testi;
}

// Does nothing unless the widget has a Tag property that reads, once trimmed, as a number present
// in the table. For example, Tag " 42 " looks up entry 42.
void applicaA(QWidget* w)
{
    const QVariant tag = w->property("Tag");
    if (!tag.isValid())
        return;
    bool ok = false;
    const int n = tag.toString().trimmed().toInt(&ok);
    if (!ok)
        return;
    const auto it = tabella().constFind(n);
    if (it == tabella().constEnd())
        return;
    const QString& testo = *it;
    // The kinds are tried in this order and the first match takes the text. Widgets of any other
    // kind are left unchanged.
    if (auto* b = qobject_cast<FlatButton*>(w))
        b->setText(testo);
    else if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(testo);
    else if (auto* t = qobject_cast<QTextEdit*>(w))
        t->setPlainText(testo);
    else if (auto* p = qobject_cast<QPlainTextEdit*>(w))
        p->setPlainText(testo);
    else if (auto* l = qobject_cast<QLabel*>(w))
        l->setText(testo);
    else if (auto* gb = qobject_cast<QGroupBox*>(w))
        gb->setTitle(testo);
    else if (auto* ab = qobject_cast<QAbstractButton*>(w))
        ab->setText(testo);
}

} // namespace

QString testoInglese(int numero)
{
    return tabella().value(numero);
}

int numeroTestiInglesi()
{
    return static_cast<int>(tabella().size());
}

// findChildren searches recursively, so every descendant of the window gets its text, not only its
// direct children.
void applicaTesti(QWidget* finestra)
{
    if (!finestra)
        return;
    applicaA(finestra);
    const auto figli = finestra->findChildren<QWidget*>();
    for (QWidget* w : figli)
        applicaA(w);
}

// A null registry, or a scope that matches none of the branches, leaves the list of names empty,
// so nothing changes.
void ImpostaLingua(RegistroFinestre* registro, const QString& scope)
{
    if (!registro)
        return;
    QStringList nomi;
    if (scope.compare(QLatin1String("tutti"), Qt::CaseInsensitive) == 0)
        nomi = {QStringLiteral("frmAggiorna"), QStringLiteral("frmMenu"), QStringLiteral("frmInstall"),
                QStringLiteral("frmZoom"), QStringLiteral("frmVisualizzaOrd")};
    else if (scope == QLatin1String("frmAggiorna") || scope == QLatin1String("frmMenu")
             || scope == QLatin1String("frmInstall"))
        nomi = {scope};
    else if (scope == QLatin1String("frmZoom"))
        nomi = {QStringLiteral("frmZoom"), QStringLiteral("frmVisualizzaOrd")};
    // riferisci may create a window that is not loaded yet, which is how the header's "created
    // hidden first" comes about.
    for (const QString& nome : nomi)
        applicaTesti(registro->riferisci(nome));
}

bool impostaLinguaQt(const QString& lingua)
{
    // One translator for the process, as QCoreApplication's list of translators is.
    static std::unique_ptr<QTranslator> italiano;
    // Choosing English only removes the translator. The loaded object is kept, so switching back
    // to Italian does not load it again.
    if (lingua == QLatin1String("IN")) {
        if (italiano)
            QCoreApplication::removeTranslator(italiano.get());
        return true;
    }
    if (!italiano) {
        auto t = std::make_unique<QTranslator>();
        // On failure the translator is dropped and not kept, so the next call for Italian tries to
        // load it again.
        if (!t->load(QStringLiteral("qtbase_it"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            return false;
        italiano = std::move(t);
    }
    // Installing it again only moves it to the front.
    return QCoreApplication::installTranslator(italiano.get());
}

// g.testo chooses between the Italian and the English text according to the language in force.
void avvisa(const Globali& g, QWidget* parent, const QString& italiano, const QString& english,
            MessageBox::Icon icon)
{
    MessageBox::inform(parent, icon, titoloProgramma(), g.testo(italiano, english));
}
