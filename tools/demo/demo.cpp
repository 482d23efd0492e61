// ordivo-demo --out FILE [--scale N] [--schema anagrafica.sql] [--ordini FILE [--orders N]]
//
// Writes a master-data database ("Anagrafica.mdb") as a clothing maker's head office would send it:
// two enterprises, their agents and seasons, customers, articles in families with colours and
// sizes, price lists and delivery periods. The data come from a fixed-seed generator, so two runs
// give the same file byte for byte.
//
// --scale N (default 1) grows the sets for timing: agent 001 of enterprise 01 gets 300 + 2000*(N-1)
// customers, every enterprise and season 200*N articles, and each season (N-1)/3 more price lists
// that price every article. --scale 26 gives about 50,000 customers, 20,800 articles and
// 290,000 price rows.
//
// --ordini FILE also writes a season of orders of agent 001 (enterprise 01, season PE27) into an
// order database (made from ordini.sql when missing) and makes that agent the installation's: sent,
// suspended and still-to-send orders from July to November 2026, articles of every size type, notes.
// --orders N sets how many (default 300 times the scale); rows per order are 1 to 39, about 20.
//
// Codes are written as the program writes them (colours "000014", row progressives "0001"), and
// the orders hold only colours and sizes their articles are made in this season, with the master
// data's descriptions and the list's prices: the program's own order check accepts them unchanged.
#include "OrdivoVersion.h"

#include <sqlite3.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#ifndef ORDIVO_DEMO_SCHEMA
// Default schema paths; a build can define these macros, and trovaSchema falls back to the
// installed copy when the path does not exist.
#define ORDIVO_DEMO_SCHEMA "anagrafica.sql"
#endif
#ifndef ORDIVO_ORDINI_SCHEMA
#define ORDIVO_ORDINI_SCHEMA "ordini.sql"
#endif

namespace {

// The schemas live in the source tree when built and in share/ordivo/sql once installed.
std::string trovaSchema(const std::string& compilato, const char* nome)
{
    // An existing compiled-in path wins; otherwise the running executable's folder is found
    // through /proc/self/exe.
    if (std::ifstream(compilato).good())
        return compilato;
    char exe[4096];
    // readlink does not terminate the text, so its returned length builds the string; on failure
    // the compiled path comes back and leggiFile later reports it as unreadable.
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
        return compilato;
    std::string dir(exe, static_cast<std::size_t>(n));
    // Cuts the executable's own name: /opt/x/bin/tool leads to
    // /opt/x/bin/../share/ordivo/sql/anagrafica.sql.
    dir.erase(dir.find_last_of('/'));
    return dir + "/../share/ordivo/sql/" + nome;
}

// Printed on stdout for --help and on stderr, with status 2, for any usage error.
const char* const kUso =
    "Usage: ordivo-demo --out FILE [--scale N] [--schema anagrafica.sql] [--ordini FILE [--orders N]]\n"
    "Writes Ordivo's demo master data (an Italian clothing maker with two enterprises).\n"
    "\n"
    "  --out FILE        the master-data database to write (replaced only when complete)\n"
    "  --scale N         grow customers, articles and price lists N times, for measurements (1-1000)\n"
    "  --schema FILE     the master-data schema (default: the installed one)\n"
    "  --ordini FILE     also write a season of orders of agent 001 into this order database\n"
    "                    and make him the installation's agent\n"
    "  --orders N        how many orders (default 300 times the scale)\n"
    "  -h, --help        show this text\n"
    "  --version         show the version\n"
    "\n"
    "Exit status: 0 written, 1 the file could not be written, 2 wrong usage.\n";

// A small generator of our own (splitmix64), so the output never depends on the library's
// distributions.
class Casuale
{
public:
    // The same seed always yields the same sequence, which is what makes two runs identical.
    explicit Casuale(std::uint64_t seed) : m_state(seed) {}
    std::uint64_t next()
    {
        // Each call advances the state by one fixed step and mixes it, so the number and order of
        // calls fix every later value.
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // 0 <= n < bound
    int sotto(int bound) { return bound <= 0 ? 0 : static_cast<int>(next() % static_cast<std::uint64_t>(bound)); }
    // Inclusive on both ends: tra(2, 7) is 2 + sotto(6), so 2 to 7. sotto with a bound of 0 or
    // less returns 0 without drawing, leaving the sequence where it was.
    int tra(int lo, int hi) { return lo + sotto(hi - lo + 1); }
    // sotto(100) is 0 to 99, so probabile(100) is always true and probabile(0) never.
    bool probabile(int percento) { return sotto(100) < percento; }
    // The count comes from the array type, so adding entries to a table needs no count kept by
    // hand.
    template <typename T, std::size_t N>
    const T& scegli(const T (&a)[N]) { return a[sotto(static_cast<int>(N))]; }
    // n random digits after primo when primo is not 0: cifre(2, '3') gives a 3 and two digits,
    // such as 357.
    std::string cifre(int n, char primo = 0)
    {
        std::string s;
        if (primo)
            s += primo;
        for (int i = 0; i < n; ++i)
            s += static_cast<char>('0' + sotto(10));
        return s;
    }

private:
    std::uint64_t m_state;
};

// Pads on the left and never truncates: zeri(14, 6) is 000014, zeri(12345, 4) stays 12345.
std::string zeri(long long v, int width)
{
    std::string s = std::to_string(v);
    while (static_cast<int>(s.size()) < width)
        s.insert(s.begin(), '0');
    return s;
}

// ---- SQLite helpers --------------------------------------------------------------------------

struct Errore
{
    // The message main prints before returning status 1.
    std::string testo;
};

void controlla(sqlite3* db, int rc, const char* cosa)
{
    // SQLITE_DONE and SQLITE_ROW count as success, so one check serves prepare, bind and step.
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw Errore{std::string(cosa) + ": " + sqlite3_errmsg(db)};
}

void esegui(sqlite3* db, const std::string& sql)
{
    char* err = nullptr;
    // sqlite3_exec runs every statement in the text, which is how a whole schema file is applied
    // in one call; the message is copied and freed before the throw.
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::string t = err ? err : "error";
        sqlite3_free(err);
        throw Errore{t};
    }
}

// A NULL value in an insert.
struct Nullo
{
};

// Wraps one prepared statement: values bind with << in placeholder order from ?1 and fine() writes
// the row. Copying is deleted because two copies would finalize the same statement.
class Inserimento
{
public:
    Inserimento(sqlite3* db, const std::string& sql) : m_db(db)
    {
        // The SQL text is the error context, so a bad column name shows which statement failed.
        controlla(db, sqlite3_prepare_v2(db, sql.c_str(), -1, &m_st, nullptr), sql.c_str());
    }
    ~Inserimento() { sqlite3_finalize(m_st); }
    Inserimento(const Inserimento&) = delete;
    Inserimento& operator=(const Inserimento&) = delete;

