#!/usr/bin/env python3
"""velmorix-cli trend and resource end to end: a database made by `db create` and `node add`, FFT
and bearing measurements written into it with the plain sqlite3 module, the JSON read back.

Usage: trend_commands.py VELMORIX_CLI
"""
import json
import math
import os
import sqlite3
import struct
import sys
import tempfile

from cli_harness import calibration, check, finish, runner

CLI = sys.argv[1]
DAY = 46000  # 2025-12-09


def fft(lines, fmax, amplitude):
    """A converted acceleration FFT: `lines` lines to `fmax` Hz, line k at amplitude(k)."""
    h = bytearray(74)
    struct.pack_into("<H", h, 12, 32768)
    h[14] = 15
    h[2] = 1
    h[15] = 3
    struct.pack_into("<H", h, 20, lines)
    struct.pack_into("<H", h, 64, fmax)
    return bytes(h), calibration() + struct.pack(f"<{lines}d", *[amplitude(k) for k in range(1, lines + 1)])


def bearing(dbm):
    h = bytearray(74)
    struct.pack_into("<h", h, 6, dbm)
    return bytes(h)


def add_measurement(db, point_id, name, kind, day, header, data=None):
    con = sqlite3.connect(os.path.join(db, "Velmorix.db"))
    con.execute("INSERT INTO Measurements (PID, TYPE, ALARM, CREATION_DATE, Name, IS_TEMPLATE, HEADER, DATA) "
                "VALUES (?, ?, 1, ?, ?, 0, ?, ?)", (point_id, kind, day, name, header, data))
    con.commit()
    con.close()


def node_id(db, table, name):
    con = sqlite3.connect(os.path.join(db, "Velmorix.db"))
    try:
        return con.execute(f"SELECT ID FROM {table} WHERE NAME = ?", (name,)).fetchone()[0]
    finally:
        con.close()


