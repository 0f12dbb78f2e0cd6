#!/usr/bin/env python3
"""Writes the seed SQL of the empty databases from definitions.py, and reads it back.

  seedgen.py generate [--out DIR]   write seed_en.sql and seed_ru.sql (default: data/seed)
  seedgen.py check [--out DIR]      the files are up to date, load into SQLite and decode cleanly
  seedgen.py decode FILE.sql        list every row with its DData lines and the line frequencies
                                    of a sample bearing

DData of a defect type is a sequence of 514-byte entries:
  0    256  line name: length byte, then up to 255 single-byte characters (rest zero)
  256  256  frequency formula: length byte, then up to 255 characters (rest zero)
  512  2    harmonic count, unsigned 16-bit little-endian (0: every harmonic)
"""
import argparse
import ast
import math
import operator
import os
import re
import sqlite3
import struct
import sys

sys.dont_write_bytecode = True  # keep the source folder clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import definitions as defs  # noqa: E402

ENTRY_SIZE = 514
STRING_FIELD = 256
NAME_MAX = 50  # InfoLevelTypes.Name is String(50)
LANGUAGES = ("en", "ru")
REPO_ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
DEFAULT_OUT = os.path.join(REPO_ROOT, "data", "seed")

PLACEHOLDERS = ("FVR", "FOUT", "FIN", "FBALL", "FSEP", "Z")
COLUMNS = ["ID", "LTYPE", "Name", "DBM1", "DBM2", "DBM3", "DBC1", "DBC2", "DBC3",
           "DBMRECOMMEND1", "DBMRECOMMEND2", "DBMRECOMMEND3", "DBMRECOMMEND4",
           "DBCRECOMMEND1", "DBCRECOMMEND2", "DBCRECOMMEND3", "DBCRECOMMEND4", "DData"]

# The columns the checks need; the program's own schema creates the real table.
CHECK_SCHEMA = """CREATE TABLE InfoLevelTypes (
  ID INTEGER, LTYPE INTEGER, Name TEXT,
  DBM1 REAL, DBM2 REAL, DBM3 REAL, DBC1 REAL, DBC2 REAL, DBC3 REAL,
  DBMRECOMMEND1 TEXT, DBMRECOMMEND2 TEXT, DBMRECOMMEND3 TEXT, DBMRECOMMEND4 TEXT,
  DBCRECOMMEND1 TEXT, DBCRECOMMEND2 TEXT, DBCRECOMMEND3 TEXT, DBCRECOMMEND4 TEXT,
  DData BLOB)"""


class SeedError(Exception):
    pass


# --- DData ---------------------------------------------------------------------------------------------

def _short_string(text, what):
    try:
        raw = text.encode("ascii")
    except UnicodeEncodeError:
        # The program stores these as single-byte strings; ASCII reads the same in every code page.
        raise SeedError(f"{what} {text!r} is not ASCII")
    if not raw:
        raise SeedError(f"{what} is empty")
    if len(raw) > STRING_FIELD - 1:
        raise SeedError(f"{what} {text!r} is longer than {STRING_FIELD - 1} characters")
    return bytes([len(raw)]) + raw + bytes(STRING_FIELD - 1 - len(raw))


def encode_ddata(lines):
    out = bytearray()
    for name, formula, harmonics in lines:
        if not 0 <= harmonics <= 0xFFFF:
            raise SeedError(f"harmonic count {harmonics} of {name!r} is out of range")
        check_formula(formula)
        out += _short_string(name, "line name")
        out += _short_string(formula, "formula")
        out += struct.pack("<H", harmonics)
    assert len(out) == ENTRY_SIZE * len(lines)
    return bytes(out)


def _read_short_string(field, what, index):
    length = field[0]
    if length == 0:
        raise SeedError(f"entry {index}: empty {what}")
    if any(field[1 + length:]):
        raise SeedError(f"entry {index}: {what} has bytes after its length")
    try:
        return field[1:1 + length].decode("ascii")
    except UnicodeDecodeError:
        raise SeedError(f"entry {index}: {what} is not ASCII")


