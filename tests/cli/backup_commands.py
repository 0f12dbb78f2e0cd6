#!/usr/bin/env python3
"""Runs velmorix-cli's backup, restore, pack and transfer commands end to end and looks at the
archives and databases they leave with the plain sqlite3 module.

Usage: backup_commands.py path/to/velmorix-cli
"""
import json
import os
import shutil
import sqlite3
import sys
import tempfile

from cli_harness import check, finish, rows, runner

CLI = sys.argv[1]
WORK = tempfile.mkdtemp(prefix="vmx_backup_cli_")
HOME = os.path.join(WORK, "home")
run = runner(CLI, HOME)

data = os.path.join(WORK, "Data")
other = os.path.join(WORK, "Other")
backups = os.path.join(WORK, "Backups")
run("db", "create", data)
run("db", "create", other)


def sql(db, statement):
    con = sqlite3.connect(os.path.join(db, "Velmorix.db"))
    con.executescript(statement)
    con.commit()
    con.close()


sql(data, "INSERT INTO Factory (NAME) VALUES ('Mill'); INSERT INTO Workshop (PID, NAME) VALUES (1, 'W1');")

os.makedirs(HOME, exist_ok=True)
with open(os.path.join(HOME, "Velmorix.ini"), "w") as ini:
    ini.write(f"[Settings]\nDataFolder={data}\nAnotherFolder={other}\nBackupFolder={backups}\nIsFirstStart=0\n"
              "[Backup]\nPlanCount=1\nMethod1=2\nFolders1_0=1\nNumberOfFiles1=2\n")

# A weekly plan on a fixed clock: Sunday and Monday of the first week of 2009 are two periods.
made = []
for moment in ("2009-01-04T10:00:00", "2009-01-04T11:00:00", "2009-01-05T09:00:00", "2009-01-12T09:00:00"):
    made.append(json.loads(run("backup", "run", "--now", moment).stdout))
check([len(m["made"]) for m in made] == [1, 0, 1, 1], f"weekly archives made: {made}")
check(sorted(os.listdir(backups)) == ["Data_w_20090105090000.z", "Data_w_20090112090000.z"],
      f"two archives kept: {sorted(os.listdir(backups))}")
bad = run("backup", "run", "--now", "4 January", ok=False)
check("YYYY-MM-DDTHH:MM:SS" in bad.stderr, f"a bad moment is explained: {bad.stderr}")

# By hand, into a folder of its own; then restored into a new folder.
manual = os.path.join(WORK, "Manual")
made = json.loads(run("backup", "create", data, "--to", manual).stdout)["made"]
check(len(made) == 1 and os.path.basename(made[0]).startswith("Data_n_"), f"manual archive: {made}")
restored = os.path.join(WORK, "Restored")
run("backup", "restore", made[0], "--to", restored)
check(rows(restored, "SELECT NAME FROM Factory") == [("Mill",)], "restored rows")

# Restoring over a database asks first: without --yes nothing changes.
sql(restored, "DELETE FROM Workshop")
refused = run("backup", "restore", made[0], "--to", restored, ok=None)
check(refused.returncode != 0 and rows(restored, "SELECT COUNT(*) FROM Workshop") == [(0,)],
      "restore over data refused without --yes")
run("backup", "restore", made[0], "--to", restored, "--yes")
check(rows(restored, "SELECT NAME FROM Workshop") == [("W1",)], "restored with --yes")

# A truncated archive leaves the database as it was.
broken = os.path.join(WORK, "broken.z")
with open(made[0], "rb") as f:
    content = f.read()
with open(broken, "wb") as f:
    f.write(content[: len(content) // 2])
before = open(os.path.join(other, "Velmorix.db"), "rb").read()
run("backup", "restore", broken, "--db", "additional", "--yes", ok=False)
check(open(os.path.join(other, "Velmorix.db"), "rb").read() == before, "a truncated archive changes nothing")

# Pack after deleting most rows.
sql(other, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
    "INSERT INTO Factory (NAME, REMARK) SELECT 'P' || i, printf('%.3000c', 'x') FROM n; DELETE FROM Factory WHERE ID > 5;")
packed = json.loads(run("db", "pack", other).stdout)
check(packed["sizeAfter"] * 10 < packed["sizeBefore"], f"pack shrinks: {packed}")
check(rows(other, "SELECT COUNT(*) FROM Factory") == [(5,)], "pack keeps every row")

# Transfer into an empty folder creates it; a second run with --rename puts the plant beside it.
dest = os.path.join(WORK, "Dest")
os.makedirs(dest)
stats = json.loads(run("db", "transfer", data, dest).stdout)
check(stats["copied"][:2] == [1, 1], f"transfer stats: {stats}")
run("db", "transfer", data, dest, "--rename")
check(rows(dest, "SELECT NAME FROM Factory ORDER BY ID") == [("Mill",), ("Mill_1",)], "renamed copy")
check(run("db", "transfer", data, dest, "--levels", "0,9", ok=False).returncode == 1, "bad levels refused")

shutil.rmtree(WORK, ignore_errors=True)
finish("backup_commands")
