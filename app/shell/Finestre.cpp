#include "shell/Finestre.h"

#include "data/Globali.h"
#include "shell/frmInstall.h"
#include "shell/frmMenu.h"
#include "ui/frmZoom.h"

#include <QCloseEvent>
#include <QEvent>
#include <QScreen>
#include <QTimer>

namespace {

// Puts a program window in the middle of its screen the first time it is shown; the agent may
// move it afterwards.
class Centratore : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Show) {
            auto* w = static_cast<QWidget*>(o);
            // A window placed on purpose before showing keeps its place.
            if (w->isWindow() && !w->testAttribute(Qt::WA_Moved) && !w->property("ordivoCentrata").toBool()) {
                w->setProperty("ordivoCentrata", true);
                if (QScreen* s = w->screen())
                    w->move(s->availableGeometry().center() - w->rect().center());
            }
        }
        return false;
    }
};

} // namespace

Finestre::Finestre(Globali& g, QObject* parent) : QObject(parent), m_g(g)
{
}

Finestre::~Finestre()
{
    m_terminato = true; // no end-of-program callback while tearing down
    const auto finestre = m_finestre.values();
    for (const QPointer<QWidget>& w : finestre)
        delete w.data();
}

void Finestre::setFabbrica(const QString& nome, std::function<QWidget*()> fabbrica)
{
    m_fabbriche.insert(nome, std::move(fabbrica));
}

QWidget* Finestre::crea(const QString& nome)
{
    // The lookup dialog centres itself on the window that opened it.
    if (nome == QLatin1String("frmZoom"))
        return new frmZoom(m_g, nullptr, this);
    QWidget* w = nullptr;
    if (const auto f = m_fabbriche.constFind(nome); f != m_fabbriche.constEnd())
        w = (*f)();
    else if (nome == QLatin1String("frmMenu"))
        w = new frmMenu(m_g, this);
    else if (nome == QLatin1String("frmInstall"))
        w = new frmInstall(m_g, this);
    if (w)
        w->installEventFilter(new Centratore(w));
    return w;
}

QWidget* Finestre::riferisci(const QString& nome)
{
    if (QWidget* w = caricata(nome))
        return w;
    // A window whose own load refers to itself gets nothing rather than a second copy.
    if (m_inCreazione.contains(nome))
        return nullptr;
    m_inCreazione.insert(nome);
    QWidget* w = crea(nome);
    m_inCreazione.remove(nome);
    if (w) {
        if (!caricata(nome))
            registra(nome, w);
        else if (caricata(nome) != w) {
            // The load registered another instance under this name (cannot normally happen).
            w->deleteLater();
            return caricata(nome);
        }
    }
    return w;
}

frmMenu* Finestre::menu() { return static_cast<frmMenu*>(riferisci(QStringLiteral("frmMenu"))); }
frmInstall* Finestre::install() { return static_cast<frmInstall*>(riferisci(QStringLiteral("frmInstall"))); }

QWidget* Finestre::caricata(const QString& nome) const
{
    const auto it = m_finestre.constFind(nome);
    return it == m_finestre.constEnd() ? nullptr : it->data();
}

bool Finestre::visibile(const QString& nome) const
{
    const QWidget* w = caricata(nome);
    return w && w->isVisible();
}

void Finestre::registra(const QString& nome, QWidget* finestra)
{
    if (!finestra)
        return;
    m_finestre.insert(nome, finestra);
    appartiene(finestra);
    connect(finestra, &QObject::destroyed, this, &Finestre::pianificaControllo);
}

void Finestre::pianificaControllo()
{
    if (m_controlloInAttesa || m_terminato)
        return;
    m_controlloInAttesa = true;
    // Checked once the current event is over: a window may be replaced by a fresh one meanwhile.
    QTimer::singleShot(0, this, &Finestre::controllaFine);
}

bool Finestre::chiusuraDaAccettare(QWidget* finestra, QCloseEvent* event, const std::function<void()>& esci)
{
    if (m_terminato || m_inChiusura.contains(finestra))
        return true;
    event->ignore();
    esci();
    return false;
}

void Finestre::chiudi(const QStringList& nomi)
{
    for (const QString& nome : nomi) {
        QWidget* w = caricata(nome);
        if (!w || m_inChiusura.contains(w))
            continue;
        m_inChiusura.insert(w);
        const QPointer<QWidget> guardia(w);
        const bool chiusa = w->close();
        if (guardia) {
            m_inChiusura.remove(w);
            if (chiusa) {
                m_finestre.remove(nome);
                if (!w->testAttribute(Qt::WA_DeleteOnClose))
                    w->deleteLater();
            }
        }
    }
}

void Finestre::chiusa(QWidget* finestra)
{
    for (auto it = m_finestre.begin(); it != m_finestre.end();) {
        if (it->data() == finestra)
            it = m_finestre.erase(it);
        else
            ++it;
    }
}

void Finestre::termina()
{
    if (m_terminato)
        return;
    m_terminato = true;
    if (m_alTermine)
        m_alTermine();
}

void Finestre::controllaFine()
{
    m_controlloInAttesa = false;
    if (m_terminato)
        return;
    QStringList nascoste;
    for (auto it = m_finestre.cbegin(); it != m_finestre.cend(); ++it) {
        if (!*it)
            continue;
        if ((*it)->isVisible())
            return;
        nascoste << it.key();
    }
    // A window has gone and none the agent can see or reach is left: hidden ones would keep the
    // program running, and its lock held, with no way back. Unload them; that ends the program.
    chiudi(nascoste);
    termina();
}
