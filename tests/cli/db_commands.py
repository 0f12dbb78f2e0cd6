#!/usr/bin/env python3
"""Runs velmorix-cli's database commands end to end and looks at the files they leave with the
plain sqlite3 command-line tool: the tables, fields and indexes of a new database, its Config row,
an older database upgraded with its rows intact, and damaged databases repaired on request.

Usage: db_commands.py path/to/velmorix-cli
"""
import json
import os
import resource
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
from datetime import datetime, timedelta


from cli_harness import check, finish, flip_rowid_bit, runner

CLI = sys.argv[1]
WORK = tempfile.mkdtemp(prefix="vmx_db_cli_")
HOME = os.path.join(WORK, "home")

# The tables of a database of the current version: (field, SQL type, required) in stored order;
# an auto-increment field is the table's INTEGER PRIMARY KEY.
I, R, T, B = "INTEGER", "REAL", "TEXT", "BLOB"
LEVEL = [("ID", I, False), ("PID", I, True), ("NAME", T, True), ("CREATION_DATE", R, False),
         ("MODIFICATION_DATE", R, False), ("REMARK", T, False), ("ISFOLDER", I, False)]
TABLES = {
    "Alarms": [("PID", I, True), ("PTYPE", I, True), ("ID", I, False), ("X", I, False), ("Y", I, False),
               ("REMARK", T, False)],
    "Attributes": [("ID", I, True), ("RECTYPE", I, True), ("VERID", I, False), ("DATA", B, False)],
    "Config": [("device_id", T, False), ("db_ver", T, False), ("db_crc", I, False), ("db_type", I, False),
               ("db_state", I, False)],
    "DeletedNodes": [("ID", I, True), ("TYPE", I, True)],
    "ElVozWorkOut": [("ID", I, False), ("DATE", R, False), ("WorkOut", R, False)],
    "Factory": [("ID", I, False), ("NAME", T, True), ("CREATION_DATE", R, False), ("MODIFICATION_DATE", R, False),
                ("REMARK", T, False), ("UPPERPATH", T, False), ("ISFOLDER", I, False)],
    "InfoLevel": [("ID", I, False), ("PID", I, False), ("TYPE", I, False), ("Name", T, False)] +
                 [(f, R, False) for f in ("DBM1", "DBM2", "DBM3", "DBC1", "DBC2", "DBC3")] +
                 [("POINTS_TO_ROUND", I, False), ("DATE", R, False)],
    "InfoLevelTypes": [("ID", I, False), ("LTYPE", I, False), ("Name", T, False)] +
                      [(f, R, False) for f in ("DBM1", "DBM2", "DBM3", "DBC1", "DBC2", "DBC3")] +
                      [("DBMRECOMMEND%d" % n, T, False) for n in range(1, 5)] +
                      [("DBCRECOMMEND%d" % n, T, False) for n in range(1, 5)] + [("DData", B, False)],
    "Location": [("ID", I, False), ("PID", I, True), ("ALARM", I, False), ("NAME", T, True),
                 ("CREATION_DATE", R, False), ("MODIFICATION_DATE", R, False), ("REMARK", T, False),
                 ("TACHO", R, False), ("ISFOLDER", I, False)],
    "MaskLinks": [("PID", I, True), ("MID", I, True)],
    "Masks": [("Date", R, False), ("Name", T, True), ("MinFrq", I, False), ("MaxFrq", I, False),
              ("LinesCount", I, True), ("ID", I, False), ("Type", I, True), ("DataType", I, False),
              ("DataSubType", I, False), ("Data", B, False)],
    "Measurements": [("ID", I, False), ("PID", I, True), ("TYPE", I, True), ("ALARM", I, False),
                     ("CREATION_DATE", R, False), ("MODIFICATION_DATE", R, False), ("COMPESSED", I, False),
                     ("REMARK", T, False), ("DATA_REMARK", T, False), ("DATA", B, False), ("Name", T, False),
                     ("IS_TEMPLATE", I, False), ("HEADER", B, False)],
    "PictureLinks": [(f, I, True) for f in ("SX", "SY", "EX", "EY")] +
                    [("ZOOMED", I, False), ("REMARK", T, False), ("PID", I, True), ("PTYPE", I, True),
                     ("ID", I, True)],
    "Pictures": [("ID", I, False), ("NAME", T, True), ("REMARK", T, False), ("DATA", B, True)],
    "ReportsData": [("REP_ID", T, True), ("NODE_TYPE", I, True), ("NODE_ID", I, True), ("NODE_DATA", B, False)],
    "Routes": LEVEL,
    "WMBSetup": [("NAME", T, True), ("ID", I, False)] +
                [(f + s, R, False) for s in ("11", "12", "21", "22", "31", "32") for f in ("N", "BEAR")],
    "Workshop": LEVEL,
}
AUTOINC = {"Alarms": "ID", "Factory": "ID", "Location": "ID", "Masks": "ID", "Measurements": "ID",
           "Pictures": "ID", "Routes": "ID", "WMBSetup": "ID", "Workshop": "ID"}