    Inserimento& operator<<(const std::string& v)
    {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so temporary strings built in a << chain
        // may die right after the call.
        controlla(m_db, sqlite3_bind_text(m_st, ++m_i, v.c_str(), static_cast<int>(v.size()), SQLITE_TRANSIENT), "bind");
        return *this;
    }
    // Needed because a literal would otherwise pick operator<<(bool): pointer to bool is a
    // standard conversion and beats the user-defined one to std::string.
    Inserimento& operator<<(const char* v) { return *this << std::string(v); }
    Inserimento& operator<<(double v)
    {
        controlla(m_db, sqlite3_bind_double(m_st, ++m_i, v), "bind");
        return *this;
    }
    Inserimento& operator<<(int v)
    {
        controlla(m_db, sqlite3_bind_int(m_st, ++m_i, v), "bind");
        return *this;
    }
    // Booleans are stored as the integers 1 and 0.
    Inserimento& operator<<(bool v) { return *this << (v ? 1 : 0); }
    Inserimento& operator<<(Nullo)
    {
        controlla(m_db, sqlite3_bind_null(m_st, ++m_i), "bind");
        return *this;
    }
    void fine()
    {
        // Step, reset, clear bindings and restart the index, in this order: without the reset the
        // next step fails, without the index restart the next row binds from ?n+1.
        controlla(m_db, sqlite3_step(m_st), "insert");
        sqlite3_reset(m_st);
        sqlite3_clear_bindings(m_st);
        m_i = 0;
    }

private:
    sqlite3* m_db;
    sqlite3_stmt* m_st = nullptr;
    // Index of the last bound placeholder; each << raises it first, so the first value lands on
    // ?1.
    int m_i = 0;
};

// ---- What an Italian clothing maker's data look like -----------------------------------------

struct Citta
{
    const char* nome;
    const char* cap;
    const char* provincia;
    const char* zona;
    const char* prefisso;
};
// Each customer draws one city and takes town, postal code, province, zone and phone prefix from
// the same entry.
const Citta kCitta[] = {
    {"MILANO", "20121", "MI", "NORD OVEST", "02"},        {"TORINO", "10121", "TO", "NORD OVEST", "011"},
    {"GENOVA", "16121", "GE", "NORD OVEST", "010"},       {"BERGAMO", "24121", "BG", "NORD OVEST", "035"},
    {"BRESCIA", "25121", "BS", "NORD OVEST", "030"},      {"COMO", "22100", "CO", "NORD OVEST", "031"},
    {"VARESE", "21100", "VA", "NORD OVEST", "0332"},      {"MONZA", "20900", "MB", "NORD OVEST", "039"},
    {"VENEZIA", "30121", "VE", "NORD EST", "041"},        {"VERONA", "37121", "VR", "NORD EST", "045"},
    {"PADOVA", "35121", "PD", "NORD EST", "049"},         {"TREVISO", "31100", "TV", "NORD EST", "0422"},
    {"VICENZA", "36100", "VI", "NORD EST", "0444"},       {"UDINE", "33100", "UD", "NORD EST", "0432"},
    {"TRIESTE", "34121", "TS", "NORD EST", "040"},        {"TRENTO", "38121", "TN", "NORD EST", "0461"},
    {"BOLZANO", "39100", "BZ", "NORD EST", "0471"},       {"BOLOGNA", "40121", "BO", "CENTRO NORD", "051"},
    {"MODENA", "41121", "MO", "CENTRO NORD", "059"},      {"PARMA", "43121", "PR", "CENTRO NORD", "0521"},
    {"REGGIO EMILIA", "42121", "RE", "CENTRO NORD", "0522"}, {"RIMINI", "47921", "RN", "CENTRO NORD", "0541"},
    {"FIRENZE", "50121", "FI", "CENTRO", "055"},          {"PRATO", "59100", "PO", "CENTRO", "0574"},
    {"PISA", "56121", "PI", "CENTRO", "050"},             {"LUCCA", "55100", "LU", "CENTRO", "0583"},
    {"AREZZO", "52100", "AR", "CENTRO", "0575"},          {"PERUGIA", "06121", "PG", "CENTRO", "075"},
    {"ANCONA", "60121", "AN", "CENTRO", "071"},           {"PESARO", "61121", "PU", "CENTRO", "0721"},
    {"ROMA", "00184", "RM", "CENTRO SUD", "06"},          {"LATINA", "04100", "LT", "CENTRO SUD", "0773"},
    {"PESCARA", "65121", "PE", "CENTRO SUD", "085"},      {"NAPOLI", "80133", "NA", "SUD", "081"},
    {"SALERNO", "84121", "SA", "SUD", "089"},             {"CASERTA", "81100", "CE", "SUD", "0823"},
    {"BARI", "70121", "BA", "SUD", "080"},                {"LECCE", "73100", "LE", "SUD", "0832"},
    {"TARANTO", "74121", "TA", "SUD", "099"},             {"COSENZA", "87100", "CS", "SUD", "0984"},
    {"REGGIO CALABRIA", "89121", "RC", "SUD", "0965"},    {"PALERMO", "90133", "PA", "ISOLE", "091"},
    {"CATANIA", "95121", "CT", "ISOLE", "095"},           {"CAGLIARI", "09124", "CA", "ISOLE", "070"},
    {"SASSARI", "07100", "SS", "ISOLE", "079"},           {"FORLÌ", "47121", "FC", "CENTRO NORD", "0543"},
    {"CANTÙ", "22063", "CO", "NORD OVEST", "031"},        {"SANT'AGATA DI MILITELLO", "98076", "ME", "ISOLE", "0941"},
};

const char* const kCognomi[] = {
    "ROSSI",   "RUSSO",    "FERRARI",  "ESPOSITO", "BIANCHI", "ROMANO",   "COLOMBO",  "RICCI",   "MARINO",
    "GRECO",   "BRUNO",    "GALLO",    "CONTI",    "DE LUCA", "MANCINI",  "COSTA",    "GIORDANO", "RIZZO",
    "LOMBARDI", "MORETTI", "BARBIERI", "FONTANA",  "SANTORO", "MARIANI",  "RINALDI",  "CARUSO",  "FERRARA",
    "GALLI",   "MARTINI",  "LEONE",    "LONGO",    "GENTILE", "MARTINELLI", "VITALE", "LOMBARDO", "SERRA",
    "D'AMICO", "D'ANGELO", "DELL'ORTO", "COPPOLA", "DE SANTIS", "MARCHETTI", "PARISI", "VILLA",   "CONTE",
    "FERRO",   "FABBRI",   "BIANCO",   "MARINI",   "GRASSO",  "VALENTINI", "MESSINA", "SALA",    "DE ROSA",
    "NICCOLÒ", "FORTUNATO", "SANTANGELO", "PELLEGRINI", "CATTANEO", "MORELLI",
};
const char* const kNomi[] = {
    "MARIA", "ANNA", "GIULIA", "FRANCESCA", "CHIARA", "SARA", "ELENA", "LAURA", "PAOLA", "SILVIA",
    "MARCO", "LUCA", "GIUSEPPE", "ANDREA", "FRANCESCO", "ALESSANDRO", "MATTEO", "LORENZO", "PAOLO", "STEFANO",
};
const char* const kInsegne[] = {
    "BOUTIQUE", "MODA", "ABBIGLIAMENTO", "CONFEZIONI", "ATELIER", "EMPORIO", "L'ANGOLO DELLA MODA", "STYLE",
    "FASHION", "CASA DELLA MAGLIA", "TESSUTI E MODA", "BOTTEGA",
};
const char* const kForme[] = {"S.R.L.", "S.N.C.", "S.A.S.", "S.P.A.", "DI", "& C. S.N.C."};
const char* const kVie[] = {
    "VIA GARIBALDI", "VIA ROMA", "CORSO VITTORIO EMANUELE II", "VIA MAZZINI", "VIA CAVOUR", "PIAZZA DUOMO",
    "VIA DANTE", "VIALE DELLA REPUBBLICA", "VIA XX SETTEMBRE", "CORSO ITALIA", "VIA MATTEOTTI", "VIA VERDI",
    "PIAZZA DELLA LIBERTÀ", "VIA SAN FRANCESCO D'ASSISI", "VIA DEI MILLE", "VIA MANZONI",
};

struct Pagamento
{
    const char* codice;
    const char* descrizione;
};
// Code and description go into the customer row together, and orders copy the code.
const Pagamento kPagamenti[] = {
    {"RB60", "RI.BA. 60 GG D.F.F.M."}, {"RB3060", "RI.BA. 30/60 GG D.F.F.M."}, {"RB90", "RI.BA. 90 GG D.F.F.M."},
    {"BB30", "BONIFICO BANCARIO 30 GG D.F."}, {"RD", "RIMESSA DIRETTA"}, {"CA", "CONTRASSEGNO"},
    {"RB306090", "RI.BA. 30/60/90 GG D.F.F.M."},
};
const char* const kPorti[] = {"FRANCO", "ASSEGNATO", "FRANCO CON ADDEBITO IN FATTURA"};
const char* const kVettori[] = {"BRT S.P.A.", "GLS ITALY S.P.A.", "SDA EXPRESS COURIER", "TNT GLOBAL EXPRESS",
                                "DHL EXPRESS ITALY", "MEZZO PROPRIO", "FERCAM S.P.A."};
const char* const kBanche[] = {"INTESA SANPAOLO", "UNICREDIT", "BANCO BPM", "MONTE DEI PASCHI DI SIENA",
                               "BPER BANCA", "CREDEM", "BANCA SELLA", "CREDITO COOPERATIVO"};

// sigla opens the article code, nome fills articoli.famiglia, one of capi starts each description;
// nCapi must equal the length of capi.
struct Famiglia
{
    const char* sigla;
    const char* nome;
    const char* tipoTaglia; // size type of enterprise 01; enterprise 02 dresses children
    const char* const* capi;
    int nCapi;
};
const char* const kCamicie[] = {"CAMICIA UOMO", "CAMICIA DONNA", "CAMICETTA", "BLUSA"};
const char* const kPantaloni[] = {"PANTALONE CHINO", "PANTALONE CLASSICO", "JEANS 5 TASCHE", "PANTALONE CARGO"};
const char* const kGiacche[] = {"GIACCA MONOPETTO", "GIACCA DOPPIOPETTO", "BLAZER", "GIUBBOTTO"};
const char* const kMaglie[] = {"MAGLIA GIROCOLLO", "CARDIGAN", "MAGLIA SCOLLO V", "DOLCEVITA"};
const char* const kAbiti[] = {"ABITO UOMO", "TAILLEUR", "ABITO DONNA", "SCAMICIATO"};
const char* const kGonne[] = {"GONNA A TUBINO", "GONNA A RUOTA", "GONNA PLISSÉ", "MINIGONNA"};
const char* const kCappotti[] = {"CAPPOTTO", "PIUMINO", "TRENCH", "PARKA"};
const char* const kTshirt[] = {"T-SHIRT", "POLO", "CANOTTA", "FELPA"};
const char* const kAccessori[] = {"CINTURA", "SCIARPA", "CAPPELLO", "CRAVATTA"};
// Article n takes family (n - 1) mod 9, so families take turns.
const Famiglia kFamiglie[] = {
    {"CA", "CAMICERIA", "02", kCamicie, 4},    {"PA", "PANTALONI", "05", kPantaloni, 4},
    {"GI", "GIACCHE", "01", kGiacche, 4},      {"MA", "MAGLIERIA", "02", kMaglie, 4},
    {"AB", "ABITI", "01", kAbiti, 4},          {"GO", "GONNE", "01", kGonne, 4},
    {"CP", "CAPISPALLA", "01", kCappotti, 4},  {"TS", "T-SHIRT E POLO", "02", kTshirt, 4},
    {"AC", "ACCESSORI", "04", kAccessori, 4},
};
const char* const kTessuti[] = {"IN COTONE", "IN LINO", "IN LANA VERGINE", "IN CASHMERE", "IN SETA",
                                "IN VISCOSA", "IN POPELINE", "IN DENIM", "IN VELLUTO", "IN JERSEY",
                                "IN FLANELLA", "IN TWILL", "IN MISTO LINO", "IN LANA COTTA"};
const char* const kDettagli[] = {"SLIM FIT", "REGULAR", "COLLO FRANCESE", "MANICA LUNGA", "MANICA CORTA",
                                 "CON CINTURA", "DOPPIA PINCES", "TASCHE A TOPPA", "OVERSIZE", "BOTTONI IN CORNO",
                                 "RIGA SOTTILE", "QUADRETTO", "TINTA UNITA", "FANTASIA"};

// Six-digit codes as the program writes them; each article takes two to seven of these 36.
struct Colore
{
    const char* codice;
    const char* nome;
};
const Colore kColori[] = {
    {"000001", "BIANCO"},        {"000002", "PANNA"},       {"000003", "NERO"},         {"000004", "BLU NAVY"},
    {"000005", "BLU ROYAL"},     {"000006", "AZZURRO"},     {"000007", "CELESTE"},      {"000008", "GRIGIO MELANGE"},
    {"000009", "GRIGIO ANTRACITE"}, {"000010", "BEIGE"},    {"000011", "CAMMELLO"},     {"000012", "MARRONE"},
    {"000013", "TESTA DI MORO"}, {"000014", "ROSSO"},       {"000015", "BORDEAUX"},     {"000016", "ROSA ANTICO"},
    {"000017", "FUCSIA"},        {"000018", "VERDE BOSCO"}, {"000019", "VERDE SALVIA"}, {"000020", "OLIVA"},
    {"000021", "SENAPE"},        {"000022", "GIALLO"},      {"000023", "ARANCIO"},      {"000024", "CORALLO"},
    {"000025", "LILLA"},         {"000026", "VIOLA"},       {"000027", "TORTORA"},      {"000028", "SABBIA"},
    {"000029", "PETROLIO"},      {"000030", "TURCHESE"},    {"000031", "ÉCRU"},         {"000032", "AVORIO"},
    {"000033", "JEANS CHIARO"},  {"000034", "JEANS SCURO"}, {"000035", "RIGATO BLU/BIANCO"}, {"000036", "QUADRI SCOZZESI"},
};

struct TipoTaglia
{
    const char* codice;
    const char* descrizione;
    // Size names in order; position k fills TAGLIA(k+1), so at most 20 fit.
    std::vector<std::string> nomi;
};
// Five types: 01 has ten sizes 38 to 56, 02 six letters, 03 eight from 2 to 16, 04 one, 05 eleven
// from 40 to 60, all within the 20 columns.
std::vector<TipoTaglia> tipiTaglia()
{
    std::vector<TipoTaglia> t;
    TipoTaglia numeri{"01", "TAGLIE NUMERICHE 38-56", {}};
    for (int n = 38; n <= 56; n += 2)
        numeri.nomi.push_back(std::to_string(n));
    t.push_back(numeri);
    t.push_back({"02", "TAGLIE XS-XXL", {"XS", "S", "M", "L", "XL", "XXL"}});
    TipoTaglia bimbi{"03", "BAMBINO 2-16 ANNI", {}};
    for (int n = 2; n <= 16; n += 2)
        bimbi.nomi.push_back(std::to_string(n));
    t.push_back(bimbi);
    t.push_back({"04", "TAGLIA UNICA", {"TU"}});
    TipoTaglia pantaloni{"05", "PANTALONI 40-60", {}};
    for (int n = 40; n <= 60; n += 2)
        pantaloni.nomi.push_back(std::to_string(n));
    t.push_back(pantaloni);
    return t;
}

struct Listino
{
    std::string codice;
    std::string descrizione;
    // Multiplies the article's base price; copertura is the chance in percent that an article gets
    // a row in this list.
    double fattore;
    int copertura; // percent of the articles it prices
};

struct Stagione
{
    const char* codice;
    const char* descrizione;
    const char* sigla; // E (estate) or I (inverno) in article codes
    const char* anno;
};
// Every enterprise gets all three seasons; the order of this table and of the enterprises fixes
// the order of the random draws.
const Stagione kStagioni[] = {
    {"PE27", "PRIMAVERA/ESTATE 2027", "E", "27"},
    {"AI27", "AUTUNNO/INVERNO 2027", "I", "27"},
    {"PE26", "PRIMAVERA/ESTATE 2026", "E", "26"},
};

struct Agente
{
    const char* ditta;
    const char* codice;
    const char* nome;
    const char* citta;
    const char* provincia;
    std::vector<std::string> stagioni;
    std::vector<std::string> listini; // slots of `utenti`, "" = empty slot; none = no row
    // Whether the agent gets a utenti row at all; with one, listini fills its first slots and the
    // others are NULL.
    bool rigaUtenti;
};

// Fills the master-data tables from one generator, so adding, removing or reordering any draw
// changes all data after it.
void genera(sqlite3* db, int scale)
{
    Casuale r(20270101ULL);
    // One transaction around the whole fill keeps the inserts fast; it is committed at the end.
    esegui(db, "BEGIN");

    // Enterprises.
    {
        Inserimento ins(db, "INSERT INTO ditte (Ditta, ragSociale, indirizzo, località, cap, provincia, piva, telefono)"
                            " VALUES (?1,?2,?3,?4,?5,?6,?7,?8)");
        ins << "01" << "CONFEZIONI BERTOLINI S.P.A." << "VIA DELL'INDUSTRIA 14" << "CARPI" << "41012" << "MO"
            << "01234560365" << "059 6301111";
        ins.fine();
        ins << "02" << "BERTOLINI KIDS S.R.L." << "VIA DELL'INDUSTRIA 16" << "CARPI" << "41012" << "MO"
            << "02345670366" << "059 6302222";
        ins.fine();
    }

    // Seasons of both enterprises.
    {
        Inserimento ins(db, "INSERT INTO Stagione (CodStag, CodDitta, Descrizione, DataInizio, DataFine) VALUES (?1,?2,?3,?4,?5)");
        for (const char* ditta : {"01", "02"})
            for (const Stagione& s : kStagioni) {
                const bool estate = s.sigla[0] == 'E';
                const std::string anno = std::string("20") + s.anno;
                // Spring-summer seasons cover the first half of 20 plus the two-digit year, the
                // others the second half.
                ins << s.codice << ditta << s.descrizione << (anno + (estate ? "-01-01" : "-07-01"))
                    << (anno + (estate ? "-06-30" : "-12-31"));
                ins.fine();
            }
    }

    // Agents, their seasons and price-list slots.
    const std::vector<Agente> agenti = {
        {"01", "001", "MARCO BELLINI", "MILANO", "MI", {"PE27", "AI27", "PE26"}, {"0001", "", "0006", "", "", "", "0002"}, true},
        {"01", "002", "GIULIA FERRANTE", "BOLOGNA", "BO", {"PE27", "AI27"}, {}, true}, // a row with every slot empty
        {"01", "003", "ROBERTO ESPOSITO", "NAPOLI", "NA", {"PE27", "AI27"}, {}, false},
        {"01", "004", "ANNA DE LUCA", "FIRENZE", "FI", {"PE27"}, {"", "0001", "", "", "0003"}, true},
        {"01", "005", "STEFANO MORETTI", "VERONA", "VR", {"AI27", "PE26"}, {}, false},
        {"01", "006", "CLAUDIA D'ANGELO", "BARI", "BA", {"PE27", "AI27"}, {"0004", "0006"}, true},
        {"02", "101", "LUCA RINALDI", "TORINO", "TO", {"PE27", "AI27"}, {"0001", "0003"}, true},
        {"02", "102", "PAOLA GENTILE", "ROMA", "RM", {"PE27"}, {}, false},
        {"02", "103", "FRANCESCO LONGO", "PALERMO", "PA", {"PE27", "AI27"}, {}, false},
    };
    {
        Inserimento ag(db, "INSERT INTO agenti (agente, ditta, ragionesociale, indirizzo, località, provincia, telefono, email)"
                           " VALUES (?1,?2,?3,?4,?5,?6,?7,?8)");
        Inserimento st(db, "INSERT INTO AgentiStagioni (Agente, Ditta, CodStag) VALUES (?1,?2,?3)");
        std::string slotCols, slotPars;
        // Twenty Listino columns follow the eight fixed ones, so slot k binds to ?(k+8), ?9 to
        // ?28.
        for (int k = 1; k <= 20; ++k) {
            slotCols += ", Listino" + std::to_string(k);
            slotPars += ",?" + std::to_string(k + 8);
        }
        Inserimento ut(db, "INSERT INTO utenti (ditta, agente, Utente, Password, Nome, Cognome, Email, Lingua" + slotCols
                               + ") VALUES (?1,?2,?3,?4,?5,?6,?7,?8" + slotPars + ")");
        for (const Agente& a : agenti) {
            std::string nome = a.nome;
            const std::string::size_type sp = nome.find(' ');
            // The first word is the first name, the rest the surname; without a space find gives
            // npos, npos + 1 wraps to 0, and both parts become the whole name.
            const std::string first = nome.substr(0, sp), last = nome.substr(sp + 1);
            std::string mail;
            // The address is first.last with upper-case ASCII lowered and apostrophes and blanks
            // dropped: AB C'D becomes ab.cd.
            for (char c : first + "." + last)
                if (c != '\'' && c != ' ')
                    mail += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
            // A reserved example domain until the company's own is known: no mail can reach a stranger.
            mail += "@example.com";
            // Address number and phone (a 3 and two digits, a blank, seven digits) are drawn in
            // this order for every agent.
            ag << a.codice << a.ditta << a.nome << (std::string(r.scegli(kVie)) + " " + std::to_string(r.tra(1, 120)))
               << a.citta << a.provincia << (r.cifre(2, '3') + " " + r.cifre(7)) << mail;
            ag.fine();
            for (const std::string& s : a.stagioni) {
                st << a.codice << a.ditta << s;
                st.fine();
            }
            if (a.rigaUtenti) {
                // The user name is ag followed by the agent code; the password is eight random
                // digits.
                ut << a.ditta << a.codice << ("ag" + std::string(a.codice)) << r.cifre(8) << first << last << mail << "IT";
                for (int k = 0; k < 20; ++k) {
                    // Empty strings mark empty slots and become NULL, as do all slots past the
                    // list; agent 002 has a row but no lists and so gets twenty NULLs.
                    if (k < static_cast<int>(a.listini.size()) && !a.listini[k].empty())
                        ut << a.listini[k];
                    else
                        ut << Nullo{};
                }
                ut.fine();
            }
        }
    }

    // Size types of each enterprise.
    const std::vector<TipoTaglia> tipi = tipiTaglia();
    {
        std::string cols, pars;
        for (int k = 1; k <= 20; ++k) {
            cols += ", TAGLIA" + std::to_string(k);
            // TAGLIA1 to TAGLIA20 follow three fixed columns: ?4 to ?23.
            pars += ",?" + std::to_string(k + 3);
        }
        Inserimento ins(db, "INSERT INTO Taglie (DITTA, TIPOTAG, DESCRIZIONE" + cols + ") VALUES (?1,?2,?3" + pars + ")");
        for (const char* ditta : {"01", "02"})
            for (const TipoTaglia& t : tipi) {
                ins << ditta << t.codice << t.descrizione;
                for (int k = 0; k < 20; ++k) {
                    // Sizes past the type's last are NULL; generaOrdini counts the non-NULL ones
                    // to learn how many sizes a type has.
                    if (k < static_cast<int>(t.nomi.size()))
                        ins << t.nomi[k];
                    else
                        ins << Nullo{};
                }
                ins.fine();
            }
    }

    // Articles, colours, variants, size limits and prices.
    {
        Inserimento art(db, "INSERT INTO articoli (articolo, descrizione, famiglia, ditta, stagione, TipoTaglia)"
                            " VALUES (?1,?2,?3,?4,?5,?6)");
        Inserimento col(db, "INSERT INTO Colori (colore, \"desc\", Articolo, Ditta) VALUES (?1,?2,?3,?4)");
        Inserimento var(db, "INSERT INTO VariantiTessuti (IdVariante, IdArticolo, IdDitta, IdStagione) VALUES (?1,?2,?3,?4)");
        std::string cols, pars;
        for (int k = 1; k <= 20; ++k) {
            cols += ", TG" + std::to_string(k);
            pars += ",?" + std::to_string(k + 3);
        }
        Inserimento lim(db, "INSERT INTO ArticoliTaglie (DITTA, ARTICOLO, TIPOTAG" + cols + ") VALUES (?1,?2,?3" + pars + ")");
        Inserimento prz(db, "INSERT INTO Listini (Listino, Descrizione, stagione, ditta, articolo, PrezzoEuro)"
                            " VALUES (?1,?2,?3,?4,?5,?6)");

        // A copertura of 100 prices every article, since probabile(100) is always true.
        std::vector<Listino> listini = {
            {"0001", "LISTINO BASE ITALIA", 1.00, 100},  {"0002", "LISTINO GROSSISTI", 0.85, 100},
            {"0003", "LISTINO EXPORT EURO", 1.12, 90},   {"0004", "LISTINO OUTLET", 0.60, 40},
            {"0005", "LISTINO PROMOZIONALE", 0.90, 55},  {"0006", "LISTINO NEGOZI MONOMARCA", 0.95, 80},
        };
        // (scale - 1) / 3 extra lists pricing every article: scales 1 to 3 add none, scale 26 adds
        // eight, 0007 to 0014, with factors 0.80 to 0.87.
        for (int extra = 0; extra < (scale - 1) / 3; ++extra)
            listini.push_back({zeri(7 + extra, 4), "LISTINO SPECIALE " + std::to_string(extra + 1), 0.8 + 0.01 * extra, 100});

        // Articles per enterprise and season; PE26 gets a quarter, 200 and 50 at scale 1.
        const int perStagione = 200 * scale;
        // Becomes true once the single article with no size left has been written.
        bool tuttoEsaurito = false;
        for (const char* ditta : {"01", "02"}) {
            const bool bimbi = std::strcmp(ditta, "02") == 0;
            for (const Stagione& s : kStagioni) {
                const bool vecchia = std::strcmp(s.codice, "PE26") == 0;
                const int quanti = vecchia ? perStagione / 4 : perStagione;
                for (int n = 1; n <= quanti; ++n) {
                    const Famiglia& f = kFamiglie[static_cast<std::size_t>(n - 1) % std::size(kFamiglie)];
                    // K for enterprise 02, family, year, season letter and a four-digit number:
                    // article 1 of PE27 is CA27E0001, or KCA27E0001 for enterprise 02.
                    const std::string codice = std::string(bimbi ? "K" : "") + f.sigla + s.anno + s.sigla + zeri(n, 4);
                    std::string desc = f.capi[r.sotto(f.nCapi)];
                    if (bimbi)
                        desc += " BAMBINO";
                    desc += std::string(" ") + r.scegli(kTessuti) + " " + r.scegli(kDettagli);
                    // The children's enterprise uses type 03 except for one-size families, which
                    // keep 04.
                    const std::string tipo = bimbi ? (std::strcmp(f.tipoTaglia, "04") == 0 ? "04" : "03") : f.tipoTaglia;
                    art << codice << desc << f.nome << ditta << s.codice << tipo;
                    art.fine();

                    // Colours of the article; most are made this season, a few are discontinued.
                    const int nColori = r.tra(2, 7);
                    // Two to seven colours from a random start in steps of 5 around the 36
                    // entries; 5 and 36 share no factor, so no colour repeats within an article.
                    int primo = r.sotto(static_cast<int>(std::size(kColori)));
                    for (int c = 0; c < nColori; ++c) {
                        const Colore& k = kColori[static_cast<std::size_t>(primo + c * 5) % std::size(kColori)];
                        col << k.codice << k.nome << codice << ditta;
                        col.fine();
                        // The first colour is always made this season, so each article has a
                        // variant; every other one is left without a variant with 12% chance.
                        if (c == 0 || !r.probabile(12)) {
                            var << k.codice << codice << ditta << s.codice;
                            var.fine();
                        }
                    }

                    // About a quarter of the articles are made only in part of their size range.
                    const TipoTaglia* tt = nullptr;
                    // tipo is always one of the five codes, so tt is always found.
                    for (const TipoTaglia& t : tipi)
                        if (t.codice == tipo)
                            tt = &t;
                    const int nTaglie = static_cast<int>(tt->nomi.size());
                    // Only enterprise 01 and only article 7 of the first season processed qualify,
                    // and the flag stops any later one, so exactly CP27E0007 is written with all
                    // TG columns 0.
                    const bool esaurito = !tuttoEsaurito && !bimbi && n == 7; // one article with no size left
                    // When the article is the exhausted one, or the type has at most two sizes,
                    // the 25% draw is skipped, so such articles use one draw fewer.
                    if (esaurito || (nTaglie > 2 && r.probabile(25))) {
                        // da and a bound the sizes made, 0-based and inclusive: for ten sizes da
                        // is 0 to 3 and a 6 to 9. The exhausted article gets da past the end and a
                        // = -1, an empty range.
                        const int da = esaurito ? nTaglie : r.tra(0, nTaglie / 3);
                        const int a = esaurito ? -1 : r.tra(nTaglie - 1 - nTaglie / 3, nTaglie - 1);
                        lim << ditta << codice << tipo;
                        // Each TG column is 1 inside the range and 0 outside it, also past the
                        // type's last size.
                        for (int k = 0; k < 20; ++k)
                            lim << (k >= da && k <= a);
                        lim.fine();
                        tuttoEsaurito = tuttoEsaurito || esaurito;
                    }

                    // Prices: a base in euro by family, each list derives from it.
                    const double base = 19.0 + r.sotto(220) + (r.sotto(4) * 0.25);
                    // Base prices run from 19.00 to 238.75 in quarter steps; each list skips the
                    // article by its copertura.
                    for (const Listino& l : listini) {
                        if (!r.probabile(l.copertura))
                            continue;
                        // Rounds to cents, halves up: base 100.25 in list 0002 (0.85) gives
                        // 8521.25 + 0.5, truncated to 8521, so 85.21.
                        const double prezzo = static_cast<double>(static_cast<long long>(base * l.fattore * 100.0 + 0.5)) / 100.0;
                        prz << l.codice << l.descrizione << s.codice << ditta << codice << prezzo;
                        prz.fine();
                    }
                }
            }
        }
    }

    // Customers: a few hundred per agent, agent 001 grows with the scale.
    {
        Inserimento ins(db, "INSERT INTO clienti (conto, ditta, agente, ragionesociale, indirizzo, località, cap, zona,"
                            " provincia, nazione, CodPagamento, DescPagamento, piva, DescPorto, DescSpedizioniere, banca,"
                            " telefono, fax, abi, cab, CodiceFiscale) VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,"
                            "?14,?15,?16,?17,?18,?19,?20,?21)");
        // Accounts count per enterprise and are raised before use: the first is 100001 for 01 and
        // 500001 for 02.
        int progressivo[2] = {100000, 500000};
        for (const Agente& a : agenti) {
            const bool secondaDitta = std::strcmp(a.ditta, "02") == 0;
            // The count is drawn for agent 001 too before being replaced, so every later draw
            // stays the same at any scale.
            int quanti = 250 + r.sotto(120);
            if (std::strcmp(a.codice, "001") == 0)
                quanti = 300 + 2000 * (scale - 1);
            for (int n = 0; n < quanti; ++n) {
                const std::string conto = zeri(++progressivo[secondaDitta ? 1 : 0], 6);
                const Citta& c = r.scegli(kCitta);
                std::string nome;
                // Four shapes of business name, chosen evenly.
                switch (r.sotto(4)) {
                case 0:
                    nome = std::string(r.scegli(kInsegne)) + " " + r.scegli(kCognomi) + " " + r.scegli(kForme);
                    break;
                case 1:
                    nome = std::string(r.scegli(kCognomi)) + " " + r.scegli(kNomi);
                    break;
                case 2:
                    nome = std::string(r.scegli(kInsegne)) + " " + r.scegli(kNomi) + " DI " + r.scegli(kCognomi) + " "
                           + r.scegli(kNomi);
                    break;
                default:
                    nome = std::string(r.scegli(kCognomi)) + " " + r.scegli(kInsegne) + " " + r.scegli(kForme);
                }
                // A handful of customers across the border.
                std::string nazione = "IT", localita = c.nome, cap = c.cap, provincia = c.provincia, zona = c.zona;
                // Draws 0, 1 and 2 out of 100 send one customer in a hundred each to Switzerland,
                // San Marino and Austria; the Austrian one also gets a fixed name.
                const int estero = r.sotto(100);
                if (estero == 0) {
                    nazione = "CH"; localita = "LUGANO"; cap = "6900"; provincia = "TI"; zona = "ESTERO";
                } else if (estero == 1) {
                    nazione = "SM"; localita = "SAN MARINO"; cap = "47890"; provincia = "SM"; zona = "ESTERO";
                } else if (estero == 2) {
                    nazione = "AT"; localita = "INNSBRUCK"; cap = "6020"; provincia = "T"; zona = "ESTERO";
                    nome = "MODEHAUS GRÜNWALD GMBH";
                }
                const Pagamento& p = r.scegli(kPagamenti);
                const std::string piva = r.cifre(11);
                // Subscriber digits bring the number to ten: prefix 02 takes eight more, prefix
                // 0332 six.
                const std::string tel = std::string(c.prefisso) + " " + r.cifre(7 - static_cast<int>(std::strlen(c.prefisso)) + 3);
                ins << conto << a.ditta << a.codice << nome
                    << (std::string(r.scegli(kVie)) + " " + std::to_string(r.tra(1, 180))) << localita << cap << zona
                    << provincia << nazione << p.codice << p.descrizione << piva << r.scegli(kPorti) << r.scegli(kVettori)
                    << (std::string(r.scegli(kBanche)) + " - FIL. " + c.nome) << tel;
                // Sixty percent get a fax built like the phone, the rest NULL.
                if (r.probabile(60))
                    ins << (std::string(c.prefisso) + " " + r.cifre(7 - static_cast<int>(std::strlen(c.prefisso)) + 3));
                else
                    ins << Nullo{};
                // abi is a 0 plus four digits, cab five digits, and the fiscal code repeats the
                // VAT number drawn above.
                ins << r.cifre(4, '0') << r.cifre(5) << piva;
                ins.fine();
            }
        }
    }

    // Delivery periods with their reference dates.
    {
        Inserimento ins(db, "INSERT INTO consegna (codConsegna, Descrizione, dataRif) VALUES (?1,?2,?3)");
        // generaOrdini reads dataRif by character position as YYYY-MM-DD, so this format must
        // stay.
        const char* const righe[][3] = {
            {"01", "PRONTO MAGAZZINO", "2026-11-15"}, {"02", "GENNAIO 2027", "2027-01-15"},
            {"03", "FEBBRAIO 2027", "2027-02-15"},    {"04", "MARZO 2027", "2027-03-15"},
            {"05", "APRILE 2027", "2027-04-15"},      {"06", "LUGLIO 2027", "2027-07-15"},
            {"07", "AGOSTO 2027", "2027-08-30"},      {"08", "SETTEMBRE 2027", "2027-09-15"},
            {"09", "OTTOBRE 2027", "2027-10-15"},
        };
        for (const auto& riga : righe) {
            ins << riga[0] << riga[1] << riga[2];
            ins.fine();
        }
    }

    // ANALYZE runs after COMMIT and gathers statistics for SQLite's query planner on the finished
    // tables.
    esegui(db, "COMMIT");
    esegui(db, "ANALYZE");
}

// Declared ahead because generaOrdini reads the order schema with it.
std::string leggiFile(const std::string& path);

// ---- A season of orders ----------------------------------------------------------------------

// Days since 31/12/1799, the order database's date numbers.
long long giorni(int y, int m, int d)
{
    // Counts days in 400-year eras of 146097 days, with March as the first month so a leap day
    // ends the year; the difference of two counts is the distance in days, so giorni(1800, 1, 1)
    // is 1.
    auto civile = [](int yy, int mm, int dd) {
        // January and February count as months of the year before.
        yy -= mm <= 2;
        const long long era = (yy >= 0 ? yy : yy - 399) / 400;
        const long long yoe = yy - era * 400;
        // Day of the March-based year: 1 March is day 0, 1 January day 306.
        const long long doy = (153 * (mm + (mm > 2 ? -3 : 9)) + 2) / 5 + dd - 1;
        const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
        return era * 146097 + doe;
    };
    return civile(y, m, d) - civile(1799, 12, 31);
}

// Price from list 0001, only the size positions and colours made this season.
struct ArticoloOrdine
{
    std::string codice, descrizione;
    std::vector<int> taglie; // positions (0-based) of the sizes made
    double prezzo = 0;
    std::vector<std::pair<std::string, std::string>> colori; // made this season
};

struct ClienteOrdine
{
    std::string conto, nome, pagamento;
};

// Every row as text, NULL as an empty string; reading stops at the first step that is not a row,
// then the statement is finalized.
std::vector<std::vector<std::string>> righe(sqlite3* db, const std::string& sql)
{
    sqlite3_stmt* st = nullptr;
    controlla(db, sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), sql.c_str());
    std::vector<std::vector<std::string>> out;
    while (sqlite3_step(st) == SQLITE_ROW) {
        std::vector<std::string> r;
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
            const unsigned char* t = sqlite3_column_text(st, c);
            r.emplace_back(t ? reinterpret_cast<const char*>(t) : "");
        }
        out.push_back(std::move(r));
    }
    sqlite3_finalize(st);
    return out;
}

