#!/usr/bin/python3
"""Head-office simulator for demos, training and tests.

Serves the update account over FTP (its folder "ordivo") and the update script over HTTP on
127.0.0.1. On "compress" the script writes CODE.cab, holding CODE.mdb, the master data of the
enterprise CODE: a copy of the demo master data with a price or two raised, so that an update shows.
Every order package the agent uploads is kept and its content printed. With --many-agents it
serves a fleet: a package name received a second time is kept beside the first (NAME~2.cab ...),
and every upload or rename that writes over a package already on the server is printed as
"OVERWRITE ...", so that a lost package never goes unnoticed.

The first line printed is "ftp PORT http PORT"; the simulator runs until it is stopped (SIGTERM,
SIGINT) or until the process named by --watch-pid has ended.
"""
import argparse
import configparser
import http.server
import logging
import os
import re
import shutil
import signal
import socket
import sqlite3
import struct
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse
import zlib

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import BufferedIteratorProducer, FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer

CODE_RE = re.compile(r"^[A-Za-z0-9_-]{1,32}$")


def say(text):
    print(text, flush=True)


def expanding_cab(path, inner, blocks):
    """A small cabinet whose one file unpacks to blocks x 32 KiB of zeros (MSZIP)."""
    packer = zlib.compressobj(9, zlib.DEFLATED, -15)
    block = b"CK" + packer.compress(b"\0" * 32768) + packer.flush()
    name = inner.encode("ascii") + b"\0"
    header_size, folder_size = 36, 8
    files_at = header_size + folder_size
    data_at = files_at + 16 + len(name)
    data = struct.pack("<IHH", 0, len(block), 32768) + block
    total = data_at + len(data) * blocks
    with open(path, "wb") as f:
        f.write(b"MSCF" + struct.pack("<IIIIIBBHHHHH", 0, total, 0, files_at, 0, 3, 1, 1, 1, 0, 0, 0))
        f.write(struct.pack("<IHH", data_at, blocks, 1))
        f.write(struct.pack("<IIHHHH", 32768 * blocks, 0, 0, 0x5A21, 0x6000, 0x20) + name)
        for _ in range(blocks):
            f.write(data)