with tempfile.TemporaryDirectory(prefix="vmx_trend_cli_") as tmp:
    run = runner(CLI, os.path.join(tmp, "home"))
    db = os.path.join(tmp, "db")
    run("db", "create", db)
    # The tree rows as another program would write them; the plant comes through the command line.
    run("node", "add", db, "/", "Depot")
    con = sqlite3.connect(os.path.join(db, "Velmorix.db"))
    plant = con.execute("SELECT ID FROM Factory WHERE NAME = 'Depot'").fetchone()[0]
    loco = con.execute("INSERT INTO Workshop (PID, NAME) VALUES (?, 'Loco 17')", (plant,)).lastrowid
    bogie = con.execute("INSERT INTO Routes (PID, NAME) VALUES (?, 'Bogie')", (loco,)).lastrowid
    for point in ("Fan", "Axle box"):
        con.execute("INSERT INTO Location (PID, NAME) VALUES (?, ?)", (bogie, point))
    con.commit()
    con.close()
    fan = node_id(db, "Location", "Fan")

    # Three months of a fan, stored out of date order; 800 lines and 400 lines to 800 Hz (the
    # first value at 0 Hz). The 100 Hz line grows by 1 m/s^2 a month from 2.
    months = [(2, 800), (0, 800), (1, 400)]
    for month, lines in months:
        header, data = fft(lines, 800, lambda k, m=month, n=lines: (2.0 + m) if (k - 1) * 800 / n == 100 else 0.1)
        add_measurement(db, fan, f"Month {month}", 4, DAY + 30 * month + 0.5, header, data)
    add_measurement(db, fan, "Speed", 1, DAY + 1, bytes(74), b"")

    j = json.loads(run("trend", db, "--node", "Depot/Loco 17/Bogie/Fan", "--mode", "A", "--cursor", "100",
                       "--lower", "0", "--upper", "10").stdout)
    # Sorted by date (the question answered Yes), one value per spectrum at the cursor.
    check([s["name"] for s in j["spectra"]] == ["Month 0", "Month 1", "Month 2"], "trend: sorted by date")
    check([s["value"] for s in j["spectra"]] == [2.0, 3.0, 4.0], "trend: amplitude at the cursor")
    check(j["cursor"] == 100 and j["mode"] == "A" and j["grid"] == 1, "trend: cursor on the finest grid")
    check(math.isclose(j["line"]["b"], 1 / 30, rel_tol=1e-9), "trend: one a month")
    up = j["upper"]["crossing"]
    check(math.isclose(up["day"], DAY + 0.5 + 240, rel_tol=0, abs_tol=1e-6) and up["date"].startswith("06.08.2026"),
          "trend: the upper limit is reached after eight months")
    check(j["lower"]["crossing"]["day"] < DAY, "trend: the lower limit was crossed before the first month")

    # --no answers the sorting question No: the stored order stays.
    j = json.loads(run("--no", "trend", db, "--node", "Depot/Loco 17/Bogie/Fan", "--cursor", "100").stdout)
    check([s["name"] for s in j["spectra"]] == ["Month 2", "Month 0", "Month 1"], "trend --no: order kept")

    # A band level: the root of the sum of squares over the band's lines of each spectrum.
    j = json.loads(run("trend", db, "--node", "Depot/Loco 17/Bogie/Fan", "--band", "90:110").stdout)
    check(j["band"] == [90, 110], "trend: band limits")
    first = j["spectra"][0]["value"]
    check(math.isclose(first, math.sqrt(2.0 ** 2 + 20 * 0.1 ** 2), rel_tol=1e-9), "trend: band level")

    p = run("trend", db, "--node", "Depot/Loco 17/Bogie/Fan", "--band", "20-30", ok=False)
    check("F1:F2" in p.stderr, "trend: a malformed band is refused")
    p = run("trend", db, "--node", "Depot/Loco 17/Bogie/Axle box", ok=False)
    check("No FFT spectra" in p.stderr, "trend: no spectra to stack")

    # The forecast chart as a picture, where the program draws charts.
    chart = os.path.join(tmp, "forecast.png")
    p = run("trend", db, "--node", "Depot/Loco 17/Bogie/Fan", "--cursor", "100", "--chart", chart, ok=None)
    if "draws no charts" not in p.stderr:
        check(p.returncode == 0 and json.loads(p.stdout)["chart"] == chart, "trend --chart: written")
        with open(chart, "rb") as f:
            check(f.read(8) == b"\x89PNG\r\n\x1a\n", "trend --chart: a PNG")

    # The axle box of locomotive 17 (the workshop): dBm rising 1 dB per thousand km.
    box = node_id(db, "Location", "Axle box")
    for day, dbm, km in ((DAY, 20, 100), (DAY + 10, 30, 110)):
        add_measurement(db, box, f"Bearing {dbm}", 2, day + 0.5, bearing(dbm))
        con = sqlite3.connect(os.path.join(db, "Velmorix.db"))
        con.execute("INSERT INTO ElVozWorkOut (ID, DATE, WorkOut) VALUES (?, ?, ?)", (loco, day, km))
        con.commit()
        con.close()
    j = json.loads(run("resource", db, "Depot/Loco 17/Bogie/Axle box").stdout)
    check(j["limit"] == 140 and math.isclose(j["predicted"], 220, rel_tol=1e-9), "resource: prediction at 140")
    check(j["residualLife"] == "110 thous. km" and j["remaining"] == 110, "resource: residual life")
    check([p["date"] for p in j["points"]] == ["09.12.25", "19.12.25"], "resource: point dates")
    add_measurement(db, box, "Bearing late", 2, DAY + 20.5, bearing(35))
    j = json.loads(run("resource", db, "Depot/Loco 17/Bogie/Axle box").stdout)
    check(j["residualLife"] == "Data about run is absent" and "remaining" not in j, "resource: mileage missing")
    p = run("resource", db, "Depot/Loco 17", ok=False)
    check("not a measuring point" in p.stderr, "resource: a workshop is refused")

finish("trend commands")
