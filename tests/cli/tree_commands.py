#!/usr/bin/env python3
"""Runs velmorix-cli's tree and node commands end to end on real databases and checks the rows
they leave with the plain sqlite3 module: names stored literally, templates, copies with numbered
names, delete/restore/purge, transfer between databases, remarks and attributes.

Usage: tree_commands.py path/to/velmorix-cli
"""
import json
import os
import shutil
import sys
import tempfile

from cli_harness import check, finish, rows, runner

CLI = sys.argv[1]
WORK = tempfile.mkdtemp(prefix="vmx_tree_cli_")
HOME = os.path.join(WORK, "home")
run = runner(CLI, HOME)


def names(db, table):
    return sorted(r[0] for r in rows(db, f"SELECT NAME FROM {table}"))


try:
    A = os.path.join(WORK, "a")
    B = os.path.join(WORK, "b")
    run("db", "create", A)
    run("db", "create", B)

    # Names that would break naive SQL or path handling are stored and found literally.
    plant = "Plant 'A' 50% _x_; DROP TABLE Factory;--"
    run("node", "add", A, "/", plant)
    run("node", "add", A, plant, "Цех №1")
    run("node", "add", A, f"{plant}/Цех №1", "Route a/b")  # a NAME is taken as it is
    route = f"{plant}/Цех №1/Route a\\/b"  # in a PATH, a "/" inside a name is written as backslash-slash
    run("node", "add", A, route, "Pump 😀")
    point = f"{route}/Pump 😀"
    check(names(A, "Factory") == [plant], "plant name stored literally")
    check(names(A, "Routes") == ["Route a/b"], "slash kept in the name")
    check(names(A, "Location") == ["Pump 😀"], "emoji name stored")

    # A duplicate name on the same level is refused with the system's message.
    p = run("node", "add", A, plant, "Цех №1", ok=False)
    check(p.returncode != 0 and "alredy exists" in p.stderr, "duplicate refused")

    # Names the dialogs would not take are refused with the reason, never cut or stored: longer
    # than a new node's 50 characters or the rename limit of the level (20 for a workshop, 14
    # for a route), one DEL character; names equal in their first 50 characters are one name.
    long = "w" * 50
    run("node", "add", A, plant, long)
    for args, reason in [(["add", A, plant, long + "x"], "longer than 50 characters"),
                         (["rename", A, f"{plant}/{long}", "w" * 21], "longer than 20 characters"),
                         (["rename", A, route, "r" * 15], "longer than 14 characters"),
                         (["add", A, plant, "\x7f"], "control characters")]:
        p = run("node", *args, ok=False)
        check(p.returncode != 0 and reason in p.stderr, f"node {args[0]} {args[-1]!r}: {p.stderr!r}")
    run("node", "rename", A, f"{plant}/{long}", "w" * 20)
    check(sorted(names(A, "Workshop")) == ["w" * 20, "Цех №1"], f"workshops {names(A, 'Workshop')}")

    # Template of model 1: bold, named by the zero date and the kind name, no creation date.
    run("node", "template", A, point, "--model", "1", "--kind", "4")
    t = rows(A, "SELECT Name, IS_TEMPLATE, CREATION_DATE, ALARM, length(HEADER) FROM Measurements")
    check(t == [("1899/12/30 00:00:00 - FFT", 1, None, 0, 74)], f"template row {t}")

    tree = json.loads(run("tree", "show", A, "--json").stdout)
    leaf = tree[0]["children"][0]["children"][0]["children"][0]["children"][0]
    check(leaf["bold"] and leaf["level"] == 4, "template shown bold")

    # Copy beside itself gets the next free number without a separator.
    run("node", "copy", A, route, f"{plant}/Цех №1")
    check(names(A, "Routes") == ["Route a/b", "Route a/b1"], f"copy names {names(A, 'Routes')}")
    check(len(rows(A, "SELECT ID FROM Measurements")) == 2, "copy took the template along")

    # Delete marks the subtree; restore without children brings back the node alone; purge removes
    # what is still marked, with its dependent rows.
    copy = f"{plant}/Цех №1/Route a\\/b1"
    run("node", "delete", A, copy)
    # The JSON tree is written node by node; its bytes are those of the whole value printed at once.
    for db in (A, B):
        out = run("tree", "show", db, "--json", "--show-deleted").stdout
        whole = json.dumps(json.loads(out), indent=2, sort_keys=True, ensure_ascii=False) + "\n"
        check(out == whole, f"streamed JSON tree differs from the whole value:\n{out}")
    check('"deleted": true' in run("tree", "show", A, "--json", "--show-deleted").stdout, "deleted nodes shown")
    marked = rows(A, "SELECT TYPE, COUNT(*) FROM DeletedNodes GROUP BY TYPE ORDER BY TYPE")
    check(marked == [(2, 1), (3, 1), (4, 1)], f"marks {marked}")
    run("node", "restore", A, "#2:2")
    check(rows(A, "SELECT COUNT(*) FROM DeletedNodes WHERE TYPE = 2")[0][0] == 0, "route restored")
    # Purging needs --force: the run's default Yes never answers a question that removes data.
    p = run("node", "purge", A, "--no-backup", ok=False)
    check(p.returncode == 2 and "--force" in p.stderr, f"purge without --force: {p.stderr!r}")
    check(rows(A, "SELECT COUNT(*) FROM DeletedNodes")[0][0] == 2, "nothing purged without --force")
    run("node", "purge", A, "--no-backup", "--force")
    check(names(A, "Routes") == ["Route a/b", "Route a/b1"], "restored route kept by purge")
    check(names(A, "Location") == ["Pump 😀"], "marked point purged")
    check(rows(A, "SELECT COUNT(*) FROM DeletedNodes")[0][0] == 0, "no marks left")

    # Remarks and attributes round trip.
    run("node", "remarks", A, point, "--add", "2026-12-01", "Bearing noise 'loud'")
    r = json.loads(run("node", "remarks", A, point).stdout)
    check(r == [{"date": "2026-12-01", "text": "Bearing noise 'loud'"}], f"remarks {r}")
    run("node", "attributes", A, point, "--set", "1=Compressor")
    # The number is the whole text before "=": "1e3" is no attribute number, not attribute 1.
    for bad in ["1e3=x", "0x1=x", "1 =x", "=x"]:
        p = run("node", "attributes", A, point, "--set", bad, ok=False)
        check(p.returncode == 1, f"attribute number {bad!r}: {p.stderr!r}")
    at = json.loads(run("node", "attributes", A, point).stdout)
    check(any(a["number"] == 1 and a["value"] == "Compressor" for a in at), f"attributes {at}")

    # Transfer into another database merges by name: twice gives one copy.
    run("node", "transfer", A, plant, B)
    run("node", "transfer", A, plant, B)
    check(names(B, "Factory") == [plant], f"transfer merged {names(B, 'Factory')}")
    check(names(B, "Location") == ["Pump 😀"], "transfer carried the point")
    check(rows(B, "SELECT Name, IS_TEMPLATE FROM Measurements") == [("1899/12/30 00:00:00 - FFT", 1)],
          "transfer carried the template once")

    # A path that does not exist is an error with the system's message.
    p = run("node", "rename", A, f"{plant}/nothing", "x", ok=False)
    check(p.returncode != 0 and p.stderr.strip() != "", "missing path reported")
finally:
    shutil.rmtree(WORK, ignore_errors=True)

finish("tree commands")
