"""Every output of velmorix-cli on a full disk, killed mid-write, or pointed at what must not be
overwritten: a non-zero exit with the reason, nothing new under the final name, the old file
untouched. A full disk is the file-size limit (writes past it fail as on a full device, for any
user); a kill mid-write is the same limit with its signal left to end the program."""
import json
import os
import resource
import signal
import sqlite3
import stat
import subprocess
import sys
import tempfile

from cli_harness import check, failures, fixture_database, headless_env, rows, runner

CLI, FIXTURES = sys.argv[1:3]
WORK = tempfile.mkdtemp(prefix="vmx_output_cli_")
HOME = os.path.join(WORK, "home")
run = runner(CLI, HOME)
env = headless_env()
LIMIT = 8192  # above the database's journal, below every output


def limited(kill):
    def start():
        resource.setrlimit(resource.RLIMIT_FSIZE, (LIMIT, LIMIT))
        signal.signal(signal.SIGXFSZ, signal.SIG_DFL if kill else signal.SIG_IGN)
    return start


def cli(args, home=HOME, **kw):
    return subprocess.run([CLI, "--home", home, "--lang", "en", *args], capture_output=True, env=env, **kw)


def measurements():
    return rows(DB, "SELECT ID, HEADER, DATA FROM Measurements ORDER BY ID")


def in_use(db):
    con = sqlite3.connect(os.path.join(db, "Velmorix.db"))
    try:
        return con.execute("PRAGMA user_version").fetchone()[0] != 0
    finally:
        con.close()


try:
    DB = fixture_database(FIXTURES, WORK, run)
    con = sqlite3.connect(os.path.join(DB, "Velmorix.db"))
    fft = str(con.execute("SELECT ID FROM Measurements WHERE TYPE = 4 ORDER BY ID").fetchone()[0])
    con.close()
    plant = "Northern plant"

    outputs = {
        "report pdf": lambda out: ["report", "balancing", DB, "--node", plant, "--pdf", out],
        "chart png": lambda out: ["chart", DB, fft, "--out", out],
        "chart svg": lambda out: ["chart", DB, fft, "--out", out],
        "chart pdf": lambda out: ["chart", DB, fft, "--out", out],
        "prn": lambda out: ["record", "export-prn", DB, fft, "--out", out],
    }
    extension = {"report pdf": ".pdf", "chart png": ".png", "chart svg": ".svg", "chart pdf": ".pdf", "prn": ".prn"}
    stored = measurements()
    for n, (what, args) in enumerate(outputs.items()):
        folder = os.path.join(WORK, f"out{n}")
        os.makedirs(folder)
        out = os.path.join(folder, "result" + extension[what])
        p = cli(args(out))
        check(p.returncode == 0, f"{what}: {p.stderr!r}")
        size = os.path.getsize(out)
        check(size > 2 * LIMIT, f"{what}: the output ({size} bytes) must outgrow the limit")

        for case, kill in [("full disk", False), ("killed mid-write", True)]:
            with open(out, "wb") as f:
                f.write(b"old")
            # A home of its own: the log starts empty, so only the output meets the limit.
            home = os.path.join(WORK, f"home-{n}-{kill}")
            p = cli(args(out), home=home, preexec_fn=limited(kill))
            if kill:
                check(p.returncode == -signal.SIGXFSZ, f"{what}, {case}: exit {p.returncode}, {p.stderr!r}")
            else:
                check(p.returncode != 0 and b"File too large" in p.stderr,
                      f"{what}, {case}: exit {p.returncode}, {p.stderr!r}")
            with open(out, "rb") as f:
                check(f.read() == b"old", f"{what}, {case}: the old file changed")
            if not kill:
                left = sorted(os.listdir(folder))
                check(left == [os.path.basename(out)], f"{what}, {case}: left behind {left}")
            if not kill:  # a killed run leaves the mark for the next open's full check
                check(not in_use(DB), f"{what}, {case}: the database stays marked in use")

        # Targets that must not be replaced: a database's own file, a read-only file, a folder.
        os.chmod(out, stat.S_IRUSR)
        p = cli(args(out))
        check(p.returncode != 0 and b"read-only" in p.stderr, f"{what}, read-only: {p.returncode} {p.stderr!r}")
        check(open(out, "rb").read() == b"old", f"{what}: a read-only file was replaced")
        # A link is written through: one named like the output, leading to the database file.
        link = os.path.join(folder, "link" + extension[what])
        os.symlink(os.path.join(DB, "Velmorix.db"), link)
        p = cli(args(link))
        check(p.returncode != 0 and b"file of a database" in p.stderr, f"{what}, database: {p.stderr!r}")
        check(measurements() == stored, f"{what}: the database was replaced")
        if what == "prn":
            p = cli(args(os.path.join(DB, "Velmorix.db")))
            check(p.returncode != 0 and b"file of a database" in p.stderr, f"{what}, database: {p.stderr!r}")
            check(measurements() == stored, f"{what}: the database was replaced")
        p = cli(args(folder))
        check(p.returncode != 0 and b"Unknown error" not in p.stderr and p.stderr.strip(),
              f"{what}, a folder as the name: {p.stderr!r}")

    # JSON on stdout: a full device, then a reader that goes away before the end.
    with open("/dev/full", "wb") as full:
        p = subprocess.run([CLI, "--home", HOME, "--lang", "en", "tree", "show", DB, "--json"], stdout=full,
                           stderr=subprocess.PIPE, env=env)
    check(p.returncode != 0 and b"No space left on device" in p.stderr, f"JSON on /dev/full: {p.returncode} {p.stderr!r}")
    check(not in_use(DB), "JSON on /dev/full: the database stays marked in use")
    reader = subprocess.Popen([CLI, "--home", HOME, "--lang", "en", "tree", "show", DB, "--json"],
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env)
    reader.stdout.close()  # gone before the first byte
    err = reader.stderr.read()
    reader.wait()
    check(reader.returncode == 1 and b"Broken pipe" in err, f"closed pipe: {reader.returncode} {err!r}")
    check(not in_use(DB), "closed pipe: the database stays marked in use")
    ok = json.loads(cli(["tree", "show", DB, "--json"]).stdout)
    check(bool(ok), "the tree is shown when stdout works")
finally:
    import shutil
    shutil.rmtree(WORK, ignore_errors=True)

if failures:
    print(f"{len(failures)} check(s) failed", file=sys.stderr)
    sys.exit(1)
print("ok")
