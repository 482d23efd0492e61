#pragma once

#include <QWidget>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The order header panel `frmOrdineTestata`: date, number, delivery period, customer with its
// details, price list and season, in eight lines. The boxes filled by lookups are read-only; F10 on
// them asks for the lookup, and a filled one passes the focus on, so that Tab walks a complete
// header straight to "Ordine".
class TestataOrdine : public QWidget
{
    Q_OBJECT
public:
    explicit TestataOrdine(QWidget* parent = nullptr);

    QGroupBox* cornice;
    QLineEdit *txtDataOrdine, *txtNordine, *txtDescConsegna, *txtDataConsegna;
    QLineEdit *txtCli_codiceCli, *txtCliente;
    QLineEdit *txtCli_indirizzo, *txtCli_Pagamento, *txtCli_Localita, *txtCli_Prov, *txtCli_Cap, *txtCli_Spedizione;
    QLineEdit *txtCli_Zona, *txtCli_Stato, *txtCli_Porto, *txtCli_Tel, *txtCli_Fax, *txtCli_Vettore;
    QLineEdit *txtCli_PIVA, *txtCli_CF, *txtCli_Consegna, *txtCli_CAB;
    QLineEdit *txtListino, *txtStaDescrizione;
    QPushButton *cmdConsegna, *cmdClienti, *cmdListino;

    // Every customer-detail box (txtCli_*), the code box included.
    QList<QLineEdit*> dettagliCliente() const;

    // Where a filled lookup box sends the focus (txtListino's next stop is on the toolbar).
    void setDopoListino(QWidget* w) { m_dopoListino = w; }

    // Digits and Backspace for the number; also "/" for the date.
    static bool carattereNumeroAmmesso(QChar c);
    static bool carattereDataAmmesso(QChar c);

signals:
    // F10 on a lookup box: "consegna", "clienti" or "listino".
    void ricerca(const QString& tipo);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_dopoListino = nullptr;
};
