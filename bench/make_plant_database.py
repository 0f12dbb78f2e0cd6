#!/usr/bin/env python3
"""Fills a new database of the current version with a plant for timings.

Usage: make_plant_database.py Velmorix.db MEASUREMENTS [SIZE_MB]

MEASUREMENTS > 0: one plant, 10 workshops, 10 routes each, 10 points each, the measurements spread
over the points, each with a small header and 800 bytes of data. SIZE_MB > 0: measurements with
64 KB of spectrum-like data until the file holds about that many megabytes. Deterministic.
"""
import random
import sqlite3
import struct
import sys

db, measurements = sys.argv[1], int(sys.argv[2])
size_mb = int(sys.argv[3]) if len(sys.argv) > 3 else 0
rnd = random.Random(7)
con = sqlite3.connect(db)
con.execute("PRAGMA synchronous = OFF")
con.execute("INSERT INTO Factory (ID, NAME) VALUES (1, 'Plant')")
points = []
for w in range(10):
    wid = w + 1
    con.execute("INSERT INTO Workshop (ID, PID, NAME) VALUES (?, 1, ?)", (wid, f"Workshop {w}"))
    for r in range(10):
        rid = wid * 100 + r
        con.execute("INSERT INTO Routes (ID, PID, NAME) VALUES (?, ?, ?)", (rid, wid, f"Route {r}"))
        for p in range(10):
            pid = rid * 100 + p
            con.execute("INSERT INTO Location (ID, PID, NAME) VALUES (?, ?, ?)", (pid, rid, f"Point {p}"))
            points.append(pid)


def spectrum(n):
    base = [abs(rnd.gauss(0, 1)) for _ in range(64)]
    return b"".join(struct.pack("<f", base[i % 64] * (1 + 0.01 * (i % 7))) for i in range(n // 4))


small = spectrum(800)
for i in range(measurements):
    con.execute("INSERT INTO Measurements (PID, TYPE, CREATION_DATE, Name, HEADER, DATA) VALUES (?, 1, ?, ?, ?, ?)",
                (points[i % len(points)], 45000 + i / 1000.0, f"M{i}", bytes(64), small))
if size_mb:
    big = spectrum(65536)
    total, i = 0, 0
    while total < size_mb * 1024 * 1024:
        con.execute("INSERT INTO Measurements (PID, TYPE, CREATION_DATE, Name, HEADER, DATA) VALUES (?, 1, ?, ?, ?, ?)",
                    (points[i % len(points)], 45000 + i / 1000.0, f"B{i}", bytes(64), big[i % 64:] + big[:i % 64]))
        total += len(big)
        i += 1
con.commit()
con.close()
