#!/usr/bin/env python3
"""Writes a database-like folder of about SIZE_MB megabytes for archive timings.

Usage: make_database_folder.py FOLDER [SIZE_MB]

The mix resembles a plant database: table rows as text-like records with varying values (compress
well), measurement blobs whose low bytes are noise (compress moderately), pictures (do not
compress), index pages of rising keys and some free pages. Deterministic for a given size.
"""
import math
import os
import random
import struct
import sys


def table_rows(f, size, rnd):
    kinds = [b"Acceleration", b"Velocity", b"Displacement", b"Envelope", b"Temperature"]
    units = [b"m/s2", b"mm/s", b"um", b"g", b"C"]
    written = 0
    row = 0
    while written < size:
        chunk = []
        for _ in range(2000):
            k = rnd.randrange(5)
            chunk.append(b"%09d|%05d|Pump station %d|Bearing %d%03d|%s|%d.%03d|%s|2024-%02d-%02d %02d:%02d:%02d|%d\n" % (
                row, row % 9973, row % 37, 6200 + row % 12, rnd.randrange(1000), kinds[k],
                rnd.randrange(50), rnd.randrange(1000), units[k], 1 + rnd.randrange(12), 1 + rnd.randrange(28),
                rnd.randrange(24), rnd.randrange(60), rnd.randrange(60), rnd.randrange(4)))
            row += 1
        data = b"".join(chunk)
        f.write(data)
        written += len(data)


def spectra(f, size, rnd):
    lines = 400
    pool = []
    for p in range(64):
        peaks = [(rnd.uniform(5, 395), rnd.uniform(0.5, 20), rnd.uniform(1, 8)) for _ in range(6)]
        values = [0.05 + sum(a * math.exp(-((i - c) / w) ** 2) for c, a, w in peaks) for i in range(lines)]
        pool.append(bytearray(struct.pack("<%df" % lines, *values)))
    written = 0
    record = 0
    while written < size:
        blob = bytearray(pool[rnd.randrange(len(pool))])
        # The two lowest mantissa bytes are measurement noise.
        blob[0::4] = rnd.randbytes(lines)
        blob[1::4] = rnd.randbytes(lines)
        header = struct.pack("<IIdHHf", record, record % 4096, 45000.0 + record / 1440.0, 400, 3, rnd.uniform(0, 30))
        f.write(header + bytes(blob))
        written += len(header) + len(blob)
        record += 1


def pictures(f, size, rnd):
    for _ in range(0, size, 1 << 20):
        f.write(rnd.randbytes(1 << 20))


def index_pages(f, size, rnd):
    key = 0
    written = 0
    while written < size:
        page = bytearray(4096)
        if rnd.random() < 0.8:  # a used page; the rest stay free (zero)
            keys = []
            for _ in range(500):
                key += 1 + rnd.randrange(8)
                keys.append(key)
            page[:2000] = struct.pack("<500I", *keys)
        f.write(page)
        written += len(page)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    folder = sys.argv[1]
    total = int(float(sys.argv[2]) * 1024 * 1024) if len(sys.argv) > 2 else 200 * 1024 * 1024
    os.makedirs(folder, exist_ok=True)
    rnd = random.Random(20240611)
    plan = [
        ("Measurements.db", spectra, 0.45),
        ("Points.db", table_rows, 0.20),
        ("Routes.db", table_rows, 0.05),
        ("Pictures.db", pictures, 0.10),
        ("Measurements.idx", index_pages, 0.15),
        ("Points.idx", index_pages, 0.05),
    ]
    for name, make, share in plan:
        with open(os.path.join(folder, name), "wb") as f:
            make(f, int(total * share), rnd)
    with open(os.path.join(folder, "Config.db"), "wb") as f:
        f.write(b"device_id=0\ndb_ver=3.6\ndb_crc=0\ndb_type=1\ndb_state=1\n")


if __name__ == "__main__":
    main()