// Reads what agent 001 can sell from the master data just written, then rewrites the order
// database in one transaction: earlier orders go, the installation is set to enterprise 01, agent
// 001, season PE27, and quanti orders are written.
void generaOrdini(sqlite3* anagrafica, const std::string& ordiniPath, int quanti)
{
    // What agent 001 sells this season, at the prices of his first list: only the colours and
    // sizes the article is made in, so that every row passes the program's own order check.
    std::vector<ArticoloOrdine> articoli;
    {
        // Sum of twenty IS NOT NULL tests, the number of sizes of the article's type: 10 for type
        // 01.
        std::string conta = "(";
        for (int k = 1; k <= 20; ++k)
            conta += std::string(k > 1 ? " + " : "") + "(t.TAGLIA" + std::to_string(k) + " IS NOT NULL)";
        conta += ")";
        std::string limiti;
        for (int k = 1; k <= 20; ++k)
            limiti += std::string(k > 1 ? ", " : "") + "TG" + std::to_string(k);
        // Only PE27 articles of enterprise 01 priced in list 0001.
        for (const auto& r : righe(anagrafica,
                                   "SELECT a.articolo, a.descrizione, " + conta + ", l.PrezzoEuro FROM articoli a "
                                   "JOIN Taglie t ON t.DITTA = a.ditta AND t.TIPOTAG = a.TipoTaglia "
                                   "JOIN Listini l ON l.articolo = a.articolo AND l.ditta = a.ditta AND l.stagione = a.stagione "
                                   "AND l.Listino = '0001' WHERE a.ditta = '01' AND a.stagione = 'PE27' ORDER BY a.articolo")) {
            ArticoloOrdine a{r[0], r[1], {}, std::atof(r[3].c_str()), {}};
            const int nTaglie = std::atoi(r[2].c_str());
            const auto limite = righe(anagrafica, "SELECT " + limiti + " FROM ArticoliTaglie WHERE DITTA = '01' AND ARTICOLO = '"
                                                      + a.codice + "'");
            // Without an ArticoliTaglie row every size is made, with one only positions whose TG
            // is not 0; positions are pushed in rising order, which the size loop below needs.
            for (int t = 0; t < nTaglie; ++t)
                if (limite.empty() || std::atoi(limite[0][static_cast<std::size_t>(t)].c_str()) != 0)
                    a.taglie.push_back(t);
            for (const auto& c : righe(anagrafica,
                                       "SELECT c.colore, c.\"desc\" FROM VariantiTessuti v JOIN Colori c ON c.Colore = v.IdVariante "
                                       "AND c.Articolo = v.IdArticolo AND c.Ditta = v.IdDitta WHERE v.IdDitta = '01' "
                                       "AND v.IdArticolo = '" + a.codice + "' AND v.IdStagione = 'PE27' ORDER BY c.colore"))
                a.colori.emplace_back(c[0], c[1]);
            // The exhausted article, having no size, is left out here, as is any article without a
            // colour made this season.
            if (!a.taglie.empty() && !a.colori.empty())
                articoli.push_back(std::move(a));
        }
    }
    std::vector<ClienteOrdine> clienti;
    for (const auto& r : righe(anagrafica, "SELECT conto, ragionesociale, CodPagamento FROM clienti WHERE ditta = '01' "
                                           "AND agente = '001' ORDER BY conto"))
        clienti.push_back({r[0], r[1], r[2]});
    const auto consegne = righe(anagrafica, "SELECT Descrizione, dataRif FROM consegna ORDER BY codConsegna");
    // The picks below index these vectors, so none may be empty.
    if (articoli.empty() || clienti.empty() || consegne.empty())
        throw Errore{"the master data has nothing to order"};

    std::ifstream esiste(ordiniPath);
    // A file that cannot be opened for reading counts as new and first gets the order schema.
    const bool nuovo = !esiste.good();
    esiste.close();
    sqlite3* db = nullptr;
    if (sqlite3_open(ordiniPath.c_str(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        throw Errore{"cannot open " + ordiniPath};
    }
    // Closes the database on every way out; the Inserimento objects declared later are destroyed
    // first, so their statements are finalized before the close.
    struct Chiudi { sqlite3* d; ~Chiudi() { sqlite3_close(d); } } chiudi{db};
    if (nuovo)
        esegui(db, leggiFile(trovaSchema(ORDIVO_ORDINI_SCHEMA, "ordini.sql")));
    esegui(db, "BEGIN");
    // Every run replaces all orders, rows, notes and Temp_ordnetc.
    esegui(db, "DELETE FROM ORDNETT; DELETE FROM ORDNETC; DELETE FROM ORDNETN; DELETE FROM Temp_ordnetc");
    // The UPDATE sets every settaggi row and the INSERT adds one only to an empty table, so either
    // way the settings name agent 001.
    esegui(db, "UPDATE settaggi SET Ditta = '01', Agente = '001', Stagione = 'PE27' ");
    esegui(db, "INSERT INTO settaggi (Ditta, Agente, Stagione) SELECT '01', '001', 'PE27' WHERE NOT EXISTS (SELECT 1 FROM settaggi)");

    std::string colTaglie, parTaglie;
    // Twenty quantities follow nine fixed columns as ?10 to ?29; total, descriptions and prices
    // take ?30 to ?34.
    for (int k = 1; k <= 20; ++k) {
        colTaglie += ", NETC_QTATAGLIE" + std::to_string(k);
        parTaglie += ",?" + std::to_string(k + 9);
    }
    Inserimento testata(db, "INSERT INTO ORDNETT (Ditta, NETT_CLIENTE, NETT_STAGIONE, NETT_RIFORDINE, NETT_DATARIFORDINE, "
                            "ORDNETT_CLIENTE, ORDNETT_STAGIONE, ORDNETT_INVIOMERCE, ORDNETT_AGENTE, ORDNETT_PAGAMENTO, "
                            "ORDNETT_LISTINO, ORDNETT_DATAINS, InviaAVelmar, FlagParziale, Desc_Cliente, Consegna) "
                            "VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?15,?16)");
    Inserimento riga(db, "INSERT INTO ORDNETC (Ditta, NETT_CLIENTE, NETT_STAGIONE, NETT_RIFORDINE, NETT_DATARIFORDINE, "
                         "NETC_PROGRESSIVO, NETC_ARTICOLO, NETC_COLORE, NETC_DATACONSEGNA" + colTaglie
                         + ", TOTALEQTA, DESC_ART, DESC_Col, Prezzo_Uni, NETC_PREZZO) VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9"
                         + parTaglie + ",?30,?31,?32,?33,?34)");
    Inserimento nota(db, "INSERT INTO ORDNETN (Ditta, NETT_CLIENTE, NETT_STAGIONE, NETT_RIFORDINE, NETT_DATARIFORDINE, "
                         "NETN_PROGRESSIVO, NETN_NOTE) VALUES (?1,?2,?3,?4,?5,?6,?7)");
    static const char* const kNote[] = {
        "CONSEGNARE AL MATTINO", "RICHIEDE ETICHETTE PREZZO", "MERCE IN VETRINA ENTRO MARZO",
        "ATTENZIONE: CAMBIO INDIRIZZO DI CONSEGNA", "SCONTO 3% CONCORDATO CON IL TITOLARE",
        "TELEFONARE PRIMA DELLA CONSEGNA", "RIORDINO SE VENDUTO BENE IL PRIMO CARICO",
    };

    // A generator of its own, separate from the master data's.
    Casuale r(20260701ULL);
    const long long inizio = giorni(2026, 7, 1);
    const long long fine = giorni(2026, 11, 30);
    for (int n = 1; n <= quanti; ++n) {
        // Dates grow with the number; the latest orders are the ones still to send.
        const long long giorno = inizio + (fine - inizio) * (n - 1) / std::max(1, quanti - 1);
        // Dates run evenly from inizio to fine by order number, and max(1, ...) gives a single
        // order the first day.
        const double posizione = static_cast<double>(n) / quanti;
        int invia = 0, parziale = 0;
        // invia is set for every order past 80% of the run, orders 241 to 300 of 300, and for
        // about 5% of the others; about 15% of the rest get parziale.
        if (posizione > 0.8 || r.probabile(5))
            invia = 1;
        else if (r.probabile(15))
            parziale = 1;
        const ClienteOrdine& c = clienti[static_cast<std::size_t>(r.sotto(static_cast<int>(clienti.size())))];
        const auto& consegna = consegne[static_cast<std::size_t>(r.sotto(static_cast<int>(consegne.size())))];
        // Six-digit order numbers are why main caps --orders at 999999; dates are day numbers in
        // eight digits.
        const std::string numero = zeri(n, 6), data = zeri(giorno, 8);
        // dataRif is read by position and turned into the same kind of day number as the order
        // date.
        const int y = std::atoi(consegna[1].substr(0, 4).c_str()), m = std::atoi(consegna[1].substr(5, 2).c_str()),
                  d = std::atoi(consegna[1].substr(8, 2).c_str());
        const std::string dataConsegna = zeri(giorni(y, m, d), 8);
        // Client and season appear twice, ORDNETT_INVIOMERCE gets 000000, the list is 0001 and the
        // insertion date equals the order date.
        testata << "01" << c.conto << "PE27" << numero << data << c.conto << "PE27" << "000000" << "001" << c.pagamento
                << "0001" << data << invia << parziale << c.nome << consegna[0];
        testata.fine();

        // 1 to 39 rows per order, about 20 on average, numbered from 0001.
        const int nRighe = r.tra(1, 39);
        for (int k = 1; k <= nRighe; ++k) {
            const ArticoloOrdine& a = articoli[static_cast<std::size_t>(r.sotto(static_cast<int>(articoli.size())))];
            const auto& colore = a.colori[static_cast<std::size_t>(r.sotto(static_cast<int>(a.colori.size())))];
            riga << "01" << c.conto << "PE27" << numero << data << zeri(k, 4) << a.codice << colore.first << dataConsegna;
            // Every row orders something, in sizes the article is made in.
            const int sempre = a.taglie[static_cast<std::size_t>(r.sotto(static_cast<int>(a.taglie.size())))];
            int totale = 0;
            std::size_t prossima = 0;
            // t walks the twenty columns while prossima walks the sorted positions, so a size is
            // made when the next position equals t. With sizes {1, 2, 5} and sempre = 2, column 2
            // always gets 1 to 12 pieces, columns 1 and 5 each with 70% chance, the rest an empty
            // string.
            for (int t = 0; t < 20; ++t) {
                const bool fatta = prossima < a.taglie.size() && a.taglie[prossima] == t;
                if (fatta)
                    ++prossima;
                if (fatta && (t == sempre || r.probabile(70))) {
                    const int q = r.tra(1, 12);
                    totale += q;
                    riga << std::to_string(q);
                } else {
                    riga << "";
                }
            }
            // The total is at least 1 thanks to sempre; unit and row price both take the list
            // price.
            riga << std::to_string(totale) << a.descrizione << colore.second << a.prezzo << a.prezzo;
            riga.fine();
        }
        // About 40% of orders get one or two notes numbered 001 and 002, each ending in CR LF.
        if (r.probabile(40)) {
            const int nNote = r.tra(1, 2);
            for (int k = 1; k <= nNote; ++k) {
                nota << "01" << c.conto << "PE27" << numero << data << zeri(k, 3) << (std::string(r.scegli(kNote)) + "\r\n");
                nota.fine();
            }
        }
    }
    // Until this COMMIT nothing is stored; a throw before it closes the database with the
    // transaction open, and SQLite rolls it back.
    esegui(db, "COMMIT");
    esegui(db, "ANALYZE");
}

std::string leggiFile(const std::string& path)
{
    // Reads the whole file in binary, unchanged, as one string.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw Errore{"cannot read " + path};
    std::stringstream t;
    t << in.rdbuf();
    return t.str();
}

} // namespace

int main(int argc, char** argv)
{
    // Resolved before parsing so --schema can override it.
    std::string out, schema = trovaSchema(ORDIVO_DEMO_SCHEMA, "anagrafica.sql");
    int scale = 1;
    int ordini = -1;
    std::string ordiniPath;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "-h" || a == "--help") {
            std::cout << kUso;
            return 0;
        }
        if (a == "--version") {
            std::cout << "ordivo-demo " ORDIVO_VERSION "\n";
            return 0;
        }
        // An option without its value, or any unknown argument, empties out and stops parsing,
        // which the check below turns into the usage text and status 2.
        if (a == "--out" && i + 1 < argc)
            out = argv[++i];
        else if (a == "--scale" && i + 1 < argc)
            scale = std::atoi(argv[++i]);
        else if (a == "--schema" && i + 1 < argc)
            schema = argv[++i];
        else if (a == "--ordini" && i + 1 < argc)
            ordiniPath = argv[++i];
        else if (a == "--orders" && i + 1 < argc)
            ordini = std::atoi(argv[++i]);
        else {
            out.clear();
            break;
        }
    }
    // Defaulted after parsing so --scale counts wherever it appears: --scale 26 means 7800 orders.
    if (ordini < 0)
        ordini = 300 * scale;
    if (out.empty() || scale < 1 || scale > 1000 || ordini < 1 || ordini > 999999) {
        std::cerr << kUso;
        return 2;
    }

    // Built beside the target and renamed, so a failure never leaves half a file in its place.
    const std::string tmp = out + ".tmp";
    // A leftover of an earlier failed run is removed so the schema goes into an empty file.
    std::remove(tmp.c_str());
    sqlite3* db = nullptr;
    int status = 0;
    try {
        const std::string ddl = leggiFile(schema);
        // sqlite3_open can hand back a handle even when it fails; the sqlite3_close below releases
        // it either way.
        if (sqlite3_open(tmp.c_str(), &db) != SQLITE_OK)
            throw Errore{std::string("cannot create ") + tmp};
        esegui(db, ddl);
        // Set after the schema; skipping syncs costs nothing if the run fails, since only a
        // complete file is renamed into place.
        esegui(db, "PRAGMA synchronous = OFF");
        genera(db, scale);
        // The orders read from the open master-data handle, so they must run before it is closed.
        if (!ordiniPath.empty())
            generaOrdini(db, ordiniPath, ordini);
    } catch (const Errore& e) {
        std::cerr << "ordivo-demo: " << e.testo << "\n";
        status = 1;
    }
    // Closed before the rename, whatever happened.
    sqlite3_close(db);
    // Only a complete file replaces out; on any failure the .tmp file is removed and the previous
    // file stays as it was.
    if (status == 0 && std::rename(tmp.c_str(), out.c_str()) != 0) {
        std::cerr << "ordivo-demo: cannot write " << out << "\n";
        status = 1;
    }
    if (status != 0)
        std::remove(tmp.c_str());
    return status;
}
