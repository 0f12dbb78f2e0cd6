#!/usr/bin/env python3
"""velmorix-cli record decode / convert / show end to end: blobs written here, a real database
folder made by `db create`, the JSON read back.

Usage: record_commands.py VELMORIX_CLI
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


def header(**words):
    """A 74-byte signal header: sensitivity 1, Hanning window, plus (offset, u8/u16) fields."""
    h = bytearray(74)
    struct.pack_into("<H", h, 12, 32768)
    h[14] = 15
    h[2] = 1
    for name, value in words.items():
        kind, off = name[0], int(name[1:])
        if kind == "b":
            h[off] = value
        else:
            struct.pack_into("<H", h, off, value)
    return bytes(h)


def write(folder, name, data):
    path = os.path.join(folder, name)
    with open(path, "wb") as f:
        f.write(data)
    return path


with tempfile.TemporaryDirectory(prefix="vmx_record_cli_") as tmp:
    run = runner(CLI, os.path.join(tmp, "home"))

    # A converted 100-line FFT, Fmax 100 Hz: 1 Hz lines, every amplitude 0.003136 m/s^2 (20 dB);
    # the instrument's overall RMS 0.5 replaces the computed one.
    fft_header = bytearray(header(b15=3, w20=100, w64=100))
    struct.pack_into("<f", fft_header, 70, 0.5)
    fft_header = bytes(fft_header)
    fft_data = calibration() + struct.pack("<100d", *([0.003136] * 100))
    hdr = write(tmp, "fft.hdr", fft_header)
    dat = write(tmp, "fft.dat", fft_data)
    j = json.loads(run("record", "decode", "--kind", "4", "--header", hdr, "--data", dat,
                       "--date", "2006-03-14 10:15:00", "--name", "Pump").stdout)
    check(j["PointCount"] == 100 and j["Derived"] == 1, "decode: point count and derived flag")
    check(j["X"][5] == 5.0, "decode: 1 Hz lines")
    check(math.isclose(j["V"][5], 0.003136 * 1000 / (2 * math.pi * 5), rel_tol=1e-12), "decode: velocity")
    check(j["RmsA"] == 0.5 and math.isclose(j["Amplitude"], 0.5 * math.sqrt(2)), "decode: instrument RMS")
    rms_v = math.sqrt(sum((0.003136 * 1000 / (2 * math.pi * k)) ** 2 for k in range(1, 100)))
    check(math.isclose(j["RmsV"], rms_v, rel_tol=1e-12), "decode: RMS of V over the lines")
    check(j["MeasurementName"] == "2006/03/14 10:15:00 - FFT Lin (100)", "decode: measurement name")
    check(len(j["ValueTable"]["rows"]) == 100, "decode: one value row per line")
    check([c["name"] for c in j["SummaryTable"]["columns"]] == ["rms A", "rms V", "rms S", "Amplituda", "Diff"],
          "decode: summary columns")
    params = dict(j["Parameters"])
    check(params.get("Lines FFT") == "100" and params.get("Name") == "Pump", "decode: parameter list")
    check(params.get("Measure date") == "14.03.2006 10:15:00", "decode: measure date")
    j = json.loads(run("record", "decode", "--kind", "4", "--header", hdr, "--data", dat, "--db").stdout)
    check(math.isclose(j["ValueTable"]["rows"][3]["A"], 20.0, rel_tol=1e-9), "decode --db: 20 dB")

    # Bad input: a missing file and a malformed date fail with a message; an error kind is named.
    p = run("record", "decode", "--kind", "4", "--header", hdr, "--data", os.path.join(tmp, "none"), ok=False)
    check(p.returncode == 1 and "cannot be read" in p.stderr, "decode: missing file")
    p = run("record", "decode", "--kind", "4", "--header", hdr, "--data", dat, "--date", "14.03.2006", ok=False)
    check(p.returncode == 1 and "yyyy-mm-dd" in p.stderr, "decode: malformed date")
    j = json.loads(run("record", "decode", "--kind", "5", "--header", hdr, "--data", dat).stdout)
    check(j["KindName"] == "Error record" and j["X"] == [], "decode: error kind is not decoded")

    # Import conversion of a raw 400-line displacement FFT whose first used line is 5: a newer
    # instrument converts line 5 too and rewrites the overall level.
    raw_header = header(b1=8, w16=5, w64=1000)
    raw = calibration() + struct.pack("<400H", *([100] * 400))
    rh = write(tmp, "raw.hdr", raw_header)
    rd = write(tmp, "raw.dat", raw)
    newer = json.loads(run("record", "convert", "--kind", "4", "--header", rh, "--raw", rd,
                           "--serial", "080101000").stdout)
    older = json.loads(run("record", "convert", "--kind", "4", "--header", rh, "--raw", rd,
                           "--serial", "071231999").stdout)
    check(newer["Size"] == 3200 and len(newer["Values"]) == 400, "convert: 400 doubles")
    check(newer["Values"][4] == 100.0 and older["Values"][4] == 0.0, "convert: version shifts the first line")
    check(older["Values"][5] == 100.0, "convert: displacement value")
    c = struct.unpack("<f", struct.pack("<f", 0.0095849))[0]
    level = round(2.82842712 * math.sqrt(396 * 100.0 ** 2) * c)
    check(newer["OverallLevel"] == level and older["OverallLevel"] == 0, "convert: overall level rewrite")

    # A stored measurement with a spectrum mask and a linear mask on its point.
    folder = os.path.join(tmp, "db")
    run("db", "create", folder)
    db = sqlite3.connect(os.path.join(folder, "Velmorix.db"))
    mid = db.execute("INSERT INTO Measurements (PID, TYPE, CREATION_DATE, Name, IS_TEMPLATE, HEADER, DATA) "
                     "VALUES (7, 4, 38790.5, 'Stored', 0, ?, ?)", (fft_header, fft_data)).lastrowid
    for name, mtype, lines in (("Mask A", 1, 100), ("Bearing", 2, 10)):
        mask = db.execute("INSERT INTO Masks (Name, MinFrq, MaxFrq, LinesCount, Type, DataType, DataSubType) "
                          "VALUES (?, 2, 100, ?, ?, 4, 0)", (name, lines, mtype)).lastrowid
        db.execute("INSERT INTO MaskLinks (PID, MID) VALUES (7, ?)", (mask,))
    db.commit()
    db.close()
    j = json.loads(run("record", "show", folder, str(mid)).stdout)
    check(j["Id"] == mid and j["Name"] == "Stored" and j["RmsA"] > 0, "show: the stored row decoded")
    params = j["Parameters"]
    check(["Envelope mask [A]", "Mask A"] in params and ["Linear mask", "Bearing"] in params, "show: mask rows")
    check(not any(p[0] == "Envelope mask [V]" for p in params), "show: no mask for V")
    p = run("record", "show", folder, "999", ok=False)
    check(p.returncode == 1 and "999" in p.stderr, "show: unknown ID")
    p = run("record", "show", os.path.join(tmp, "nowhere"), "1", ok=False)
    check(p.returncode == 1, "show: missing folder")

    # export-prn: the line built here from the header bytes, against the file the program writes.
    prn_header = bytearray(header(b0=0xAE, b15=3, w4=1234, w6=56, w8=7, w10=2560, w16=1, w20=101, w64=100))
    struct.pack_into("<f", prn_header, 70, 0.5)
    db = sqlite3.connect(os.path.join(folder, "Velmorix.db"))
    pid = db.execute("INSERT INTO Measurements (PID, TYPE, CREATION_DATE, Name, IS_TEMPLATE, HEADER, DATA) "
                     "VALUES (7, 4, 38790.5, 'Prn', 0, ?, ?)", (bytes(prn_header), fft_data)).lastrowid
    sid = db.execute("INSERT INTO Measurements (PID, TYPE, CREATION_DATE, Name, IS_TEMPLATE, HEADER, DATA) "
                     "VALUES (7, 1, 38790.5, 'Speed', 0, ?, NULL)", (bytes(10),)).lastrowid
    db.commit()
    db.close()
    shown = json.loads(run("record", "show", folder, str(pid)).stdout)

    def prn_line(values):
        n = shown["PointCount"]
        fields = [str(n), "1234", "56", "7", "%10.5f" % 1, "%10.5f" % 1, "1", "50",  # 101 halved
                  "1", "3", "0", "1", "1", "0", "%10.3f" % 2.56]
        fields += ["%10.4f" % x for x in shown["X"][:n]] + ["%10.4f" % v for v in values[:n]]
        return (" ".join(fields) + "\r\n").encode()

    out = os.path.join(tmp, "curve.prn")
    for mode, array in ((None, "A"), ("V", "V"), ("S", "S")):
        args = ["record", "export-prn", folder, str(pid), "--out", out] + (["--mode", mode] if mode else [])
        p = run(*args)
        with open(out, "rb") as f:
            check(f.read() == prn_line(shown[array]), f"export-prn: the line in mode {array}")
        check(p.stdout == "" and p.stderr == "", f"export-prn {array}: nothing printed")
    before = open(out, "rb").read()
    for args, reason in ((["999"], "999"), ([str(sid)], "is not a spectrum")):
        p = run("record", "export-prn", folder, *args, "--out", out, ok=False)
        check(p.returncode == 1 and reason in p.stderr, f"export-prn {args}: {p.stderr.strip()}")
    p = run("record", "export-prn", folder, str(pid), "--out", out, "--mode", "X", ok=False)
    check(p.returncode != 0 and "--mode" in p.stderr, "export-prn: unknown mode")
    p = run("record", "export-prn", folder, str(pid), "--out", os.path.join(tmp, "none", "c.prn"), ok=False)
    check(p.returncode == 1 and "c.prn" in p.stderr and "cannot be written" in p.stderr, "export-prn: unwritable")
    check(open(out, "rb").read() == before, "export-prn: a refused export leaves the file")
    check(sorted(os.listdir(tmp)).count("curve.prn") == 1 and not any(n.endswith(".tmp") for n in os.listdir(tmp)),
          "export-prn: no temporary file left")

finish("record commands")
