#pragma once

#include "data/StoricoCliente.h"

#include <QVector>
#include <QWidget>

struct Globali;
class QLabel;
class QPushButton;
class QTableWidget;

// What the customer bought before, shown beside the order being typed: the customer's orders
// newest first, the articles of this season beside those of the season before, and (over the
// rows) the rows of the order picked, from which a whole order or some rows are asked to be copied.
class PannelloStorico : public QWidget
{
    Q_OBJECT
public:
    // `conRighe`: also the rows of the order picked and the copy of some of them.
    PannelloStorico(Globali& g, bool conRighe, QWidget* parent = nullptr);

    // Reads and shows the history of `cliente` (named `nome`). False, with the reason shown in the
    // panel, when the orders cannot be read.
    bool mostra(const QString& cliente, const QString& nome);
    const StoricoCliente& storico() const { return m_storico; }

    // The order picked in the list (its number), empty when none.
    QString ordineScelto() const;
    void scegliOrdine(int riga);

    QLabel* lblTitolo;
    QLabel* lblPrimoOrdine;
    QLabel* lblOrdini;
    QLabel* lblArticoli;
    QTableWidget* tblOrdini;
    QTableWidget* tblArticoli;
    QTableWidget* tblRighe = nullptr;
    QPushButton* cmdCopiaOrdine;
    QPushButton* cmdCopiaRighe = nullptr;

signals:
    // The agent asked for these rows of a past order to be copied into the order being typed.
    void copia(const QVector<RigaStorica>& righe);

private:
    void testi();
    void riempiOrdini();
    void riempiArticoli();
    void riempiRighe();
    void copiaOrdine();
    void copiaRigheScelte();

    Globali& m_g;
    bool m_conRighe;
    StoricoCliente m_storico;
    QVector<RigaStorica> m_righe; // rows of the order picked
    QString m_nome;
};
