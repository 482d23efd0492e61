#pragma once

class Finestre;
struct Globali;

// The one place that knows every subsystem's windows: it tells the registry how to make them and
// connects what each asks for (leave, show the main window, show an order) to whoever does it.
void componiFinestre(Finestre& finestre, Globali& g);
