#!/usr/bin/python3
"""A fleet of laptops against one head office: N separate `ordivo --update Ordini` runs started
at the same moment, several agents sharing a code, all of one enterprise, against one FTP server
(pyftpdlib, in passive mode, or vsftpd, in active mode). Checks that every order marked sent is in
exactly one package on the server, that no package was written over, and that the runs which had
to wait for a name said so. Prints "fleet-N: S s" (wall time of the runs, end to end).

The laptops' clocks run 30 times as fast (libfaketime, wall clock only), so that the minutes the
package names are made of pass in seconds; time-outs keep their real length.

    fleet.py --build BUILD_DIR --source SOURCE_DIR --server pyftpdlib|vsftpd [--runs 24]
"""
import argparse
import os
import shutil
import signal
import socket
import sqlite3
import subprocess
import sys
import tempfile
import time

FAKETIME_LIB = "/usr/lib/x86_64-linux-gnu/faketime/libfaketimeMT.so.1"
SPEED = 30
AGENT_CODES = 9


def fail(text):
    print("FAIL: " + text, flush=True)
    sys.exit(1)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def laptop(build, root, i, orders, server):
    """A data folder of agent A0k (k = i mod 9) holding `orders` to send, pointed at the server."""
    folder = os.path.join(root, "laptop%02d" % i)
    subprocess.run([os.path.join(build, "bin", "ordivo"), "--data-dir", folder, "--prepare-only"], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    agent = "A%02d" % (i % AGENT_CODES + 1)
    db = sqlite3.connect(os.path.join(folder, "Ordini.mdb"))
    with db:
        db.execute("UPDATE settaggi SET Agente = ?", (agent,))
        for number in orders:
            db.execute("INSERT INTO ORDNETT (Ditta, NETT_CLIENTE, NETT_STAGIONE, NETT_RIFORDINE, NETT_DATARIFORDINE, "
                       "ORDNETT_CLIENTE, ORDNETT_STAGIONE, ORDNETT_INVIOMERCE, ORDNETT_AGENTE, ORDNETT_PAGAMENTO, "
                       "ORDNETT_LISTINO, ORDNETT_DATAINS, InviaAVelmar, FlagParziale) "
                       "VALUES ('01', 'C001', 'PE27', ?, '00082000', 'C001', 'PE27', '00082100', ?, 'RB30', '0001', "
                       "'00081999', 1, 0)", (number, agent))
            db.execute("INSERT INTO ORDNETC (Ditta, NETT_CLIENTE, NETT_STAGIONE, NETT_RIFORDINE, NETT_DATARIFORDINE, "
                       "NETC_PROGRESSIVO, NETC_ARTICOLO, NETC_COLORE, NETC_DATACONSEGNA, Prezzo_Uni, NETC_PREZZO, "
                       "NETC_QTATAGLIE1) VALUES ('01', 'C001', 'PE27', ?, '00082000', '1', 'CA27E0001', '001', "
                       "'00082100', 10, 0, '2')", (number,))
    db.close()
    with open(os.path.join(folder, "ordivo.ini"), "w") as ini:
        ini.write("[Update]\nHost=127.0.0.1\nFtpPort=%d\nFtpUser=%s\nFtpPassword=%s\n[Ftp]\nStallTimeout=30\nPassive=%s\n"
                  % (server["port"], server["user"], server["password"], server.get("passive", "false")))
    return folder


def sent(folder):
    db = sqlite3.connect(os.path.join(folder, "Ordini.mdb"))
    try:
        return {r[0] for r in db.execute("SELECT NETT_RIFORDINE FROM ORDNETT WHERE InviaAVelmar = 0")}
    finally:
        db.close()


def packages(folder, work):
    """Order numbers of every order package in the server folder, by package name."""
    found = {}
    for name in sorted(os.listdir(folder)):
        if not name.lower().endswith(".cab") or len(name) != 14:
            continue
        out = os.path.join(work, name)
        os.makedirs(out)
        subprocess.run(["cabextract", "-q", "-d", out, os.path.join(folder, name)], check=True)
        inner = [f for f in os.listdir(out) if f.lower().endswith(".mdb")]
        if inner != [name[:-4] + ".mdb"]:
            fail("package %s holds %s" % (name, inner))
        db = sqlite3.connect(os.path.join(out, inner[0]))
        found[name] = [r[0] for r in db.execute("SELECT NETT_RIFORDINE FROM ORDNETT")]
        db.close()
    return found


def start_pyftpdlib(source, root):
    served = os.path.join(root, "served")
    os.makedirs(os.path.join(served, "ordivo"))
    proc = subprocess.Popen(["/usr/bin/python3", os.path.join(source, "tests/sync/pyftpserver.py"), "--root", served,
                             "--user", "agent", "--password", "secret"], stdout=subprocess.PIPE, text=True)
    port = proc.stdout.readline().strip()
    if not port.isdigit():
        fail("pyftpdlib did not start")
    return proc, {"port": int(port), "user": "agent", "password": "secret", "folder": os.path.join(served, "ordivo"),
                  # Its single thread stalls connecting back to two dozen clients in active mode.
                  "passive": "true"}


def start_vsftpd(root):
    served = os.path.join(root, "served")
    os.makedirs(os.path.join(served, "ordivo"))
    os.makedirs(os.path.join(root, "empty"))
    os.chmod(served, 0o777)
    os.chmod(os.path.join(served, "ordivo"), 0o777)
    port = free_port()
    conf = os.path.join(root, "vsftpd.conf")
    with open(conf, "w") as f:
        f.write("listen=YES\nlisten_ipv6=NO\nlisten_address=127.0.0.1\nlisten_port=%d\nbackground=NO\n"
                "seccomp_sandbox=NO\nrun_as_launching_user=YES\nanonymous_enable=YES\nlocal_enable=NO\n"
                "no_anon_password=YES\nanon_root=%s\nsecure_chroot_dir=%s\nallow_writeable_chroot=YES\n"
                "write_enable=YES\nanon_upload_enable=YES\nanon_mkdir_write_enable=YES\n"
                "anon_other_write_enable=YES\nanon_umask=022\nport_enable=YES\nconnect_from_port_20=NO\n"
                "pasv_enable=YES\nuse_localtime=NO\nmax_per_ip=0\nmax_clients=0\n"
                % (port, served, os.path.join(root, "empty")))
    proc = subprocess.Popen(["/usr/sbin/vsftpd", conf], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                            start_new_session=True)
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=1) as s:
                if s.recv(64).startswith(b"220"):
                    break
        except OSError:
            time.sleep(0.05)
    else:
        fail("vsftpd did not start")
    return proc, {"port": port, "user": "anonymous", "password": "x", "folder": os.path.join(served, "ordivo")}


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--build", required=True)
    p.add_argument("--source", required=True)
    p.add_argument("--server", choices=["pyftpdlib", "vsftpd"], required=True)
    p.add_argument("--runs", type=int, default=24)
    args = p.parse_args()
    if not os.path.exists(FAKETIME_LIB):
        print("SKIP: libfaketime is not installed (Debian faketime)")
        return 0

    root = tempfile.mkdtemp(prefix="fleet-")
    server_proc = None
    try:
        if args.server == "pyftpdlib":
            server_proc, server = start_pyftpdlib(args.source, os.path.join(root, "office"))
        else:
            server_proc, server = start_vsftpd(os.path.join(root, "office"))

        folders = [laptop(args.build, os.path.join(root, "laptops"), i, ["%06d" % (2 * i + 1), "%06d" % (2 * i + 2)], server)
                   for i in range(args.runs)]

        env = dict(os.environ)
        for k in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"):
            env.pop(k, None)
        env["LD_PRELOAD"] = FAKETIME_LIB
        env["FAKETIME"] = "+0 x%d" % SPEED
        env["FAKETIME_DONT_FAKE_MONOTONIC"] = "1"
        # The sanitizer runtime wants to come first; the preloaded clock is harmless before it.
        env["ASAN_OPTIONS"] = (env.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0:detect_leaks=0").lstrip(":")
        started = time.monotonic()
        runs = [subprocess.Popen([os.path.join(args.build, "bin/ordivo"), "--data-dir", f, "--update", "Ordini"],
                                 env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
                for f in folders]
        outputs = []
        for r in runs:
            out, err = r.communicate(timeout=900)
            outputs.append((r.returncode, out, err))
        elapsed = time.monotonic() - started

        failed = [(i, code, out[-600:], err[-600:]) for i, (code, out, err) in enumerate(outputs) if code != 0]
        for i, code, out, err in failed:
            print("laptop %02d ended %d\n%s\n%s" % (i, code, out, err))
        waited = sum(1 for _, out, _ in outputs if "Attendo le " in out)
        moved = sum(1 for _, out, _ in outputs if "prenotato da un altro invio" in out or "c'è già il pacchetto" in out)

        found = packages(server["folder"], os.path.join(root, "unpacked"))
        where = {}
        for name, orders in found.items():
            for o in orders:
                where.setdefault(o, []).append(name)
        marked = set()
        for f in folders:
            marked |= sent(f)
        for o in sorted(marked):
            if len(where.get(o, [])) != 1:
                fail("order %s is marked sent but is in %s" % (o, where.get(o, [])))
        for o, names in where.items():
            if len(names) != 1:
                fail("order %s is in %d packages" % (o, len(names)))
        leftovers = [n for n in os.listdir(server["folder"]) if n.startswith(".")]
        print("%s: %d runs, %d failed, %d packages, %d orders sent of %d, %d moved to a later name, %d waited, "
              "%d markers left" % (args.server, args.runs, len(failed), len(found), len(marked), 2 * args.runs, moved,
                                   waited, len(leftovers)))
        if failed:
            fail("%d runs failed" % len(failed))
        if len(marked) != 2 * args.runs or len(found) != args.runs:
            fail("every run sends its own package")
        if moved < args.runs // 2 or waited < args.runs // 2:
            fail("runs started together must move to later names and wait for them, saying so")
        if leftovers:
            fail("reservations left on the server: %s" % leftovers)
        print("fleet-%d: %.1f s" % (args.runs, elapsed), flush=True)
        return 0
    finally:
        if server_proc is not None:
            try:
                os.killpg(server_proc.pid, signal.SIGTERM) if args.server == "vsftpd" else server_proc.terminate()
                server_proc.wait(timeout=10)
            except (OSError, subprocess.TimeoutExpired):
                server_proc.kill()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
