#!/usr/bin/env python3
"""velmorix-cli device read --place, import folder and import image end to end: the emulator
serving a memory image made by vmx-fixtures, drive folders made by vmx-fixtures, real database
folders made by `db create`, and the rows checked with the plain sqlite3 module.

Usage: import_commands.py VELMORIX_CLI T58K_SIM VMX_FIXTURES
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

from cli_harness import Emulator, check, finish, rows, runner

CLI, SIM, FIXTURES = sys.argv[1:4]
WORK = tempfile.mkdtemp(prefix="vmx_import_cli_")
HOME = os.path.join(WORK, "home")
run = runner(CLI, HOME)


def out(*args):
    return json.loads(run(*args).stdout)


def dump(db):
    return [rows(db, f"SELECT * FROM {t} ORDER BY ID") for t in ("Factory", "Workshop", "Routes", "Location")] + [
        rows(db, "SELECT ID, PID, Name, TYPE, ALARM, HEADER, DATA, MODIFICATION_DATE FROM Measurements ORDER BY ID")]


def tree(db):
    """The tree as nested (name, children) from `tree show --json`."""
    def strip(n):
        return (n["name"], [strip(c) for c in n.get("children", []) if c["id"] is not None])
    return [strip(n) for n in out("tree", "show", db, "--json")]


def child(nodes, name):
    for n, children in nodes:
        if n == name:
            return children
    check(False, f"no node {name} among {[n for n, _ in nodes]}")
    return []


sim = None
try:
    image = os.path.join(WORK, "image.bin")
    subprocess.run([FIXTURES, "image", image], check=True)
    drive = os.path.join(WORK, "drive")
    subprocess.run([FIXTURES, "drive", drive, "--kind", "5"], check=True)

    # ---- device read --place: the emulator holds the image ----
    sim = Emulator(SIM, os.path.join(WORK, "sim.log"), "--image", image, "--memory-kb", "128",
                   "--reserved-pages", "1")
    pty = sim.path
    A = os.path.join(WORK, "a")
    run("db", "create", A)
    run("node", "add", A, "/", "Plant X")
    run("node", "add", A, "Plant X", "Shop Y")
    read = ["device", "read", "--port", pty, "--baud", "115200", "--place", A, "--under", "Plant X/Shop Y"]
    first = run(*read, "--out", os.path.join(WORK, "read.bin"))
    j = json.loads(first.stdout)
    check(j["status"] == "image" and j["serialText"] == "123456789", f"read: {j}")
    check(j["placed"]["added"] == 5 and j["placed"]["skipped"] == 0, f"first placing: {j['placed']}")
    check('"Fans"' in first.stderr, "the route without a description is named")
    with open(image, "rb") as f, open(os.path.join(WORK, "read.bin"), "rb") as g:
        check(g.read()[:131072] == f.read(), "the image read is the emulator's memory")

    t = tree(A)
    point1 = child(child(child(child(t, "ТЭЦ-2"), "Котельный цех"), "Насосная"), "Насос 1 П1")
    check([n for n, _ in point1] == ["2024/03/14 10:15:30 - FFT Int1 (400)", "2024/03/14 11:15:30 - FFT Lin (400)",
                                     "1999/12/31 23:59:59 - Tachometer"], f"point 1: {point1}")
    fans = child(child(child(child(t, "Plant X"), "Shop Y"), "Fans"), "Fan 3")
    check([n for n, _ in fans] == ["2024/03/15 08:00:01 - Time function F(t)"], f"fans: {fans}")
    # Converted: the header says so and DATA holds the calibration block and one double per line.
    for header, data in rows(A, "SELECT HEADER, DATA FROM Measurements WHERE TYPE = 4"):
        check(header[15] == 1 and len(data) == 256 + 8 * 400, "FFT rows are converted")
    values = [json.loads(run("record", "show", A, str(i)).stdout)
              for (i,) in rows(A, "SELECT ID FROM Measurements WHERE Name LIKE '%FFT Lin%'")]
    check(len(values) == 1, "one linear spectrum")

    before = dump(A)
    again = out(*read)
    check(again["placed"]["added"] == 0 and again["placed"]["skipped"] == 5, f"second read: {again['placed']}")
    check(dump(A) == before, "reading twice adds nothing")
    sim.stop()
    sim = None

    # ---- import folder ----
    B = os.path.join(WORK, "b")
    run("db", "create", B)
    j = out("import", "folder", drive, B)
    check(j["added"] == 8 and j["files"] == 8, f"folder: {j}")
    pump = child(child(child(child(tree(B), "Northern plant"), "Pump station"), "ROUTE1"), "PUMP1")
    check(len(pump) == 5, f"pump point: {pump}")
    placed = dump(B)

    # Again: one question, answered "Skip all" by default.
    p = run("import", "folder", drive, B)
    j = json.loads(p.stdout)
    check(j["added"] == 0 and j["skipped"] == 8, f"skip all: {j}")
    check(p.stderr.count("What you want to do?") == 1, f"asked once: {p.stderr}")
    check(dump(B) == placed, "skipping changes nothing")

    # Cancel leaves the database as it was; Replace rewrites the rows in place.
    p = run("import", "folder", drive, B, "--on-collision", "cancel", ok=False)
    check(p.returncode == 2 and json.loads(p.stdout)["cancelled"], f"cancel: {p.returncode} {p.stdout}")
    check(dump(B) == placed, "cancel leaves the database as it was")
    ids = rows(B, "SELECT ID, Name FROM Measurements ORDER BY ID")
    j = out("import", "folder", drive, B, "--on-collision", "replace")
    check(j["replaced"] == 8 and rows(B, "SELECT ID, Name FROM Measurements ORDER BY ID") == ids, f"replace: {j}")

    # A folder with nothing to place.
    empty = os.path.join(WORK, "nothing")
    os.makedirs(empty)
    open(os.path.join(empty, "readme.txt"), "w").close()
    j = out("import", "folder", empty, B)
    check(j["added"] == 0 and not j["read"], f"empty folder: {j}")

    # ---- import image ----
    C = os.path.join(WORK, "c")
    run("db", "create", C)
    j = out("import", "image", image, C, "--sw-date", "old")
    check(j["serialText"] == "071231999" and j["added"] == 5, f"image: {j}")
    empty_image = os.path.join(WORK, "empty.bin")
    open(empty_image, "wb").close()
    p = run("import", "image", empty_image, C, "--sw-date", "new", ok=False)
    check(p.returncode == 1 and "Not enoug memory" in p.stderr, f"empty image: {p.returncode} {p.stderr}")

    # ---- drives and folders through device read and device info ----
    E = os.path.join(WORK, "e")
    run("db", "create", E)
    j = out("device", "read", "--kind", "5", "--volume", drive, "--place", E)
    check(j["status"] == "files" and j["serialText"] == "123456789" and j["placed"]["added"] == 8, f"drive: {j}")
    j = out("device", "read", "--kind", "12", "--folder", drive, "--routes", "--place", E)
    check(j["placed"]["added"] == 1, f"route file: {j}")
    check(rows(E, "SELECT COUNT(*) FROM Measurements WHERE IS_TEMPLATE = 1") == [(1,)], "the route file became a template")
    p = run("device", "read", "--kind", "6", "--volume", drive, "--place", E, ok=False)
    check(p.returncode == 1 and "Device not detected" in p.stderr, f"wrong kind: {p.stderr}")

    j = out("device", "info", "--kinds", "5,6", "--volume", drive)
    page = j["pages"][4]
    check(j["found"] == [5] and j["activePage"] == 4, f"info: {j['found']} {j['activePage']}")
    check(page["title"] == "M356(A)" and page["serialNumber"] == "№ 123456789" and page["memorySize"].endswith(" Kb"),
          f"info page: {page}")
    check(not j["pages"][5]["detected"] and j["pages"][5]["notDetectedText"] == "M356(B) not detected", "M356(B) page")
finally:
    if sim is not None:
        sim.stop()
    shutil.rmtree(WORK, ignore_errors=True)

finish("import commands")
