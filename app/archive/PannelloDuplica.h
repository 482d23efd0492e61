#pragma once

#include "archive/Archivio.h"

#include <QGroupBox>

#include <memory>

struct Globali;
namespace Ui { class PannelloDuplica; }

// The duplication frame of the archive window: the order chosen in the list, the copy's number,
// date and note, and the copy itself. Hidden until the agent asks for a copy; the window decides
// what happens around it.
class PannelloDuplica : public QGroupBox
{
    Q_OBJECT
public:
    explicit PannelloDuplica(Globali& g, QWidget* parent = nullptr);
    ~PannelloDuplica() override;

    // Shows the frame for that order, dated today, with the next free number proposed.
    void apri(const RigaArchivio& origine);
    // Checks the frame and makes the copy; true once the copy is made and the agent told.
    bool duplica();
    // The frame's "Esci", as Esc presses it.
    void premiEsci();

signals:
    void duplicaRichiesta();
    void esciRichiesto();

private:
    Globali& m_g;
    std::unique_ptr<Ui::PannelloDuplica> ui;
};
