"""What the end-to-end scripts of velmorix-cli share: running the program with a home of its
own, collecting failed checks, reading a database's rows with the plain sqlite3 module, running
the instrument emulator, and the script's verdict."""
import os
import signal
import sqlite3
import struct
import subprocess
import sys

failures = []


def runner(cli, home, binary=False):
    """A run(*args, ok=True) that starts `cli` with `--home home --lang en` and returns the
    finished process, its output as text (bytes when `binary`). ok=True: a failing run ends the
    script; ok=False: a run that succeeds is a failed check; ok=None: the caller judges."""
    def run(*args, ok=True):
        p = subprocess.run([cli, "--home", home, "--lang", "en", *args], capture_output=True, text=not binary)
        if ok and p.returncode != 0:
            raise SystemExit(f"{args} failed ({p.returncode}): {p.stderr}")
        if ok is False and p.returncode == 0:
            check(False, f"{args} should have failed")
        return p
    return run


def headless_env():
    """The environment without a display: the program chooses the offscreen platform itself."""
    env = dict(os.environ)
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"):
        env.pop(name, None)
    return env


def fixture_database(fixtures, work, run):
    """A database folder under `work` filled from a drive folder of the fixture generator."""
    drive = os.path.join(work, "drive")
    subprocess.run([fixtures, "drive", drive, "--kind", "5"], check=True, capture_output=True)
    db = os.path.join(work, "db")
    run("db", "create", db)
    run("import", "folder", drive, db)
    return db


def calibration():
    """A measurement's calibration block: gain 1 (step 0) and every correction factor 1."""
    c = bytearray(256)
    for mantissa_word, exponent_word in ((0, 9), (18, 19), (20, 21), (28, 29), (52, 61)):
        struct.pack_into("<H", c, 2 * mantissa_word, 32768)
        struct.pack_into("<H", c, 2 * exponent_word, 15)
    return bytes(c)


def check(cond, what):
    if not cond:
        failures.append(what)
        print("FAIL:", what, file=sys.stderr)


def rows(db, sql, *params):
    con = sqlite3.connect(os.path.join(db, "Velmorix.db"))
    try:
        return con.execute(sql, params).fetchall()
    finally:
        con.close()


def flip_rowid_bit(db_file, table, rowid, bit):
    """Flips one bit of a row's key in the table's (single, leaf) root page, as a failing disk would."""
    con = sqlite3.connect(db_file)
    root = con.execute("SELECT rootpage FROM sqlite_master WHERE name = ?", (table,)).fetchone()[0]
    page_size = con.execute("PRAGMA page_size").fetchone()[0]
    con.close()
    with open(db_file, "r+b") as f:
        data = bytearray(f.read())
        page = (root - 1) * page_size
        header = page + (100 if root == 1 else 0)
        assert data[header] == 0x0D, "a leaf page of rows"
        for i in range(int.from_bytes(data[header + 3:header + 5], "big")):
            cell = page + int.from_bytes(data[header + 8 + 2 * i:header + 10 + 2 * i], "big")
            while data[cell] & 0x80:  # the payload size before the key
                cell += 1
            if data[cell + 1] == rowid:  # one-byte keys only
                f.seek(cell + 1)
                f.write(bytes([rowid ^ (1 << bit)]))
                return
    raise AssertionError(f"no row {rowid} in {table}")


class Emulator:
    """t58k-sim on a pseudo-terminal of its own (`path`) until stopped; it writes what it saw to
    `log` and, when asked with --save, its memory at exit."""

    def __init__(self, sim, log, *args):
        self.process = subprocess.Popen([sim, "--log", log, *args], stdout=subprocess.PIPE, text=True)
        self.path = self.process.stdout.readline().strip()
        if not self.path:
            self.stop()
            raise SystemExit("t58k-sim did not start")

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
        self.process.wait()
        self.process.stdout.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()


def finish(name):
    """Ends the script: exit status 1 with the failed checks listed, else a line that it passed."""
    if failures:
        print(f"{name}: {len(failures)} failed check(s)", file=sys.stderr)
        sys.exit(1)
    print(f"{name}: ok")