class HeadOffice:
    def __init__(self, args):
        self.args = args
        self.folder = os.path.join(args.root, "ordivo")
        self.received = os.path.join(args.root, "ricevuti")
        os.makedirs(self.folder, exist_ok=True)
        os.makedirs(self.received, exist_ok=True)
        self.lock = threading.Lock()

    # --- master data -------------------------------------------------------------------------
    def make_mdb(self, code, target):
        if self.args.access:
            shutil.copyfile(self.args.access, target)
            return
        shutil.copyfile(self.args.master, target)
        db = sqlite3.connect(target)
        try:
            rows = db.execute(
                "SELECT rowid, listino, articolo, PrezzoEuro FROM Listini WHERE ditta = ? COLLATE NOCASE "
                "ORDER BY rowid LIMIT ?", (code, self.args.changed_prices)).fetchall()
            for rowid, listino, articolo, price in rows:
                new = round((price or 0) + self.args.price_rise, 2)
                db.execute("UPDATE Listini SET PrezzoEuro = ? WHERE rowid = ?", (new, rowid))
                say("master data %s: price of %s in list %s %.2f -> %.2f" % (code, articolo, listino, price or 0, new))
            db.commit()
            if self.args.master_view:
                # A recursive view in place of a required table, and a trigger besides.
                db.executescript(
                    "DROP TABLE articoli;"
                    "CREATE VIEW articoli AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) "
                    "SELECT 'A' || i AS articolo, 'x' AS descrizione, '' AS famiglia, '01' AS ditta, "
                    "'PE27' AS stagione, '1' AS TipoTaglia FROM n;"
                    "CREATE TRIGGER sempre AFTER INSERT ON Colori BEGIN DELETE FROM Colori; END;")
                db.commit()
        finally:
            db.close()

    def prepare(self, code, with_cab):
        """Writes CODE.mdb (and CODE.cab) into the served folder, each appearing whole."""
        if not CODE_RE.match(code):
            say("refused enterprise code %r" % code)
            return
        code = code.upper()
        with self.lock:
            work = tempfile.mkdtemp(prefix="ho-", dir=self.args.root)
            try:
                mdb = os.path.join(work, code + ".mdb")
                self.make_mdb(code, mdb)
                if with_cab and self.args.expand:
                    cab = os.path.join(work, code + ".cab")
                    expanding_cab(cab, code + ".mdb", self.args.expand)
                    os.replace(cab, os.path.join(self.folder, code + ".cab"))
                    say("prepared %s.cab expanding to %d MiB" % (code, self.args.expand // 32))
                elif with_cab:
                    cab = os.path.join(work, code + ".cab")
                    subprocess.run([self.args.cab_tool, "create", cab, mdb], check=True,
                                   stdout=subprocess.DEVNULL)
                    if self.args.damage:
                        with open(cab, "r+b") as f:
                            size = os.path.getsize(cab)
                            f.seek(size // 2)
                            f.write(b"\xff" * min(64, size - size // 2))
                    os.replace(cab, os.path.join(self.folder, code + ".cab"))
                    say("prepared %s.cab" % code)
                os.replace(mdb, os.path.join(self.folder, code + ".mdb"))
            finally:
                shutil.rmtree(work, ignore_errors=True)

    def keep_ready(self, stop):
        """Prepares new master data whenever the agent has taken (and deleted) the last one."""
        while not stop.wait(1.0):
            for code in self.args.ditta:
                if not os.path.exists(os.path.join(self.folder, code.upper() + ".cab")):
                    self.prepare(code, True)

    # --- order packages ----------------------------------------------------------------------
    def received_file(self, path):
        name = os.path.basename(path)
        if not name.lower().endswith(".cab") or os.path.dirname(os.path.abspath(path)) != os.path.abspath(self.folder):
            return
        stem = name[:-4]
        if any(stem.upper() == c.upper() for c in self.args.ditta):
            return
        kept = os.path.join(self.received, name)
        if self.args.many_agents:
            with self.lock:
                n = 1
                while os.path.exists(kept):
                    n += 1
                    kept = os.path.join(self.received, "%s~%d.cab" % (stem, n))
                if n > 1:
                    say("OVERWRITE: package %s received %d times, this copy kept as %s" % (name, n, os.path.basename(kept)))
                shutil.copyfile(path, kept)
        else:
            shutil.copyfile(path, kept)
        work = tempfile.mkdtemp(prefix="pkg-", dir=self.args.root)
        try:
            subprocess.run([self.args.cab_tool, "extract", "-d", work, kept], check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            inner = [f for f in os.listdir(work) if f.lower().endswith(".mdb")]
            if not inner:
                say("package %s: no database inside" % name)
                return
            db = sqlite3.connect(os.path.join(work, inner[0]))
            try:
                orders = [r[0] for r in db.execute("SELECT NETT_RIFORDINE FROM ORDNETT ORDER BY rowid")]
                rows = db.execute("SELECT COUNT(*) FROM ORDNETC").fetchone()[0]
                notes = db.execute("SELECT COUNT(*) FROM ORDNETN").fetchone()[0]
            finally:
                db.close()
            say("package %s: %d orders (%s), %d rows, %d notes" % (name, len(orders), " ".join(orders), rows, notes))
        except (subprocess.CalledProcessError, sqlite3.Error) as e:
            say("package %s: unreadable (%s)" % (name, e))
        finally:
            shutil.rmtree(work, ignore_errors=True)


def http_handler(office):
    class Script(http.server.BaseHTTPRequestHandler):
        def log_message(self, *a):
            pass

        def do_GET(self):
            url = urllib.parse.urlsplit(self.path)
            query = urllib.parse.parse_qs(url.query)
            if url.path.lower() not in ("/update.asp", "/ordivo/update.asp"):
                self.send_error(404)
                return
            if query.get("Password", [""])[0] != office.args.script_password:
                say("script: wrong password")
                self.send_error(403)
                return
            action = query.get("action", [""])[0]
            code = query.get("object", [""])[0]
            say("script: %s %s" % (action, code))
            if office.args.silent_script:
                # Takes the request and never answers.
                time.sleep(3600)
                return
            if action == "compress" and not office.args.never_compress:
                delay = office.args.compress_delay
                if delay > 0:
                    threading.Timer(delay, office.prepare, (code, True)).start()
                else:
                    office.prepare(code, True)
            body = b"<html><body>OK</body></html>"
            self.send_response(200)
            self.send_header("Content-Type", "text/html")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
    return Script


def write_ini(path, ftp_port, http_port, args):
    ini = configparser.ConfigParser(interpolation=None)
    ini.optionxform = str
    if os.path.exists(path):
        ini.read(path)
    ini["Update"] = {
        "Host": "127.0.0.1", "FtpPort": str(ftp_port), "FtpUser": args.user, "FtpPassword": args.password,
        "ScriptPort": str(http_port), "ScriptPassword": args.script_password, "WaitSeconds": str(args.wait_seconds),
    }
    if "Ftp" not in ini:
        ini["Ftp"] = {"Passive": "false"}
    tmp = path + ".tmp"
    with open(tmp, "w") as f:
        ini.write(f)
    os.replace(tmp, path)


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--root", required=True, help="folder served (the account's folder 'ordivo' is made inside)")
    p.add_argument("--master", required=True, help="the demo master data (Anagrafica.mdb)")
    p.add_argument("--cab-tool", required=True, help="the ordivo-cab program")
    p.add_argument("--ditta", action="append", default=[], help="enterprise whose master data is kept ready")
    p.add_argument("--port", type=int, default=0)
    p.add_argument("--http-port", type=int, default=0)
    p.add_argument("--user", default="ujwdelpch")
    p.add_argument("--password", default="kel-vontra")
    p.add_argument("--script-password", default="pelkot")
    p.add_argument("--price-rise", type=float, default=1.5)
    p.add_argument("--changed-prices", type=int, default=2)
    p.add_argument("--ready", action="store_true", help="CODE.mdb and CODE.cab are there from the start, and again after each download")
    p.add_argument("--mdb-only", action="store_true", help="CODE.mdb is there from the start, CODE.cab only after 'compress'")
    p.add_argument("--never-compress", action="store_true", help="'compress' produces nothing")
    p.add_argument("--compress-delay", type=float, default=0)
    p.add_argument("--damage", action="store_true", help="every cabinet made is damaged")
    p.add_argument("--access", help="an Access file sent as CODE.mdb instead of the demo master data")
    p.add_argument("--throttle", type=int, default=0, help="bytes per second on data connections")
    p.add_argument("--trickle-files", type=int, default=0, help="bytes per second of every download of the master data")
    p.add_argument("--trickle-listing", type=int, default=0, help="bytes per second of every listing")
    p.add_argument("--endless-listing", action="store_true", help="listings never end")
    p.add_argument("--listed-smaller", type=int, default=0,
                   help="listings announce the enterprise's CODE.cab this many bytes smaller than it is")
    p.add_argument("--expand", type=int, default=0,
                   help="CODE.cab is a small cabinet that unpacks to this many 32 KiB blocks")
    p.add_argument("--master-view", action="store_true",
                   help="the master data has a recursive view in place of 'articoli', and a trigger")
    p.add_argument("--no-delete", action="store_true", help="the account may not delete files")
    p.add_argument("--no-mkdir", action="store_true", help="the account may not make folders")
    p.add_argument("--many-agents", action="store_true",
                   help="keep every package received, and print any upload or rename that writes over one")
    p.add_argument("--silent", action="store_true", help="the FTP port takes connections and never answers")
    p.add_argument("--silent-script", action="store_true", help="the script takes requests and never answers")
    p.add_argument("--show-listings", action="store_true", help="print a line for every folder listing asked for")
    p.add_argument("--ini", help="ordivo.ini whose [Update] section is written for this simulator")
    p.add_argument("--wait-seconds", type=int, default=45)
    p.add_argument("--watch-pid", type=int, default=0, help="stop when this process has ended")
    args = p.parse_args()

    logging.basicConfig(level=logging.CRITICAL)
    office = HeadOffice(args)
    for code in args.ditta:
        if args.ready or args.mdb_only:
            office.prepare(code, args.ready)

    authorizer = DummyAuthorizer()
    perm = "elradfmwMT"
    if args.no_delete:
        perm = perm.replace("d", "")
    if args.no_mkdir:
        perm = perm.replace("m", "")
    authorizer.add_user(args.user, args.password, args.root, perm=perm)

    masters = set((c + ".cab").upper() for c in args.ditta)
    masters_all = masters | set((c + ".mdb").upper() for c in args.ditta)

    size_re = re.compile(rb"(size=|^\S+\s+\d+\s+\S+\s+\S+\s+)(\d+)", re.I)

    def smaller(lines):
        for chunk in lines:
            out = []
            for line in chunk.split(b"\n"):
                name = line.strip().rsplit(b" ", 1)[-1].decode("utf-8", "replace").upper()
                if name in masters:
                    line = size_re.sub(lambda m: m.group(1) + str(max(0, int(m.group(2)) - args.listed_smaller)).encode(),
                                       line, count=1)
                out.append(line)
            yield b"\n".join(out)

    class Fs(AbstractedFS):
        def format_list(self, *a, **k):
            lines = super().format_list(*a, **k)
            return smaller(lines) if args.listed_smaller else lines

        def format_mlsx(self, *a, **k):
            lines = super().format_mlsx(*a, **k)
            return smaller(lines) if args.listed_smaller else lines

    def endless():
        n = 0
        while True:
            n += 1
            yield b"type=file;size=1;modify=20260101000000;perm=r; filler.txt\r\n" * 64

    class Handler(FTPHandler):
        def on_file_received(self, file):
            office.received_file(file)

        def ftp_STOR(self, file, mode="w"):
            if args.many_agents and os.path.isfile(file) and "a" not in mode:
                say("OVERWRITE: upload of %s over the file already on the server" % os.path.basename(file))
            return super().ftp_STOR(file, mode)

        def ftp_RNTO(self, path):
            if args.many_agents and os.path.isfile(path):
                say("OVERWRITE: rename onto %s, already on the server" % os.path.basename(path))
            return super().ftp_RNTO(path)

        trickle = 0

        def ftp_RETR(self, file):
            # The master data trickles; an agent reading back the package it sent does not.
            self.trickle = args.trickle_files if os.path.basename(file).upper() in masters_all else 0
            return super().ftp_RETR(file)

        def ftp_LIST(self, path):
            if args.endless_listing:
                self.push_dtp_data(BufferedIteratorProducer(endless()), isproducer=True, cmd="LIST")
                return path
            self.trickle = args.trickle_listing
            return super().ftp_LIST(path)

        def ftp_MLSD(self, path):
            if args.endless_listing:
                self.push_dtp_data(BufferedIteratorProducer(endless()), isproducer=True, cmd="MLSD")
                return path
            self.trickle = args.trickle_listing
            return super().ftp_MLSD(path)

        def pre_process_command(self, line, cmd, arg):
            if args.show_listings and cmd in ("LIST", "MLSD", "NLST"):
                say("listing %s" % (arg or "."))
            return super().pre_process_command(line, cmd, arg)

    Handler.authorizer = authorizer
    Handler.abstracted_fs = Fs
    Handler.banner = "Ordivo head office (simulator)"
    Handler.permit_privileged_ports = False
    if args.throttle > 0 or args.trickle_files or args.trickle_listing:
        class Dtp(ThrottledDTPHandler):
            read_limit = args.throttle

            # Decided by the command being served, and in small pieces, so that a trickle is a
            # trickle and not one burst followed by silence.
            @property
            def write_limit(self):
                return getattr(self.cmd_channel, "trickle", 0) or args.throttle

            @write_limit.setter
            def write_limit(self, value):
                pass

            @property
            def ac_out_buffer_size(self):
                rate = getattr(self.cmd_channel, "trickle", 0)
                return max(1, rate // 4) if rate else 65536

            @ac_out_buffer_size.setter
            def ac_out_buffer_size(self, value):
                pass
        Handler.dtp_handler = Dtp

    held = []
    if args.silent:
        ftp = None
        silent = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        silent.bind(("127.0.0.1", args.port))
        silent.listen(16)

        def hold():
            while True:
                conn, _ = silent.accept()
                held.append(conn)
        threading.Thread(target=hold, daemon=True).start()
        ftp_port = silent.getsockname()[1]
    else:
        ftp = FTPServer(("127.0.0.1", args.port), Handler)
        ftp_port = ftp.socket.getsockname()[1]
    web = http.server.ThreadingHTTPServer(("127.0.0.1", args.http_port), http_handler(office))
    http_port = web.server_address[1]
    if args.ini:
        write_ini(args.ini, ftp_port, http_port, args)
    say("ftp %d http %d" % (ftp_port, http_port))

    stop = threading.Event()
    threading.Thread(target=web.serve_forever, daemon=True).start()
    if args.ready:
        threading.Thread(target=office.keep_ready, args=(stop,), daemon=True).start()

    def end(*_):
        stop.set()

    signal.signal(signal.SIGTERM, end)
    signal.signal(signal.SIGINT, end)
    while not stop.is_set():
        if ftp is None:
            time.sleep(0.2)
        else:
            ftp.serve_forever(timeout=0.2, blocking=False)
        if args.watch_pid:
            try:
                os.kill(args.watch_pid, 0)
            except ProcessLookupError:
                stop.set()
    if ftp is not None:
        ftp.close_all()
    web.shutdown()
    return 0


if __name__ == "__main__":
    sys.exit(main())
