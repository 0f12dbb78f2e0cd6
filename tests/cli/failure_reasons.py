#!/usr/bin/env python3
"""velmorix-cli against what users, instruments and other programs leave behind: every failing
command says why on stderr, a refused command commits nothing, stored text never breaks the output,
and archives never silently leave files out.

Usage: failure_reasons.py path/to/velmorix-cli
"""
import json
import os
import shutil
import sqlite3
import sys
import tempfile

from cli_harness import check, failures, flip_rowid_bit, rows, runner

CLI = sys.argv[1]
WORK = tempfile.mkdtemp(prefix="vmx_failure_reasons_")
HOME = os.path.join(WORK, "home")
run = runner(CLI, HOME)


def fails_with(args, reason, code=None):
    """The command fails (with `code` when given) and stderr holds `reason`."""
    p = run(*args, ok=False)
    ok = p.returncode != 0 and (code is None or p.returncode == code) and reason in p.stderr
    check(ok, f"{args}: exit {p.returncode}, stderr {p.stderr!r}, wanted {reason!r}")
    return p


def foreign(folder, sql):
    os.makedirs(folder)
    con = sqlite3.connect(os.path.join(folder, "Velmorix.db"))
    con.executescript(sql)
    con.close()
    return folder


try:
    DB = os.path.join(WORK, "db")
    run("db", "create", DB)
    run("node", "add", DB, "/", "Plant")

    # Nothing exits non-zero without a word.
    missing = os.path.join(WORK, "nonexistent")
    fails_with(["tree", "show", missing], "does not exist")
    fails_with(["node", "rename", DB, "Plant", ""], "The name is empty")
    fails_with(["node", "rename", DB, "Plant/none", "x"], "There is no node")
    fails_with(["node", "add", DB, "Plant", "Plant\x1b[2J"], "control characters", code=2)
    fails_with(["node", "add", DB, "/", "\x7f"], "control characters", code=2)
    fails_with(["tree", "show", os.path.join(DB, "Velmorix.db")], "is a file, not a folder")
    fails_with(["record", "show", os.path.join(DB, "Velmorix.db"), "1"], "is a file, not a folder")
    # Input read only as far as its format goes: a device is never read at all.
    fails_with(["record", "decode", "--kind", "4", "--header", "/dev/zero", "--data", "/dev/zero"],
               "not a regular file")
    # Bearing geometry the dialog would not take.
    for name, value in [("--balls", "-3"), ("--balls", "0"), ("--ball-diameter", "0"), ("--pitch-diameter", "-1")]:
        geometry = {"--balls": "9", "--ball-diameter": "7.9", "--pitch-diameter": "39", name: value}
        fails_with(["diag", "bearing", *[f"{k}={v}" for k, v in geometry.items()]], "geometry is not possible", code=1)
    check(run("diag", "bearing", "--balls=9", "--ball-diameter=7.9", "--pitch-diameter=39").returncode == 0,
          "a possible bearing")

    # Folders that are not databases of ours, in the user's words.
    empty = os.path.join(WORK, "emptyfile")
    os.makedirs(empty)
    open(os.path.join(empty, "Velmorix.db"), "wb").close()
    other = foreign(os.path.join(WORK, "other"), "CREATE TABLE invoices (id INTEGER);")
    for folder in (empty, other):
        for args in (["tree", "show", folder], ["node", "add", folder, "/", "P"]):
            fails_with(args, "is not a Velmorix database")
    check(os.path.getsize(os.path.join(empty, "Velmorix.db")) == 0, "the empty file was left alone")

    # A flipped bit gives a row the key of another: the damage is named, the repair keeps both
    # rows (the one whose key is lost under a new key) and the command goes on.
    flipped = os.path.join(WORK, "flipped")
    run("db", "create", flipped)
    for name in ("A", "B", "C"):
        run("node", "add", flipped, "/", name)
    flip_rowid_bit(os.path.join(flipped, "Velmorix.db"), "Factory", 3, 0)
    # The database was closed cleanly: opening reads only what it needs, the full check finds it.
    p = run("db", "check", flipped, ok=False)
    check(p.returncode != 0 and "Factory" in p.stderr, f"db check names it: exit {p.returncode}, stderr {p.stderr!r}")
    # The same damage met by the open that follows a session which never closed the file.
    con = sqlite3.connect(os.path.join(flipped, "Velmorix.db"))
    con.execute("PRAGMA user_version = 1")
    con.close()
    # A command that only reads never rebuilds the file unless asked to: it names the damage
    # and what to run, and leaves the file as it was.
    before = open(os.path.join(flipped, "Velmorix.db"), "rb").read()
    p = fails_with(["tree", "show", flipped, "--json"], "repair it with db repair, or run the command again with --repair")
    check("Error while opening table 'Factory'" in p.stderr, f"the damage is named: {p.stderr!r}")
    check(open(os.path.join(flipped, "Velmorix.db"), "rb").read() == before, "nothing changed without --repair")
    check(not os.path.exists(os.path.join(flipped, "Velmorix.db.damaged")), "no copy without --repair")
    p = run("tree", "show", flipped, "--json", "--repair", ok=None)
    check(p.returncode == 0 and "Error while opening table 'Factory'" in p.stderr
          and "UNIQUE constraint" not in p.stderr, f"repaired: exit {p.returncode}, stderr {p.stderr!r}")
    check("was rebuilt from every row that could be read; the damaged file is kept as" in p.stderr,
          f"the repair says what it kept: {p.stderr!r}")
    kept = rows(flipped, "SELECT ID, NAME FROM Factory ORDER BY NAME")
    check([n for _, n in kept] == ["A", "B", "C"] and len({i for i, _ in kept}) == 3, f"every row kept: {kept}")
    check(rows(flipped, "PRAGMA integrity_check") == [("ok",)], "the repaired file is sound")
    check(os.path.exists(os.path.join(flipped, "Velmorix.db.damaged")), "the damaged file is kept beside")

    # Bytes that are not UTF-8 are refused before anything is committed.
    bad = "\udcff\udcfe bad"  # the raw bytes ff fe on the command line
    fails_with(["node", "add", DB, "/", bad], "not UTF-8")
    fails_with(["node", "rename", DB, "Plant", bad], "not UTF-8")
    fails_with(["node", "remarks", DB, "Plant", "--add", "2024-01-02", bad], "not valid UTF-8")
    fails_with(["node", "attributes", DB, "Plant", "--set", "1=" + bad], "not valid UTF-8")
    check(rows(DB, "SELECT NAME FROM Factory") == [("Plant",)], "nothing committed")
    check(rows(DB, "SELECT REMARK FROM Factory") == [(None,)], "no remark committed")

    # Text already stored by another program: the listings still work, with replacement characters,
    # and control characters are shown escaped, never sent to the terminal.
    con = sqlite3.connect(os.path.join(DB, "Velmorix.db"))
    con.execute("INSERT INTO Factory (NAME) VALUES (CAST(X'FFFE20626164' AS TEXT))")
    con.execute("INSERT INTO Factory (NAME) VALUES ('Esc' || char(27) || '[2J')")
    con.commit()
    con.close()
    p = run("tree", "show", DB, "--json")
    names = [n["name"] for n in json.loads(p.stdout)]
    check("\ufffd\ufffd bad" in names, f"replacement characters in JSON {names}")
    p = run("tree", "show", DB)
    check("\x1b" not in p.stdout and "Esc\\x1b[2J" in p.stdout, f"escaped text output {p.stdout!r}")

    # An archive that would leave a file out fails and is not written, unless skipping is allowed.
    src = os.path.join(WORK, "src")
    os.makedirs(src)
    with open(os.path.join(src, "a.txt"), "w") as f:
        f.write("a")
    z = os.path.join(WORK, "x.z")
    fails_with(["archive", "create", z, src, os.path.join(WORK, "missing.txt")], "Unable to open file", code=1)
    check(not os.path.exists(z), "no archive from a failed create")
    p = run("archive", "create", "--skip-unreadable", z, src, os.path.join(WORK, "missing.txt"))
    check("Unable to open file" in p.stderr and len(json.loads(p.stdout)["entries"]) == 1, "skipping allowed")

    # An archive entry below a folder that is a link in the target is refused.
    os.makedirs(os.path.join(WORK, "inner", "sub"))
    with open(os.path.join(WORK, "inner", "sub", "evil.txt"), "w") as f:
        f.write("evil")
    zp = os.path.join(WORK, "paths.z")
    run("archive", "create", "--paths", "--recurse", zp, os.path.join(WORK, "inner"))
    target = os.path.join(WORK, "target")
    outside = os.path.join(WORK, "outside")
    os.makedirs(outside)
    stored = json.loads(run("archive", "list", zp).stdout)["entries"][0]["path"]
    first = [part for part in stored.split("\\") if part][0]
    os.makedirs(target)
    os.symlink(outside, os.path.join(target, first))
    fails_with(["archive", "extract", "--paths", zp, target], "is a link")
    check(os.listdir(outside) == [], "nothing written through the link")

    # A folder of an import that cannot be read is named (root reads every folder: nothing to see).
    if os.geteuid() != 0:
        tree = os.path.join(WORK, "instrument")
        locked = os.path.join(tree, "Plant", "locked")
        os.makedirs(locked)
        os.chmod(locked, 0)
        p = run("import", "folder", tree, DB, ok=False)
        os.chmod(locked, 0o755)
        check("could not be read" in p.stderr and locked in p.stderr, f"unreadable folder named: {p.stderr!r}")
finally:
    shutil.rmtree(WORK, ignore_errors=True)

if failures:
    print("FAILED:\n  " + "\n  ".join(failures))
    sys.exit(1)
print("failure reasons: ok")
