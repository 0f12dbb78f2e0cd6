"""velmorix-cli export end to end: workbooks read back with openpyxl (cells, header groups, formats,
the attribute block, the alignment summary, sheet names), CSV files compared with the decoded
records of `record show`, and UFF 58 files read by a reader of the format written here from its
public description."""
import json
import os
import subprocess
import sys
import tempfile

try:
    import openpyxl
except ImportError:
    # python3-openpyxl belongs to the system's interpreter, which another python3 on PATH may hide.
    if sys.executable != "/usr/bin/python3" and os.path.exists("/usr/bin/python3"):
        os.execv("/usr/bin/python3", ["/usr/bin/python3", *sys.argv])
    raise

from cli_harness import check, finish, fixture_database, rows, runner

CLI, FIXTURES = sys.argv[1:3]
WORK = tempfile.mkdtemp(prefix="vmx_export_cli_")
HOME = os.path.join(WORK, "home")
run = runner(CLI, HOME)
TEAL = "FF008080"
FORBIDDEN = set('[]:*?/\\')


def export(*args, ok=True):
    p = run("export", *args, ok=ok)
    return json.loads(p.stdout) if p.returncode == 0 else p


def measurements(db):
    """Every measurement of the tree as (path, id), the path as tree show names it."""
    out = []

    def walk(nodes, path):
        for n in nodes:
            if n["level"] == 4:
                out.append(("/".join(path + [n["name"]]), n["id"]))
            walk(n.get("children", []), path + [n["name"]])

    walk(json.loads(run("tree", "show", db, "--json").stdout), [])
    return out


def record(db, ident):
    return json.loads(run("record", "show", db, str(ident)).stdout)


def header_row(ws, row=5):
    return [c.value for c in ws[row]]


def read_uff58(path):
    """Datasets 58 of an ASCII universal file: each between "-1" lines, "58" first, five text lines,
    then the function (record 6), the data form (record 7), four axis records and the values."""
    lines = open(path, encoding="utf-8").read().split("\n")
    sets, i = [], 0
    while i < len(lines):
        if lines[i].strip() != "-1":
            i += 1
            continue
        if i + 1 >= len(lines) or lines[i + 1].strip() != "58":
            i += 1
            continue
        text = lines[i + 2:i + 7]
        r6, r7 = lines[i + 7], lines[i + 8]
        function_type = int(r6[0:5])
        ordinate_type, count, even = int(r7[0:10]), int(r7[10:20]), int(r7[20:30])
        x0, dx = float(r7[30:43]), float(r7[43:56])
        axes = [(int(line[0:10]), line[26:46].strip(), line[47:67].strip()) for line in lines[i + 9:i + 13]]
        j, values = i + 13, []
        while lines[j].strip() != "-1":
            line = lines[j]
            if ordinate_type == 4 and even:
                values += [float(line[k:k + 20]) for k in range(0, len(line), 20) if line[k:k + 20].strip()]
            elif ordinate_type == 4:
                for k in range(0, len(line), 33):
                    if line[k:k + 33].strip():
                        values += [float(line[k:k + 13]), float(line[k + 13:k + 33])]
            j += 1
        if even:
            points = [(x0 + n * dx, v) for n, v in enumerate(values)]
        else:
            points = list(zip(values[0::2], values[1::2]))
        check(len(points) == count, f"UFF dataset {text[0]!r}: {len(points)} values, {count} declared")
        sets.append({"name": text[0], "path": text[1], "type": function_type, "axes": axes, "points": points,
                     "even": bool(even)})
        i = j + 1
    return sets


def read_csv(path):
    lines = open(path, encoding="utf-8", newline="").read().split("\r\n")
    head = dict(line.split(",", 1) for line in lines[:4])
    columns = lines[4].split(",")
    rows = [tuple(float(v) for v in line.split(",")) for line in lines[5:] if line]
    return head, columns, rows


def close(a, b, rel):
    return abs(a - b) <= rel * max(abs(a), abs(b), 1e-30)