# Index fields per table; (fields, unique). Names of indexes are database-wide, so only the
# working indexes are required to carry the names the program knows them by.
INDEXES = {
    "Alarms": {(("PID", "PTYPE", "ID"), False)},
    "Attributes": {(("ID", "RECTYPE"), True)},
    "Config": {(("device_id",), True)},
    "DeletedNodes": {(("ID", "TYPE"), True)},
    "InfoLevel": {(("TYPE", "ID"), False)},
    "Location": {(("PID", "ID"), False)},
    "MaskLinks": {(("PID", "MID"), False)},
    "Masks": {(("ID", "Type"), False)},
    "Measurements": {(("PID", "ID", "CREATION_DATE"), False), (("PID", "TYPE", "CREATION_DATE"), False),
                     (("ID", "PID", "Name", "ALARM", "IS_TEMPLATE"), False)},
    "PictureLinks": {(("PID", "PTYPE", "ID"), False)},
    "ReportsData": {(("REP_ID", "NODE_TYPE", "NODE_ID"), False)},
    "Routes": {(("PID", "ID"), False)},
    "Workshop": {(("PID", "ID"), False)},
}
WORKING_INDEX = {"Workshop": "PID_ID", "Routes": "PID_ID", "Location": "PID_ID", "Measurements": "PID_ID_DATE"}

run = runner(CLI, HOME)


def run_json(*args):
    p = run(*args)
    try:
        return json.loads(p.stdout)
    except ValueError:
        check(False, "%s: no JSON on stdout: %r" % (" ".join(args), p.stdout))
        return {}


def sql(db_folder, query):
    p = subprocess.run(["sqlite3", "-batch", "-noheader", "-separator", "|",
                        os.path.join(db_folder, "Velmorix.db"), query], capture_output=True, text=True)
    check(p.returncode == 0, "sqlite3 %s: %s" % (query, p.stderr))
    return p.stdout.strip()


def lines(db_folder, query):
    out = sql(db_folder, query)
    return out.split("\n") if out else []


def check_schema(folder):
    names = lines(folder, "SELECT name FROM sqlite_master WHERE type = 'table' "
                          "AND name NOT LIKE 'sqlite%' ORDER BY name")
    check(names == sorted(TABLES), "tables: %s" % names)
    for table, fields in TABLES.items():
        info = [row.split("|") for row in lines(folder, "PRAGMA table_info(%s)" % table)]
        got = [(r[1], r[2], r[3] == "1") for r in info]
        check(got == fields, "%s fields: %s" % (table, got))
        pk = [r[1] for r in info if r[5] != "0"]
        check(pk == ([AUTOINC[table]] if table in AUTOINC else []), "%s primary key: %s" % (table, pk))
        if table in AUTOINC:
            ddl = sql(folder, "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = '%s'" % table)
            check("AUTOINCREMENT" in ddl.upper(), "%s: IDs must never be reused" % table)
        found = set()
        index_names = lines(folder, "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = '%s' "
                                    "AND sql IS NOT NULL" % table)
        for name in index_names:
            cols = tuple(r.split("|")[2] for r in lines(folder, "PRAGMA index_info(%s)" % name))
            unique = sql(folder, "SELECT \"unique\" FROM pragma_index_list('%s') WHERE name = '%s'" % (table, name))
            found.add((cols, unique == "1"))
        check(found == INDEXES.get(table, set()), "%s indexes: %s" % (table, found))
        if table in WORKING_INDEX:
            check(any(n.endswith(WORKING_INDEX[table]) for n in index_names),
                  "%s: working index %s missing (%s)" % (table, WORKING_INDEX[table], index_names))
    check(sql(folder, "SELECT device_id, db_ver, db_crc, db_type, db_state FROM Config") == "0|3.6|0|1|1",
          "Config row of a new database")
    check(sql(folder, "SELECT typeof(db_crc) || typeof(db_type) || typeof(db_state) FROM Config")
          == "integerintegerinteger", "Config numbers are integers")
    check(sql(folder, "SELECT count(*) FROM InfoLevelTypes WHERE LTYPE BETWEEN 0 AND 11") == "12",
          "twelve bearing condition types")
    check(sql(folder, "SELECT count(*) FROM InfoLevelTypes WHERE LTYPE BETWEEN -11 AND -1") == "11",
          "eleven defect types")


