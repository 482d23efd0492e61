#pragma once

#include <QString>

class QWidget;

// What the window that hosts order entry gives it: the places of its panels, the toolbar's place,
// the first order number of the settings and the season reload. Order entry knows no window above
// it; the main window fills this in.
class OspiteOrdine
{
public:
    enum class Pannello { Menu, Settaggi, Testata, Corpo, Registra, Stampa };

    virtual ~OspiteOrdine() = default;

    // The window messages are shown over.
    virtual QWidget* finestra() = 0;
    // An empty place with a layout, for the order panels' content; the others as they are.
    virtual QWidget* pannello(Pannello p) const = 0;
    // Makes a panel visible and brings it to the front.
    virtual void mostraPannello(Pannello p) = 0;
    // The order toolbar goes under the title strip.
    virtual void inserisciBarra(QWidget* barra) = 0;
    // The settings' starting order number, as typed there.
    virtual QString primoNumero() const = 0;
    // The season of the settings back into the order header.
    virtual void ricaricaStagione() = 0;
};