try:
    drive_db = fixture_database(FIXTURES, os.path.join(WORK, "drive"), run)
    files = os.path.join(WORK, "files")
    subprocess.run([FIXTURES, "files", files], check=True, capture_output=True)
    DB = os.path.join(WORK, "db")
    run("db", "create", DB)
    run("import", "folder", files, DB)
    PLANT = "Plant North"
    found = measurements(DB)
    signals = [p for p, _ in found if "Time function" in p]
    check(len(signals) == 1, f"the fixture's time signal: {found}")

    # One workbook: a sheet for everything but the time signal, which is listed as skipped.
    book = os.path.join(WORK, "all.xlsx")
    j = export("xlsx", DB, "--node", PLANT, "--out", book)
    check(j["files"] == [book] and j["sheets"] == len(found) - 1 and not j["cancelled"], f"xlsx summary: {j}")
    check([s["path"].endswith("(signal - Time function F(t) A)") for s in j["skipped"]] == [True],
          f"skipped: {j['skipped']}")
    wb = openpyxl.load_workbook(book)
    check(wb.sheetnames == [str(n) for n in range(1, len(found))], f"numbered sheets: {wb.sheetnames}")
    by_name = {}
    for ws in wb.worksheets:
        by_name[ws["B1"].value] = ws
        check(ws["A1"].value == "Name:" and ws["A2"].value == "Path:", f"{ws.title}: title block")
        check(ws["B2"].value.startswith(PLANT + "/Compressor shop/"), f"{ws.title}: path {ws['B2'].value}")
        for ref in ("A1", "B1", "A2", "B2"):
            c = ws[ref]
            check(c.font.b and c.font.name == "Arial CYR" and c.font.sz == 13, f"{ws.title}!{ref} font")
        check(ws["A5"].font.b and ws["A5"].fill.fgColor.rgb == TEAL and ws["A5"].border.top.style == "medium",
              f"{ws.title}: header look")
        check(not ws.merged_cells.ranges, f"{ws.title}: header groups are centred across, not merged")

    # FFT: one header row, values from row 6 in "0.####", the attributes after one empty column.
    fft = by_name["spectrum - FFT Int1 (800) A"]
    head = header_row(fft)
    check(head[:5] == ["F, Hz", "A", "V", "S", "Phase"] and head[5] is None and head[6:8] == ["Parameter", "Value"],
          f"FFT header: {head}")
    check(fft["G5"].font.b and fft["G5"].fill.fgColor.rgb != TEAL, "attribute header: bold only")
    check(isinstance(fft["B6"].value, float) and fft["B6"].number_format == "0.####", "FFT values and format")
    rows_all = fft.max_row - 5
    check(rows_all > 700, f"FFT rows: {rows_all}")
    check(fft.column_dimensions["B"].width > 20, "column B fitted to the path")

    # Balancing: "group|part" captions on two rows, the group centred across its columns.
    bal = by_name["balance - Balancing"]
    top, parts = header_row(bal, 5), header_row(bal, 6)
    g = top.index("0_Run")
    check(top[g + 1] is None and parts[g:g + 2] == ["Value", "Angle"], f"balancing groups: {top} / {parts}")
    c, blank, part = bal.cell(5, g + 1), bal.cell(5, g + 2), bal.cell(6, g + 1)
    check(c.alignment.horizontal == "centerContinuous" and c.alignment.vertical == "center" and c.alignment.wrap_text,
          f"group cell alignment: {c.alignment}")
    check(blank.alignment.horizontal == "centerContinuous" and blank.fill.fgColor.rgb == TEAL, "group blank cell")
    check(part.alignment.horizontal == "center" and part.alignment.vertical == "center" and part.font.b, "part cell")
    check(isinstance(bal.cell(7, 1).value, int) and bal.cell(7, 1).number_format == "0", "balancing data from row 7")

    # A reading: its date column in date and time.
    tacho = by_name["speed - Tachometer"]
    check(tacho["A5"].value == "Date" and tacho["A6"].is_date and tacho["A6"].number_format == "dd.mm.yy hh:mm:ss",
          f"date cell: {tacho['A6'].value!r} {tacho['A6'].number_format}")

    # Alignment: the summary of bore and cardan below the table after an empty row; none for others.
    for name, summary in (("bore - Alignment - BoreCenterline", True), ("cardan - Alignment - Cardan", True)):
        ws = by_name[name]
        heads = [r for r in range(6, ws.max_row + 1)
                 if ws.cell(r, 1).fill.fgColor.rgb == TEAL and ws.cell(r, 1).alignment.horizontal == "center"]
        check(bool(heads) == summary, f"{name}: summary header rows {heads}")
        if heads:
            r = heads[0]
            check(all(ws.cell(r - 1, k).value is None for k in range(1, 4)), f"{name}: empty row above the summary")
            check(ws.cell(r, 1).font.b and ws.cell(r, 1).border.top.style is None, f"{name}: summary header look")
            check(ws.max_row > r, f"{name}: summary rows")

    # Names by measurement with the path: at most 31 characters, none forbidden, the name's end kept.
    book2 = os.path.join(WORK, "named.xlsx")
    export("xlsx", DB, "--node", PLANT, "--out", book2, "--sheet-by-name", "--path-in-sheet-name")
    names = openpyxl.load_workbook(book2).sheetnames
    check(len(set(n.upper() for n in names)) == len(names), f"unique: {names}")
    check(all(len(n) <= 31 and not FORBIDDEN & set(n) for n in names), f"legal: {names}")
    check(any(n.endswith("|files|speed - Tachometer") for n in names), f"tail kept: {names}")

    # The level filter in dB: the rows kept lie within 10 dB of the largest.
    book3 = os.path.join(WORK, "filtered.xlsx")
    export("xlsx", DB, "--node", PLANT + "/Compressor shop", "--out", book3, "--db-scale", "--quantity", "V",
           "--filter-db", "10", "--sheet-by-name")
    ws = openpyxl.load_workbook(book3)["spectrum - FFT Int1 (800) A"]
    v = [ws.cell(r, 3).value for r in range(6, ws.max_row + 1) if ws.cell(r, 3).value is not None]
    check(0 < len(v) < rows_all and max(v) - min(v) <= 10, f"filtered rows: {len(v)} of {rows_all}")

    # A workbook per point, named after its path: the two spectra of one point on sheets 1 and 2.
    folder = os.path.join(WORK, "points")
    j = export("xlsx", drive_db, "--node", "Northern plant", "--out", folder, "--per-point")
    pump = os.path.join(folder, "Northern plant_Pump station_ROUTE1_PUMP1.xlsx")
    check(len(j["files"]) == 4 and pump in j["files"], f"per point: {j['files']}")
    check(openpyxl.load_workbook(pump).sheetnames == ["1", "2", "3", "4", "5"], "the pump's sheets")

    # An existing file is overwritten only with --force; a database file never.
    before = open(book, "rb").read()
    p = export("xlsx", DB, "--node", PLANT + "/Compressor shop", "--out", book, ok=None)
    check(p.returncode == 2 and open(book, "rb").read() == before, f"kept without --force: {p.returncode}")
    j = export("xlsx", DB, "--node", PLANT + "/Compressor shop", "--out", book, "--force")
    check(j["files"] == [book] and open(book, "rb").read() != before, "overwritten with --force")
    db_file = os.path.join(DB, "Velmorix.db")
    count = rows(DB, "SELECT COUNT(*) FROM Measurements")
    p = export("xlsx", DB, "--node", PLANT, "--out", db_file, ok=False)
    check(rows(DB, "SELECT COUNT(*) FROM Measurements") == count and "database" in p.stderr,
          f"database file refused: {p.stderr}")
    check(not [f for f in os.listdir(WORK) + os.listdir(DB) if f.endswith(".tmp")], "no temporary file left")

    # Russian texts.
    ru = os.path.join(WORK, "ru.xlsx")
    subprocess.run([CLI, "--home", HOME, "--lang", "ru", "export", "xlsx", DB, "--node", PLANT, "--out", ru],
                   check=True, capture_output=True)
    check(openpyxl.load_workbook(ru).worksheets[0]["A1"].value == "Имя:", "Russian title block")

    # CSV: a file per spectrum and signal with values, equal to the decoded record in the chosen
    # quantity; one without values is listed as skipped.
    csv_dir = os.path.join(WORK, "csv")
    j = export("csv", DB, "--node", PLANT, "--out", csv_dir, "--quantity", "S")
    ids = dict(found)
    series = [p for p in ids if ("FFT" in p or "Time function" in p) and record(DB, ids[p])["X"]]
    empty = [p for p in ids if "FFT" in p and p not in series]
    check(len(j["files"]) == len(series) == j["sheets"], f"csv files: {j['files']}")
    check(len(empty) == 1 and [s["reason"] for s in j["skipped"] if s["path"].endswith(empty[0].rsplit("/", 1)[1] + ")")]
          == ["no values"], f"csv skipped: {j['skipped']}")
    csv_by_name = {}
    for f in j["files"]:
        head, columns, rows = read_csv(f)
        path = next(p for p in series if head["Path"].endswith("(" + p.rsplit("/", 1)[1] + ")"))
        csv_by_name[path.rsplit("/", 1)[1]] = (head, columns, rows)
        rec = record(DB, ids[path])
        signal = rec["DataKind"] == 6
        values = rec["ASV"[rec["Quantity"]]] if signal else rec["S"]
        check(columns[0] == ("t [ms]" if signal else "f [Hz]"), f"{f}: columns {columns}")
        check(len(rows) > 100 and all(x == rec["X"][k] and y == values[k] for k, (x, y) in enumerate(rows)),
              f"{f}: values differ from the decoded record")
        check(head["RPM"] == "0" and head["Date"][:2] == "20", f"{f}: header {head}")

    # UFF 58: the same values, spectra over frequency, the signal over time in seconds.
    unv = os.path.join(WORK, "all.unv")
    j = export("uff", DB, "--node", PLANT, "--out", unv, "--quantity", "S")
    sets = read_uff58(unv)
    check(len(sets) == len(series) == j["sheets"], f"uff datasets: {len(sets)}")
    for s in sets:
        head, columns, rows = csv_by_name[s["name"]]
        time = s["type"] == 1
        check(s["axes"][0][0] == (17 if time else 18) and s["axes"][0][2] == ("s" if time else "Hz"),
              f"{s['name']}: abscissa {s['axes'][0]}")
        check(s["axes"][1][2] == head["Unit"], f"{s['name']}: ordinate unit {s['axes'][1]}")
        check(len(s["points"]) == len(rows), f"{s['name']}: {len(s['points'])} points, {len(rows)} in CSV")
        scale = 1000 if time else 1
        bad = [k for k, ((x, y), (cx, cy)) in enumerate(zip(s["points"], rows))
               if not close(x * scale, cx, 1e-5) or not close(y, cy, 1e-11)]
        check(not bad, f"{s['name']}: values differ at {bad[:5]}")
finally:
    pass

finish("export_commands")
