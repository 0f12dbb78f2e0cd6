"""What the end-to-end scripts of velmorix-cli share: running the program with a home of its
own, collecting failed checks, and reading a database's rows with the plain sqlite3 module."""
import os
import sqlite3
import subprocess

failures = []


def runner(cli, home):
    """A run(*args, ok=True) that starts `cli` with `--home home`; a failing run ends the script
    unless ok is False."""
    def run(*args, ok=True):
        p = subprocess.run([cli, "--home", home, *args], capture_output=True, text=True)
        if ok and p.returncode != 0:
            raise SystemExit(f"{args} failed ({p.returncode}): {p.stderr}")
        return p
    return run


def check(cond, what):
    if not cond:
        failures.append(what)


def rows(db, sql, *params):
    con = sqlite3.connect(os.path.join(db, "Velmorix.db"))
    try:
        return con.execute(sql, params).fetchall()
    finally:
        con.close()
