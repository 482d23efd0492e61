#pragma once

#include "sync/Segnalazioni.h"

#include <QPointer>
#include <QWidget>

#include <functional>

// The update window's sink: log lines into the list it is given, messages and questions as the
// program's message boxes over the window.
class SegnalazioniFinestra : public SegnalazioniSync
{
public:
    explicit SegnalazioniFinestra(QWidget* finestra, std::function<void(const QString&)> lista = {})
        : m_finestra(finestra), m_lista(std::move(lista))
    {
    }

    void riga(const QString& testo) override;
    void messaggio(Icona icona, const QString& titolo, const QString& testo) override;
    bool domanda(Icona icona, const QString& titolo, const QString& testo, Pulsanti pulsanti, bool siPredefinito) override;

private:
    QPointer<QWidget> m_finestra;
    std::function<void(const QString&)> m_lista;
};
