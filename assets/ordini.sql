-- The order database as delivered: every table in place, one settings row without an agent,
-- so that the first start asks who the agent is.
PRAGMA journal_mode = DELETE;
PRAGMA page_size = 4096;

CREATE TABLE settaggi (
    Ditta                         TEXT,
    Agente                        TEXT,
    Stagione                      TEXT,
    num_primo_ordine              INTEGER DEFAULT 1,
    chkCompattaAnagrafica         BOOLEAN NOT NULL DEFAULT 0 CHECK (chkCompattaAnagrafica IN (0, 1)),
    chkAttendiCreazioneAnagrafica BOOLEAN NOT NULL DEFAULT 0 CHECK (chkAttendiCreazioneAnagrafica IN (0, 1)),
    chkNonCancellaSuServer        BOOLEAN NOT NULL DEFAULT 0 CHECK (chkNonCancellaSuServer IN (0, 1)),
    tipoaggiornamento             TEXT DEFAULT 'E',
    Lingua                        CHAR(2) DEFAULT 'IT'
);

CREATE TABLE ORDNETT (
    Ditta               TEXT,
    NETT_CLIENTE        TEXT,
    NETT_STAGIONE       TEXT,
    NETT_RIFORDINE      TEXT NOT NULL UNIQUE,
    NETT_DATARIFORDINE  TEXT,
    ORDNETT_CLIENTE     TEXT,
    ORDNETT_STAGIONE    TEXT,
    ORDNETT_INVIOMERCE  TEXT,
    ORDNETT_AGENTE      TEXT,
    ORDNETT_PAGAMENTO   TEXT,
    ORDNETT_LISTINO     TEXT,
    ORDNETT_DATAINS     TEXT,
    InviaAVelmar        BOOLEAN NOT NULL DEFAULT 1 CHECK (InviaAVelmar IN (0, 1)),
    FlagParziale        BOOLEAN NOT NULL DEFAULT 0 CHECK (FlagParziale IN (0, 1)),
    Desc_Cliente        TEXT,
    Consegna            TEXT
);
CREATE INDEX ORDNETT_stato ON ORDNETT (InviaAVelmar, FlagParziale);
CREATE INDEX ORDNETT_data ON ORDNETT (NETT_DATARIFORDINE);

-- Rows and notes: one row per position of an order.
CREATE TABLE ORDNETC (
    Ditta               TEXT,
    NETT_CLIENTE        TEXT,
    NETT_STAGIONE       TEXT,
    NETT_RIFORDINE      TEXT NOT NULL,
    NETT_DATARIFORDINE  TEXT,
    NETC_PROGRESSIVO    TEXT,
    NETC_ARTICOLO       TEXT,
    NETC_COLORE         TEXT,
    NETC_DATACONSEGNA   TEXT,
    NETC_QTATAGLIE1  TEXT, NETC_QTATAGLIE2  TEXT, NETC_QTATAGLIE3  TEXT, NETC_QTATAGLIE4  TEXT,
    NETC_QTATAGLIE5  TEXT, NETC_QTATAGLIE6  TEXT, NETC_QTATAGLIE7  TEXT, NETC_QTATAGLIE8  TEXT,
    NETC_QTATAGLIE9  TEXT, NETC_QTATAGLIE10 TEXT, NETC_QTATAGLIE11 TEXT, NETC_QTATAGLIE12 TEXT,
    NETC_QTATAGLIE13 TEXT, NETC_QTATAGLIE14 TEXT, NETC_QTATAGLIE15 TEXT, NETC_QTATAGLIE16 TEXT,
    NETC_QTATAGLIE17 TEXT, NETC_QTATAGLIE18 TEXT, NETC_QTATAGLIE19 TEXT, NETC_QTATAGLIE20 TEXT,
    TOTALEQTA           TEXT,
    DESC_ART            TEXT,
    DESC_Col            TEXT,
    Prezzo_Uni          REAL,
    NETC_PREZZO         REAL,
    UNIQUE (NETT_RIFORDINE, NETC_PROGRESSIVO)
);
CREATE INDEX ORDNETC_articolo ON ORDNETC (NETC_ARTICOLO);
-- The sales rankings read a season's rows from here alone: the wide rows are never scanned.
CREATE INDEX ORDNETC_statistiche ON ORDNETC (NETT_STAGIONE, NETT_DATARIFORDINE, NETT_RIFORDINE, Ditta, NETT_CLIENTE,
                                             NETC_ARTICOLO, NETC_COLORE, NETC_PREZZO, TOTALEQTA, DESC_ART);

CREATE TABLE ORDNETN (
    Ditta               TEXT,
    NETT_CLIENTE        TEXT,
    NETT_STAGIONE       TEXT,
    NETT_RIFORDINE      TEXT NOT NULL,
    NETT_DATARIFORDINE  TEXT,
    NETN_PROGRESSIVO    TEXT,
    NETN_NOTE           TEXT,
    UNIQUE (NETT_RIFORDINE, NETN_PROGRESSIVO)
);

-- The working copy of the order being edited; rowid is the row's bookmark.
CREATE TABLE Temp_ordnetc (
    Ditta               TEXT,
    NETT_CLIENTE        TEXT,
    NETT_STAGIONE       TEXT,
    NETT_RIFORDINE      TEXT,
    NETT_DATARIFORDINE  TEXT,
    NETC_PROGRESSIVO    TEXT,
    NETC_ARTICOLO       TEXT,
    NETC_COLORE         TEXT,
    NETC_DATACONSEGNA   TEXT,
    NETC_QTATAGLIE1  TEXT, NETC_QTATAGLIE2  TEXT, NETC_QTATAGLIE3  TEXT, NETC_QTATAGLIE4  TEXT,
    NETC_QTATAGLIE5  TEXT, NETC_QTATAGLIE6  TEXT, NETC_QTATAGLIE7  TEXT, NETC_QTATAGLIE8  TEXT,
    NETC_QTATAGLIE9  TEXT, NETC_QTATAGLIE10 TEXT, NETC_QTATAGLIE11 TEXT, NETC_QTATAGLIE12 TEXT,
    NETC_QTATAGLIE13 TEXT, NETC_QTATAGLIE14 TEXT, NETC_QTATAGLIE15 TEXT, NETC_QTATAGLIE16 TEXT,
    NETC_QTATAGLIE17 TEXT, NETC_QTATAGLIE18 TEXT, NETC_QTATAGLIE19 TEXT, NETC_QTATAGLIE20 TEXT,
    TOTALEQTA           TEXT,
    DESC_ART            TEXT,
    DESC_Col            TEXT,
    Prezzo_Uni          REAL,
    NETC_PREZZO         REAL
);

-- Enterprise and season of the delivered master data; the agent is chosen at the first start.
INSERT INTO settaggi (Ditta, Agente, Stagione, num_primo_ordine, chkCompattaAnagrafica,
                      chkAttendiCreazioneAnagrafica, chkNonCancellaSuServer, tipoaggiornamento, Lingua)
VALUES ('01', NULL, 'PE27', 1, 0, 0, 0, 'E', 'IT');
