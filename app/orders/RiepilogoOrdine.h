#pragma once

#include <QWidget>

struct Globali;
class ControlloDati;
class FlatButton;
class FlexGrid;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

// The summary panel `frmRegistra`: one line per row of the order with its amount, the totals under
// the quantity and amount columns, the notes, and the save and cancel buttons.
class RiepilogoOrdine : public QWidget
{
    Q_OBJECT
public:
    explicit RiepilogoOrdine(Globali& g, QWidget* parent = nullptr);

    // Fills the grid and the totals from the rows of the data control.
    void MostraRiepilogo(const ControlloDati& dati);
    // While the rows are checked: the wait label in the grid's place, totals and buttons hidden
    // without anything moving; afterwards the grid again.
    void mostraAttesa(bool attesa);
    // Says that the order was saved (empty: says nothing).
    void mostraEsito(const QString& testo);

    QGroupBox* cornice;
    FlexGrid* flxRiepilogo;
    QLineEdit *txtTotQta, *txtTotPrezzo;
    QPlainTextEdit* txtNote;
    FlatButton *cmdRegistra, *cmdAnnullaOrdine;
    QLabel *Label31, *Label37, *Label41, *Label39, *Label33;
    QLabel* lblEsito;

    static constexpr int lunghezzaNote = 600;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void dimensiona();
    Globali& m_g;
    QWidget* m_totali = nullptr;
    QWidget* m_areaGriglia = nullptr;
};
