#pragma once

#include "data/Titolo.h"
#include "ui/MessageBox.h"

#include <QString>

struct Globali;
class RegistroFinestre;
class QWidget;

// The program's screen texts in two languages. Windows are designed in Italian; a control whose
// dynamic property `Tag` holds an entry number gets the English text of that entry.

// The English text of an entry; empty when the table has no such entry.
QString testoInglese(int numero);
// How many entries the table holds (for checks).
int numeroTestiInglesi();

// Puts the English texts into the tagged controls of one window (the window itself included).
// Text boxes and flat buttons take their text, labels, frames, buttons and check boxes their
// caption; other kinds are left alone, as is a control whose Tag names no entry.
void applicaTesti(QWidget* finestra);

// The English texts for a scope: "tutti" (any case) is every window but the splash, a window
// name (exact case) is that window; "frmZoom" also covers the archive window. A window not loaded
// is created hidden first, so its own load steps run. Any other scope does nothing.
void ImpostaLingua(RegistroFinestre* registro, const QString& scope);

// Qt's own texts (message-box buttons, the print and file dialogs) in the program's language: Qt's
// Italian translations for anything but "IN", none for English (Qt's own). Called wherever the
// language is set. False when the Italian translations are not installed (Qt's English stays).
bool impostaLinguaQt(const QString& lingua);

// A message in the language in force, with the program title.
void avvisa(const Globali& g, QWidget* parent, const QString& italiano, const QString& english,
            MessageBox::Icon icon = MessageBox::Information);
