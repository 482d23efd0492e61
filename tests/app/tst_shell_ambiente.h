#pragma once
// The data folder and the windows of one run, shared by the shell's window tests.
#include "FlatButton.h"
#include "data/DataFolder.h"
#include "data/Database.h"
#include "data/Globali.h"
#include "Composizione.h"
#include "shell/Finestre.h"
#include "ui/MessageBox.h"
#include "ui/Ricerca.h"

#include "TestFolder.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace prova {

// A data folder filled as a first start fills it, and the windows of one run over it.
struct Ambiente {
    QTemporaryDir tmp;
    Globali g;
    std::unique_ptr<Finestre> finestre;
    bool finito = false;

    Ambiente()
    {
        const QString dir = tmp.path() + QStringLiteral("/dati");
        QString errore;
        if (!DataFolder::prepare(dir, testsupport::assetDir(), &errore))
            qFatal("data folder: %s", qPrintable(errore));
        g.dataDir = dir;
        finestre = std::make_unique<Finestre>(g);
        componiFinestre(*finestre, g);
        finestre->setAlTermine([this] { finito = true; });
        MessageBox::autoAnswer(true);
        MessageBox::clearHistory();
        Ricerca::setRisponditore({});
        Ricerca::pulisciStoria();
    }
    ~Ambiente() { Ricerca::setRisponditore({}); }

    void ordini(const QString& sql, const QVariantList& p = {}) { Database(g.fileOrdini()).execute(sql, p); }
    QVariant valoreOrdini(const QString& sql) { return Database(g.fileOrdini()).scalar(sql); }
    QVariant valoreAnagrafica(const QString& sql) { return Database(g.fileAnagrafica()).scalar(sql); }
    // An installation that has gone through its first run.
    void configurata(const QString& lingua = QStringLiteral("IT"))
    {
        ordini(QStringLiteral("UPDATE settaggi SET Ditta='01', Agente='001', Stagione='PE27', Lingua=?1"), {lingua});
    }
};

// Lets closed windows go and the end-of-program check run.
inline void assesta()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

inline void clic(QWidget* w)
{
    QVERIFY(w);
    if (auto* b = qobject_cast<FlatButton*>(w)) {
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
        return;
    }
    QTest::mouseClick(w, Qt::LeftButton);
}

template <typename T = QWidget>
T* trova(QWidget* finestra, const char* nome)
{
    return finestra ? finestra->findChild<T*>(QString::fromLatin1(nome)) : nullptr;
}

// The text a control shows, by the kind rule of the screen texts: flat buttons and text boxes
// their text, labels, frames and buttons their caption.
inline QString testoMostrato(QWidget* w)
{
    if (auto* b = qobject_cast<FlatButton*>(w))
        return b->text();
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    if (auto* l = qobject_cast<QLabel*>(w))
        return l->text();
    if (auto* g = qobject_cast<QGroupBox*>(w))
        return g->title();
    if (auto* p = qobject_cast<QAbstractButton*>(w))
        return p->text();
    return QStringLiteral("<%1>").arg(w ? QString::fromLatin1(w->metaObject()->className()) : QStringLiteral("missing"));
}

inline QStringList testiMostrati()
{
    QStringList t;
    for (const auto& s : MessageBox::history())
        t << s.text;
    return t;
}

// The lookup answers with this row.
inline void rispondi(const QString& codice, const QString& descrizione)
{
    Ricerca::setRisponditore([codice, descrizione](Globali& g, const Ricerca::Apertura&) {
        g.gValoreZoom = codice;
        g.gDescrizioneZoom = descrizione;
        return true;
    });
}

inline void muovi(QWidget* w, Qt::MouseButtons pulsanti, QPoint locale = QPoint(5, 5))
{
    QMouseEvent ev(QEvent::MouseMove, QPointF(locale), QPointF(w->mapToGlobal(locale)), Qt::NoButton, pulsanti,
                   Qt::NoModifier);
    QCoreApplication::sendEvent(w, &ev);
}

} // namespace prova

using namespace prova;
