#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QCloseEvent;
class QWidget;

// The program's windows by name, as the windows themselves need them: to be known, to be closed,
// to refer to one another by name only. The program's window registry fills this in; a window
// made without one (a test's) works on its own.
class RegistroFinestre
{
public:
    virtual ~RegistroFinestre() = default;

    // The loaded window, or a new one created hidden; null for an unknown name.
    virtual QWidget* riferisci(const QString& nome) = 0;
    // The loaded window, without creating it.
    virtual QWidget* caricata(const QString& nome) const = 0;
    virtual bool visibile(const QString& nome) const = 0;
    // A window made elsewhere is known from now on under its name.
    virtual void registra(const QString& nome, QWidget* finestra) = 0;
    // A window that has accepted its close: no longer loaded, even before it is destroyed.
    virtual void chiusa(QWidget* finestra) = 0;
    // Closes the named loaded windows, in the given order.
    virtual void chiudi(const QStringList& nomi) = 0;
    // For a window's closeEvent: a close that is not the program's own runs the window's exit
    // command instead. True when the close goes ahead.
    virtual bool chiusuraDaAccettare(QWidget* finestra, QCloseEvent* event, const std::function<void()>& esci) = 0;
    // Ends the program now.
    virtual void termina() = 0;

    // The registry a widget's window is known to, or null.
    static RegistroFinestre* di(const QWidget* w);

protected:
    // Marks a window as known to this registry, so that what opens from it finds the registry.
    void appartiene(QWidget* finestra);
};