def make_351(folder):
    """A database as version 3.51 left it: no Attributes table yet, rows with and without names."""
    run("db", "create", folder)
    sql(folder, "DROP TABLE Attributes; UPDATE Config SET db_ver = '3.51', db_state = 65537;"
                "INSERT INTO Factory (ID, NAME) VALUES (7, 'Plant');"
                "INSERT INTO Workshop (ID, PID, NAME) VALUES (3, 7, 'Shop');"
                "INSERT INTO Routes (ID, PID, NAME) VALUES (4, 3, 'Route');"
                "INSERT INTO Location (ID, PID, NAME) VALUES (5, 4, 'Point');"
                "INSERT INTO Measurements (ID, PID, TYPE, CREATION_DATE, HEADER, DATA, Name) "
                "VALUES (10, 5, 1, 45000.5, zeroblob(74), x'0102', 'Named');"
                "INSERT INTO Measurements (ID, PID, TYPE, CREATION_DATE, HEADER, DATA, Name) "
                "VALUES (11, 5, 1, 45001.25, zeroblob(74), x'0304', '');")


def day_count_text(days):
    return (datetime(1899, 12, 30) + timedelta(days=days)).strftime("%Y/%m/%d %H:%M:%S")


def main():
    new = os.path.join(WORK, "new", "Data")
    info = run_json("db", "create", new)
    check(info.get("version") == "3.6" and info.get("state") == "healthy" and info.get("complete") is True
          and info.get("needsUpgrade") is False, "db create: %s" % info)
    check_schema(new)
    info = run_json("db", "info", new)
    check(info.get("tables", {}).get("InfoLevelTypes") == 23 and len(info.get("tables", {})) == 18,
          "db info tables: %s" % info.get("tables"))
    check(run_json("db", "check", new).get("ok") is True, "db check of a new database")

    # Creating over a database empties it: never without --force, and the refusal names it.
    sql(new, "INSERT INTO Factory (NAME) VALUES ('Kept')")
    for extra in ([], ["--no"]):
        p = run(*extra, "db", "create", new, ok=False)
        check(p.returncode == 2 and "--force" in p.stderr, "db create over a database: %r" % p.stderr)
        check(sql(new, "SELECT NAME FROM Factory") == "Kept", "db create without --force kept the rows")
    run("db", "create", new, "--force")
    check(sql(new, "SELECT count(*) FROM Factory") == "0", "db create --force empties the database")

    check(run_json("db", "info", os.path.join(WORK, "missing")).get("state") == "none", "missing folder")
    os.makedirs(os.path.join(WORK, "empty"))
    info = run_json("db", "info", os.path.join(WORK, "empty"))
    check(info.get("state") == "empty" and info.get("version") == "2.0" and info.get("complete") is False,
          "empty folder: %s" % info)

    # An older database: detected, upgraded, rows kept, empty names filled.
    old = os.path.join(WORK, "old")
    make_351(old)
    info = run_json("db", "info", old)
    check(info.get("version") == "3.51" and info.get("complete") is True and info.get("needsUpgrade") is True,
          "3.51 database: %s" % info)
    check("Attributes" not in info.get("tables", {}), "3.51 has no Attributes")
    info = run_json("db", "upgrade", old, "--no-backup")
    check(info.get("upgraded") is True and info.get("version") == "3.6" and info.get("state") == "healthy",
          "upgrade: %s" % info)
    check(sql(old, "SELECT device_id, db_ver, db_crc, db_type, db_state FROM Config") == "0|3.6|0|1|65538",
          "Config after the upgrade")
    check(sql(old, "SELECT ID || NAME FROM Factory") == "7Plant", "Factory row kept")
    check(lines(old, "SELECT Name FROM Measurements ORDER BY ID")
          == ["Named", day_count_text(45001.25) + " - Tachometer"], "measurement names")
    check(sql(old, "SELECT hex(DATA) FROM Measurements WHERE ID = 11") == "0304", "measurement data kept")
    check_fields = lines(old, "SELECT name FROM sqlite_master WHERE type = 'table' AND name = 'Attributes'")
    check(check_fields == ["Attributes"], "Attributes created")
    check(not os.path.exists(old + ".old"), "--no-backup writes no backup")

    backed = os.path.join(WORK, "backed")
    backup = os.path.join(WORK, "backup here")
    make_351(backed)
    info = run_json("db", "upgrade", backed, "--backup", backup)
    check(info.get("backup") == backup, "backup folder reported: %s" % info)
    check(sql(backup, "SELECT db_ver FROM Config") == "3.51", "the backup holds the old database")
    defaulted = os.path.join(WORK, "defaulted")
    make_351(defaulted)
    os.makedirs(defaulted + ".old")
    run_json("db", "upgrade", defaulted)
    check(sql(defaulted + ".old1", "SELECT db_ver FROM Config") == "3.51", "default backup folder numbered")
    check(os.listdir(defaulted + ".old") == [], "an existing backup folder is left alone")

    p = run("db", "upgrade", new)
    check(p.returncode == 0 and "already of version 3.6" in p.stderr, "upgrading a current database: %s" % p.stderr)
    p = run("db", "upgrade", os.path.join(WORK, "empty"), ok=False)
    check("There is no complete database in folder" in p.stderr, "upgrade without a database: %s" % p.stderr)

    # Damage: an unreadable Config, and an index page wiped out.
    bad = os.path.join(WORK, "bad")
    shutil.copytree(new, bad)
    sql(bad, "DROP TABLE Config; CREATE TABLE Config (device_id TEXT);")
    check(run_json("db", "info", bad).get("state") == "corrupted", "unreadable Config is corrupted")
    p = run("db", "check", bad, ok=False)
    check("Unknown database version ()!" in p.stderr, "check of an unreadable Config: %s" % p.stderr)

    damaged = os.path.join(WORK, "damaged")
    shutil.copytree(new, damaged)
    sql(damaged, "INSERT INTO Workshop (PID, NAME) VALUES (1, 'A'), (1, 'B'), (2, 'C');")
    page_size = int(sql(damaged, "PRAGMA page_size"))
    root = int(sql(damaged, "SELECT rootpage FROM sqlite_master WHERE name LIKE '%PID_ID' "
                            "AND tbl_name = 'Workshop'"))
    with open(os.path.join(damaged, "Velmorix.db"), "r+b") as f:
        f.seek((root - 1) * page_size)
        f.write(b"\xff" * page_size)
    check(run_json("db", "info", damaged).get("state") == "corrupted", "damaged index is corrupted")
    p = run("db", "check", damaged, ok=False)
    check("Workshop" in p.stderr, "check names the damaged table: %s" % p.stderr)
    # The check's own findings never send the user to run the check again.
    check("db check" not in p.stdout + p.stderr and "db repair" in p.stderr,
          "check of a damaged database leads to the repair: %s %s" % (p.stdout, p.stderr))

    # Repair on request, of damage done from outside to databases closed cleanly: the wiped
    # index page above, and a flipped bit that gives a row the key of another. The file is
    # rebuilt, the damaged one kept beside, and every row still reads afterwards.
    flipped = os.path.join(WORK, "flipped")
    shutil.copytree(new, flipped)
    for name in ("A", "B", "C"):
        run("node", "add", flipped, "/", name)
    flip_rowid_bit(os.path.join(flipped, "Velmorix.db"), "Factory", 3, 0)
    for folder, table in ((damaged, "Workshop"), (flipped, "Factory")):
        p = run("db", "check", folder, ok=False)
        check(table in p.stderr, "check names %s: %s" % (table, p.stderr))
        p = run("db", "repair", folder, ok=None)
        out = json.loads(p.stdout) if p.returncode == 0 else {}
        check(list(out.get("repaired", {})) == [table] and
              "Table '%s' was damaged and is repaired" % table in p.stderr,
              "repair of %s: exit %d, %s, stderr %r" % (table, p.returncode, out, p.stderr))
        copy = os.path.join(folder, "Velmorix.db.damaged")
        check(out.get("damagedCopy") == copy and os.path.exists(copy) and copy in p.stderr,
              "damaged copy of %s: %s" % (table, out))
        check(run_json("db", "check", folder).get("ok") is True, "sound after the repair of " + table)
        kept = lines(folder, "SELECT ID || ' ' || NAME FROM %s ORDER BY NAME" % table)
        check([k.split(" ")[1] for k in kept] == ["A", "B", "C"] and len({k.split(" ")[0] for k in kept}) == 3,
              "every row of %s kept under its own ID: %s" % (table, kept))
        check(out.get("rows", {}).get(table, {}).get("after") == 3, "rows counted after the repair of %s: %s"
              % (table, out.get("rows")))
        # The workshops planted above belong to plants that never existed: listed as such.
        orphans = sorted(o["id"] for o in out.get("orphans", []))
        check(orphans == ([1, 2, 3] if table == "Workshop" else []), "rows without a parent: %s" % orphans)
    # Damaged again and repaired again: the first copy stays, the second is numbered.
    flip_rowid_bit(os.path.join(flipped, "Velmorix.db"), "Factory", 3, 0)
    out = json.loads(run("db", "repair", flipped).stdout)
    check(out.get("damagedCopy") == os.path.join(flipped, "Velmorix.db.damaged1") and
          os.path.exists(os.path.join(flipped, "Velmorix.db.damaged")), "the second copy is numbered: %s" % out)
    # A check that finds damage says what to run.
    damaged_again = os.path.join(WORK, "damaged-again")
    shutil.copytree(new, damaged_again)
    for name in ("A", "B", "C"):
        run("node", "add", damaged_again, "/", name)
    flip_rowid_bit(os.path.join(damaged_again, "Velmorix.db"), "Factory", 3, 0)
    p = run("db", "check", damaged_again, ok=False)
    check(p.returncode == 1 and "repair it with db repair" in p.stderr, "check names the cure: %r" % p.stderr)
    # No room for the copy of the damaged file (a file size limit stands in for a full disk):
    # the repair stops with the reason, the database and its folder as they were.
    file = os.path.join(damaged_again, "Velmorix.db")
    before = open(file, "rb").read()
    limit = len(before) // 2

    def small_disk():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
    p = subprocess.run([CLI, "--home", HOME, "--lang", "en", "db", "repair", damaged_again], capture_output=True,
                       text=True, preexec_fn=small_disk)
    check(p.returncode == 1 and "could not be copied" in p.stderr and "nothing was repaired" in p.stderr,
          "repair on a full disk: exit %d, %r" % (p.returncode, p.stderr))
    check(open(file, "rb").read() == before, "the damaged database is as it was")
    check(sorted(f for f in os.listdir(damaged_again) if f.startswith("Velmorix.db.")) == [],
          "no copy left: %s" % os.listdir(damaged_again))
    names = [n["name"] for n in json.loads(run("tree", "show", flipped, "--json").stdout)]
    check(sorted(names) == ["A", "B", "C"], "the repaired tree reads: %s" % names)
    p = run("db", "repair", new)
    check(json.loads(p.stdout).get("repaired") == {} and "nothing needed repair" in p.stderr,
          "repair of a sound database: %s %r" % (p.stdout, p.stderr))

    # Refused with the reason, the file left as it was.
    foreign = os.path.join(WORK, "foreign")
    os.makedirs(foreign)
    con = sqlite3.connect(os.path.join(foreign, "Velmorix.db"))
    con.execute("CREATE TABLE invoices (id INTEGER)")
    con.close()
    read_only = os.path.join(WORK, "read-only")
    shutil.copytree(flipped, read_only)
    os.chmod(os.path.join(read_only, "Velmorix.db"), 0o444)
    for folder, lock, reason in ((os.path.join(WORK, "missing"), None, "does not exist"),
                                 (foreign, None, "is not a Velmorix database"),
                                 (read_only, None, "is read-only"),
                                 (flipped, "IMMEDIATE", "is in use"),  # another program writes
                                 (flipped, "EXCLUSIVE", "is in use")):
        file = os.path.join(folder, "Velmorix.db")
        before = open(file, "rb").read() if os.path.exists(file) else None
        holder = None
        if lock:
            holder = sqlite3.connect(file, isolation_level=None)
            holder.execute("BEGIN " + lock)
        p = run("db", "repair", folder, ok=False)
        if holder:
            holder.close()
        check(p.returncode != 0 and reason in p.stderr, "repair of %s (%s): stderr %r" % (folder, lock, p.stderr))
        check((open(file, "rb").read() if os.path.exists(file) else None) == before, "%s untouched" % folder)

    # Created in Russian: the catalogue texts differ.
    ru = os.path.join(WORK, "ru")
    run("db", "create", ru, "--lang", "ru")
    check(sql(ru, "SELECT Name FROM InfoLevelTypes WHERE ID = 1") != sql(new, "SELECT Name FROM InfoLevelTypes "
                                                                             "WHERE ID = 1"),
          "Russian catalogue")

    shutil.rmtree(WORK, ignore_errors=True)
    finish("db commands")


if __name__ == "__main__":
    main()
