-- The master data as the head office sends it ("Anagrafica.mdb"), for the demo and the tests.
-- Some queries read columns by position, so the order of columns matters:
--   utenti         price-list slots Listino1..Listino20 at positions 19..38 (0-based);
--   Taglie         size names TAGLIA1..TAGLIA20 at positions 3..22;
--   ArticoliTaglie size flags TG1..TG20 at positions 3..22;
--   consegna       the code first, the description second.
-- Code columns compare without regard to case (COLLATE NOCASE), as the Access engine the head office
-- uses does: an article typed "ab120" is the stored "AB120". Descriptions keep the default collation;
-- the lookup's prefix search folds case on its own.
PRAGMA journal_mode = DELETE;
PRAGMA page_size = 4096;

CREATE TABLE ditte (
    Ditta       TEXT COLLATE NOCASE NOT NULL PRIMARY KEY,
    ragSociale  TEXT,
    indirizzo   TEXT,
    località    TEXT,
    cap         TEXT,
    provincia   TEXT,
    piva        TEXT,
    telefono    TEXT
);

CREATE TABLE agenti (
    agente          TEXT COLLATE NOCASE NOT NULL,
    ditta           TEXT COLLATE NOCASE NOT NULL,
    ragionesociale  TEXT,
    indirizzo       TEXT,
    località        TEXT,
    provincia       TEXT,
    telefono        TEXT,
    email           TEXT,
    PRIMARY KEY (ditta, agente)
);
CREATE INDEX agenti_agente ON agenti (agente);

CREATE TABLE Stagione (
    CodStag      TEXT COLLATE NOCASE NOT NULL,
    CodDitta     TEXT COLLATE NOCASE NOT NULL,
    Descrizione  TEXT,
    DataInizio   TEXT,
    DataFine     TEXT,
    PRIMARY KEY (CodDitta, CodStag)
);
CREATE INDEX Stagione_CodStag ON Stagione (CodStag);

CREATE TABLE AgentiStagioni (
    Agente   TEXT COLLATE NOCASE NOT NULL,
    Ditta    TEXT COLLATE NOCASE NOT NULL,
    CodStag  TEXT COLLATE NOCASE NOT NULL,
    PRIMARY KEY (Ditta, Agente, CodStag)
);

CREATE TABLE clienti (
    conto              TEXT COLLATE NOCASE NOT NULL,
    ditta              TEXT COLLATE NOCASE NOT NULL,
    agente             TEXT COLLATE NOCASE,
    ragionesociale     TEXT,
    indirizzo          TEXT,
    località           TEXT,
    cap                TEXT,
    zona               TEXT,
    provincia          TEXT,
    nazione            TEXT,
    CodPagamento       TEXT COLLATE NOCASE,
    DescPagamento      TEXT,
    piva               TEXT,
    DescPorto          TEXT,
    DescSpedizioniere  TEXT,
    banca              TEXT,
    telefono           TEXT,
    fax                TEXT,
    abi                TEXT,
    cab                TEXT,
    CodiceFiscale      TEXT,
    PRIMARY KEY (ditta, conto)
);
-- The customer lookup lists one agent's customers, by name and by search text: the index holds every
-- column the list shows, so tens of thousands of customers are read without touching the table.
CREATE INDEX clienti_agente_nome ON clienti (ditta, agente, ragionesociale COLLATE NOCASE, conto, indirizzo,
                                            località, provincia, nazione);

CREATE TABLE utenti (
    IdUtente            INTEGER PRIMARY KEY,
    ditta               TEXT COLLATE NOCASE NOT NULL,
    agente              TEXT COLLATE NOCASE NOT NULL,
    Utente              TEXT,
    Password            TEXT,
    Nome                TEXT,
    Cognome             TEXT,
    Email               TEXT,
    Telefono            TEXT,
    Cellulare           TEXT,
    Ruolo               TEXT,
    Attivo              BOOLEAN NOT NULL DEFAULT 1 CHECK (Attivo IN (0, 1)),
    DataCreazione       TEXT,
    UltimoAccesso       TEXT,
    Lingua              TEXT,
    Stampante           TEXT,
    Note                TEXT,
    AbilitaStatistiche  BOOLEAN NOT NULL DEFAULT 1 CHECK (AbilitaStatistiche IN (0, 1)),
    AbilitaDuplica      BOOLEAN NOT NULL DEFAULT 1 CHECK (AbilitaDuplica IN (0, 1)),
    Listino1  TEXT COLLATE NOCASE,
    Listino2  TEXT COLLATE NOCASE,
    Listino3  TEXT COLLATE NOCASE,
    Listino4  TEXT COLLATE NOCASE,
    Listino5  TEXT COLLATE NOCASE,
    Listino6  TEXT COLLATE NOCASE,
    Listino7  TEXT COLLATE NOCASE,
    Listino8  TEXT COLLATE NOCASE,
    Listino9  TEXT COLLATE NOCASE,
    Listino10 TEXT COLLATE NOCASE,
    Listino11 TEXT COLLATE NOCASE,
    Listino12 TEXT COLLATE NOCASE,
    Listino13 TEXT COLLATE NOCASE,
    Listino14 TEXT COLLATE NOCASE,
    Listino15 TEXT COLLATE NOCASE,
    Listino16 TEXT COLLATE NOCASE,
    Listino17 TEXT COLLATE NOCASE,
    Listino18 TEXT COLLATE NOCASE,
    Listino19 TEXT COLLATE NOCASE,
    Listino20 TEXT COLLATE NOCASE
);
CREATE INDEX utenti_agente ON utenti (ditta, agente);