def decode_ddata(blob):
    if len(blob) == 0 or len(blob) % ENTRY_SIZE:
        raise SeedError(f"DData of {len(blob)} bytes is not a whole number of {ENTRY_SIZE}-byte entries")
    lines = []
    for i in range(len(blob) // ENTRY_SIZE):
        entry = blob[i * ENTRY_SIZE:(i + 1) * ENTRY_SIZE]
        name = _read_short_string(entry[0:256], "line name", i + 1)
        formula = _read_short_string(entry[256:512], "formula", i + 1)
        (harmonics,) = struct.unpack_from("<H", entry, 512)
        lines.append((name, formula, harmonics))
    return lines


# --- Formulas ------------------------------------------------------------------------------------------

_TOKEN = re.compile(r"\s*(?:(\[[A-Za-z]+\])|(\d+)|([-+*/^()]))")


def check_formula(formula):
    """Only known placeholders, whole numbers, + - * / ^ and parentheses (see definitions.py)."""
    pos = 0
    text = formula.rstrip()
    while pos < len(text):
        m = _TOKEN.match(text, pos)
        if not m:
            raise SeedError(f"formula {formula!r}: unexpected text at {text[pos:]!r}")
        if m.group(1) and m.group(1)[1:-1].upper() not in PLACEHOLDERS:
            raise SeedError(f"formula {formula!r}: unknown placeholder {m.group(1)}")
        pos = m.end()


_OPS = {ast.Add: operator.add, ast.Sub: operator.sub, ast.Mult: operator.mul,
        ast.Div: operator.truediv, ast.Pow: operator.pow}


def _eval(node):
    if isinstance(node, ast.Constant) and isinstance(node.value, (int, float)):
        return float(node.value)
    if isinstance(node, ast.BinOp) and type(node.op) in _OPS:
        return _OPS[type(node.op)](_eval(node.left), _eval(node.right))
    if isinstance(node, ast.UnaryOp) and isinstance(node.op, (ast.USub, ast.UAdd)):
        value = _eval(node.operand)
        return -value if isinstance(node.op, ast.USub) else value
    raise SeedError("unsupported expression")


def evaluate(formula, values):
    """Frequency of a formula; values maps placeholder (upper case) to its number."""
    check_formula(formula)
    text = re.sub(r"\[([A-Za-z]+)\]", lambda m: repr(values[m.group(1).upper()]), formula)
    return _eval(ast.parse(text.replace("^", "**"), mode="eval").body)


def bearing_frequencies(z, d, pitch, angle, rpm):
    """Placeholder values in Hz for a bearing (angle in radians, as the mask editor takes it)."""
    q = d / pitch
    c = math.cos(angle)
    fr = rpm / 60.0
    return {
        "FOUT": fr * z / 2 * (1 - q * c),
        "FIN": fr * z / 2 * (1 + q * c),
        "FBALL": fr * pitch / (2 * d) * (1 - q * q * c * c),
        "FSEP": fr * 0.5 * (1 - q * c),
        "FVR": fr,
        "Z": float(z),
    }


# A 9-ball bearing (d 7.94, pitch 39, angle 0) at 1500 rpm, to review the formulas by their numbers.
SAMPLE_BEARING = dict(z=9, d=7.94, pitch=39.0, angle=0.0, rpm=1500.0)


# --- Rows ----------------------------------------------------------------------------------------------

def _with_note(texts, note, lang):
    out = list(texts[lang])
    if note:
        for zone in (1, 2):  # zones 2 and 3
            out[zone] = out[zone] + " " + note[lang]
    return out


def build_rows(lang):
    rows = []
    for t in defs.BEARING_TYPES:
        dbc_texts = defs.DBC_TEXTS_OIL if t.get("oil") else defs.DBC_TEXTS_GREASE
        rows.append(dict(
            ID=t["ltype"] + 1, LTYPE=t["ltype"], Name=t[lang],
            DBM=t["dbm"], DBC=t["dbc"],
            DBMRECOMMEND=_with_note(defs.DBM_TEXTS, t.get("dbm_note"), lang),
            DBCRECOMMEND=_with_note(dbc_texts, t.get("dbc_note"), lang),
            DData=None))
    first_defect_id = len(defs.BEARING_TYPES) + 1
    for t in defs.DEFECT_TYPES:
        rows.append(dict(
            ID=first_defect_id - 1 - t["ltype"], LTYPE=t["ltype"], Name=t[lang],
            DBM=t["thresholds"], DBC=(None, None, None),
            DBMRECOMMEND=[defs.DEFECT_ZONE1[lang]] + list(t["texts"][lang]),
            DBCRECOMMEND=[None] * 4,
            DData=encode_ddata(t["lines"]), lines=t["lines"]))
    validate_rows(rows)
    return rows


def validate_rows(rows):
    ids = [r["ID"] for r in rows]
    ltypes = [r["LTYPE"] for r in rows]
    if len(set(ids)) != len(ids) or len(set(ltypes)) != len(ltypes):
        raise SeedError("duplicate ID or LTYPE")
    if sorted(ltypes) != list(range(-11, 12)):
        raise SeedError("the catalogue must hold LTYPE -11..11")
    if next(r for r in rows if r["ID"] == 1)["LTYPE"] != 0:
        raise SeedError("ID 1 must be the general bearing type")
    for r in rows:
        if len(r["Name"]) > NAME_MAX:
            raise SeedError(f"name {r['Name']!r} is longer than {NAME_MAX} characters")
        for group in ("DBM", "DBC"):
            t = r[group]
            if t[0] is not None and not 0 < t[0] < t[1] < t[2]:
                raise SeedError(f"{r['Name']!r}: {group} thresholds must rise: {t}")
        if r["LTYPE"] < 0 and not r["DBM"][2] < 100:
            raise SeedError(f"{r['Name']!r}: defect thresholds are percent below 100")
        for text in r["DBMRECOMMEND"] + r["DBCRECOMMEND"]:
            # Simple statement runners split scripts at semicolons; keep them out of the values.
            if text is not None and (";" in text or not text.strip()):
                raise SeedError(f"{r['Name']!r}: recommendation {text!r} is empty or holds ';'")


# --- SQL -----------------------------------------------------------------------------------------------

def _sql_value(v):
    if v is None:
        return "NULL"
    if isinstance(v, bytes):
        return "X'" + v.hex().upper() + "'"
    if isinstance(v, float):
        return repr(v)
    if isinstance(v, int):
        return str(v)
    return "'" + v.replace("'", "''") + "'"


def render_sql(lang):
    title = {"en": "English", "ru": "Russian"}[lang]
    out = [
        f"-- Catalogue rows of a new, empty database ({title}).",
        "-- Generated by tools/seedgen/seedgen.py from tools/seedgen/definitions.py: edit those and",
        "-- run 'python3 tools/seedgen/seedgen.py generate'.",
        "",
    ]
    for r in build_rows(lang):
        kind = "bearing condition type" if r["LTYPE"] >= 0 else "defect type"
        out.append(f"-- {kind} {r['LTYPE']}")
        for name, formula, harmonics in r.get("lines", []):
            count = "all harmonics" if harmonics == 0 else f"harmonics {harmonics}"
            out.append(f"--   {name}: {formula} ({count})")
        thresholds = [None if x is None else float(x) for x in (*r["DBM"], *r["DBC"])]
        values = [r["ID"], r["LTYPE"], r["Name"], *thresholds,
                  *r["DBMRECOMMEND"], *r["DBCRECOMMEND"], r["DData"]]
        out.append(f"INSERT INTO InfoLevelTypes ({', '.join(COLUMNS)}) VALUES (")
        rendered = [_sql_value(v) for v in values]
        out.append("  " + ", ".join(rendered[:9]) + ",")
        for i, v in enumerate(rendered[9:], start=9):
            out.append("  " + v + ("," if i < len(rendered) - 1 else ""))
        out.append(");")
        out.append("")
    return "\n".join(out)


def seed_path(out_dir, lang):
    return os.path.join(out_dir, f"seed_{lang}.sql")


def load_into_memory(sql_text):
    db = sqlite3.connect(":memory:")
    db.execute(CHECK_SCHEMA)
    db.executescript(sql_text)
    return db


# --- Commands ------------------------------------------------------------------------------------------

def cmd_generate(args):
    os.makedirs(args.out, exist_ok=True)
    for lang in LANGUAGES:
        path = seed_path(args.out, lang)
        with open(path, "w", encoding="utf-8", newline="\n") as f:
            f.write(render_sql(lang))
        print(f"wrote {path}")
    return 0


def cmd_check(args):
    failures = 0
    sample = bearing_frequencies(**SAMPLE_BEARING)
    for lang in LANGUAGES:
        path = seed_path(args.out, lang)
        with open(path, encoding="utf-8") as f:
            text = f.read()
        if text != render_sql(lang):
            print(f"{path}: out of date, run 'seedgen.py generate'")
            failures += 1
        db = load_into_memory(text)
        rows = db.execute("SELECT ID, LTYPE, Name, DData FROM InfoLevelTypes ORDER BY ID").fetchall()
        if len(rows) != 23:
            print(f"{path}: {len(rows)} rows instead of 23")
            failures += 1
        expected = {t["ltype"]: t["lines"] for t in defs.DEFECT_TYPES}
        for row_id, ltype, name, blob in rows:
            if ltype >= 0:
                if blob is not None:
                    print(f"{path}: bearing type {ltype} carries DData")
                    failures += 1
                continue
            lines = decode_ddata(blob)
            if [tuple(x) for x in expected[ltype]] != lines:
                print(f"{path}: DData of defect type {ltype} does not read back as defined")
                failures += 1
            for line_name, formula, _ in lines:
                if not evaluate(formula, sample) > 0:
                    print(f"{path}: {name} / {line_name}: formula is not a positive frequency")
                    failures += 1
        print(f"{path}: {len(rows)} rows" + ("" if failures else ", ok"))
    return 1 if failures else 0


def cmd_decode(args):
    with open(args.file, encoding="utf-8") as f:
        db = load_into_memory(f.read())
    sample = bearing_frequencies(**SAMPLE_BEARING)
    print("sample bearing: " + ", ".join(f"{k}={v:g}" for k, v in SAMPLE_BEARING.items()) + " -> "
          + ", ".join(f"[{k}]={v:.4f}" for k, v in sample.items()))
    query = f"SELECT {', '.join(COLUMNS)} FROM InfoLevelTypes ORDER BY ID"
    for row in db.execute(query):
        r = dict(zip(COLUMNS, row))
        print(f"\nID {r['ID']}  LTYPE {r['LTYPE']}  {r['Name']}")
        print(f"  DBM {r['DBM1']} / {r['DBM2']} / {r['DBM3']}   DBC {r['DBC1']} / {r['DBC2']} / {r['DBC3']}")
        for i in range(1, 5):
            print(f"  DBM zone {i}: {r[f'DBMRECOMMEND{i}']}")
        for i in range(1, 5):
            if r[f"DBCRECOMMEND{i}"] is not None:
                print(f"  DBC zone {i}: {r[f'DBCRECOMMEND{i}']}")
        if r["DData"] is not None:
            print(f"  DData {len(r['DData'])} bytes")
            for name, formula, harmonics in decode_ddata(r["DData"]):
                print(f"    {name:<14} {formula:<22} harmonics {harmonics:<3} "
                      f"-> {evaluate(formula, sample):.3f} Hz")
    return 0


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="command", required=True)
    for name in ("generate", "check"):
        p = sub.add_parser(name)
        p.add_argument("--out", default=DEFAULT_OUT)
    p = sub.add_parser("decode")
    p.add_argument("file")
    args = parser.parse_args(argv)
    try:
        return {"generate": cmd_generate, "check": cmd_check, "decode": cmd_decode}[args.command](args)
    except SeedError as e:
        print(f"seedgen: {e}", file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main())