CREATE TABLE Listini (
    Listino      TEXT COLLATE NOCASE NOT NULL,
    Descrizione  TEXT,
    stagione     TEXT COLLATE NOCASE NOT NULL,
    ditta        TEXT COLLATE NOCASE NOT NULL,
    articolo     TEXT COLLATE NOCASE NOT NULL,
    PrezzoEuro   REAL,
    PRIMARY KEY (ditta, stagione, listino, articolo)
);

CREATE TABLE articoli (
    articolo     TEXT COLLATE NOCASE NOT NULL,
    descrizione  TEXT,
    famiglia     TEXT,
    ditta        TEXT COLLATE NOCASE NOT NULL,
    stagione     TEXT COLLATE NOCASE NOT NULL,
    TipoTaglia   TEXT COLLATE NOCASE,
    PRIMARY KEY (ditta, stagione, articolo)
);
-- The size queries look an article up by its code alone.
CREATE INDEX articoli_articolo ON articoli (articolo);

CREATE TABLE Colori (
    colore   TEXT COLLATE NOCASE NOT NULL,
    "desc"   TEXT,
    Articolo TEXT COLLATE NOCASE NOT NULL,
    Ditta    TEXT COLLATE NOCASE NOT NULL,
    PRIMARY KEY (Ditta, Articolo, colore)
);

CREATE TABLE VariantiTessuti (
    IdVariante  TEXT COLLATE NOCASE NOT NULL,
    IdArticolo  TEXT COLLATE NOCASE NOT NULL,
    IdDitta     TEXT COLLATE NOCASE NOT NULL,
    IdStagione  TEXT COLLATE NOCASE NOT NULL,
    PRIMARY KEY (IdArticolo, IdStagione, IdVariante, IdDitta)
);

CREATE TABLE Taglie (
    DITTA        TEXT COLLATE NOCASE NOT NULL,
    TIPOTAG      TEXT COLLATE NOCASE NOT NULL,
    DESCRIZIONE  TEXT,
    TAGLIA1  TEXT,
    TAGLIA2  TEXT,
    TAGLIA3  TEXT,
    TAGLIA4  TEXT,
    TAGLIA5  TEXT,
    TAGLIA6  TEXT,
    TAGLIA7  TEXT,
    TAGLIA8  TEXT,
    TAGLIA9  TEXT,
    TAGLIA10 TEXT,
    TAGLIA11 TEXT,
    TAGLIA12 TEXT,
    TAGLIA13 TEXT,
    TAGLIA14 TEXT,
    TAGLIA15 TEXT,
    TAGLIA16 TEXT,
    TAGLIA17 TEXT,
    TAGLIA18 TEXT,
    TAGLIA19 TEXT,
    TAGLIA20 TEXT,
    PRIMARY KEY (DITTA, TIPOTAG)
);

CREATE TABLE ArticoliTaglie (
    DITTA     TEXT COLLATE NOCASE NOT NULL,
    ARTICOLO  TEXT COLLATE NOCASE NOT NULL,
    TIPOTAG   TEXT COLLATE NOCASE,
    TG1  BOOLEAN NOT NULL DEFAULT 0 CHECK (TG1 IN (0, 1)),
    TG2  BOOLEAN NOT NULL DEFAULT 0 CHECK (TG2 IN (0, 1)),
    TG3  BOOLEAN NOT NULL DEFAULT 0 CHECK (TG3 IN (0, 1)),
    TG4  BOOLEAN NOT NULL DEFAULT 0 CHECK (TG4 IN (0, 1)),
    TG5  BOOLEAN NOT NULL DEFAULT 0 CHECK (TG5 IN (0, 1)),
    TG6  BOOLEAN NOT NULL DEFAULT 0 CHECK (TG6 IN (0, 1)),
    TG7  BOOLEAN NOT NULL DEFAULT 0 CHECK (TG7 IN (0, 1)),
    TG8  BOOLEAN NOT NULL DEFAULT 0 CHECK (TG8 IN (0, 1)),
    TG9  BOOLEAN NOT NULL DEFAULT 0 CHECK (TG9 IN (0, 1)),
    TG10 BOOLEAN NOT NULL DEFAULT 0 CHECK (TG10 IN (0, 1)),
    TG11 BOOLEAN NOT NULL DEFAULT 0 CHECK (TG11 IN (0, 1)),
    TG12 BOOLEAN NOT NULL DEFAULT 0 CHECK (TG12 IN (0, 1)),
    TG13 BOOLEAN NOT NULL DEFAULT 0 CHECK (TG13 IN (0, 1)),
    TG14 BOOLEAN NOT NULL DEFAULT 0 CHECK (TG14 IN (0, 1)),
    TG15 BOOLEAN NOT NULL DEFAULT 0 CHECK (TG15 IN (0, 1)),
    TG16 BOOLEAN NOT NULL DEFAULT 0 CHECK (TG16 IN (0, 1)),
    TG17 BOOLEAN NOT NULL DEFAULT 0 CHECK (TG17 IN (0, 1)),
    TG18 BOOLEAN NOT NULL DEFAULT 0 CHECK (TG18 IN (0, 1)),
    TG19 BOOLEAN NOT NULL DEFAULT 0 CHECK (TG19 IN (0, 1)),
    TG20 BOOLEAN NOT NULL DEFAULT 0 CHECK (TG20 IN (0, 1)),
    PRIMARY KEY (ARTICOLO, DITTA)
);

CREATE TABLE consegna (
    codConsegna  TEXT COLLATE NOCASE NOT NULL PRIMARY KEY,
    Descrizione  TEXT,
    dataRif      TEXT
);
CREATE INDEX consegna_descrizione ON consegna (Descrizione);
