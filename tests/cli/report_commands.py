"""velmorix-cli report end to end: a database filled from a drive folder of vmx-fixtures, every
report rendered to PDF without a display and read back with poppler's pdfinfo and pdftotext."""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

from cli_harness import check, failures, runner

CLI, FIXTURES = sys.argv[1:3]
WORK = tempfile.mkdtemp(prefix="vmx_report_cli_")
HOME = os.path.join(WORK, "home")
run = runner(CLI, HOME)
env = dict(os.environ)
env.pop("DISPLAY", None)
env.pop("WAYLAND_DISPLAY", None)
env.pop("QT_QPA_PLATFORM", None)  # the program chooses the offscreen platform itself


def report(*args, ok=True):
    p = subprocess.run([CLI, "--home", HOME, "report", *args], capture_output=True, text=True, env=env)
    if ok and p.returncode != 0:
        raise SystemExit(f"report {args} failed ({p.returncode}): {p.stderr}")
    return p


def pdf_text(pdf):
    return subprocess.run(["pdftotext", "-layout", pdf, "-"], capture_output=True, text=True, check=True).stdout


def pdf_pages(pdf):
    info = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True, check=True).stdout
    return int([line for line in info.splitlines() if line.startswith("Pages:")][0].split()[1])


try:
    drive = os.path.join(WORK, "drive")
    subprocess.run([FIXTURES, "drive", drive, "--kind", "5"], check=True)
    DB = os.path.join(WORK, "db")
    run("db", "create", DB)
    run("import", "folder", drive, DB)
    plant = "Northern plant"

    # Balancing: one record printed, the rest of the plant skipped with reasons.
    pdf = os.path.join(WORK, "balancing.pdf")
    j = json.loads(report("balancing", DB, "--node", plant, "--pdf", pdf).stdout)
    check(j["printed"] == 1 and j["pages"] == pdf_pages(pdf) and j["pages"] >= 1, f"balancing: {j}")
    check(len(j["skipped"]) == 7 and all(s["reason"] for s in j["skipped"]), f"skipped: {j['skipped']}")
    text = pdf_text(pdf)
    for s in ["Balancing", "Initial Wght Info", "Theoretical residue imbalance", "Step 0. Initial reading (Run_0)",
              "Step 4. Taking trim readings (Run_Final)", "Parameters - ", "Page 1 of", "2.5"]:
        check(s in text, f"balancing PDF lacks {s!r}")

    # Russian texts, landscape pages.
    ru = os.path.join(WORK, "balancing_ru.pdf")
    report("balancing", DB, "--node", plant, "--pdf", ru, "--lang", "ru", "--landscape")
    text = pdf_text(ru)
    check("Балансировка" in text and "Шаг 0." in text, "Russian balancing report")
    check("2,5" in text and "2.5" not in text, "Russian balancing report writes decimal commas")
    page = subprocess.run(["pdfinfo", ru], capture_output=True, text=True).stdout
    check("842 x 595" in page or "841.89 x 595.276" in page, f"landscape A4: {page}")

    # Alignment.
    pdf = os.path.join(WORK, "alignment.pdf")
    j = json.loads(report("alignment", DB, "--node", plant, "--pdf", pdf).stdout)
    check(j["printed"] == 1, f"alignment: {j}")
    text = pdf_text(pdf)
    for s in ["Alignment report", "S Unit:", "No. 0000000002", "Position adjustment", "Foot 1"]:
        check(s in text, f"alignment PDF lacks {s!r}")

    # A logo that cannot be read is left out with the reason on stderr; the report is still written.
    logo = os.path.join(WORK, "logo.bmp")
    with open(logo, "w") as f:
        f.write("not a picture")
    ini = os.path.join(HOME, "Velmorix.ini")
    with open(ini, "w") as f:
        f.write("[Settings]\nLogoFilename=" + logo + "\n")
    p = report("alignment", DB, "--node", plant, "--pdf", pdf)
    check("logo" in p.stderr and logo in p.stderr and json.loads(p.stdout)["printed"] == 1, f"logo: {p.stderr!r}")
    os.remove(ini)

    # Tree: every node of the plant, expanded.
    pdf = os.path.join(WORK, "tree.pdf")
    j = json.loads(report("tree", DB, "--node", plant, "--pdf", pdf).stdout)
    text = pdf_text(pdf)
    for s in ["Data tree", plant, "Pump station", "PUMP1", "FAN"]:
        check(s in text, f"tree PDF lacks {s!r}")
    check(j["printed"] >= 10, f"tree rows: {j}")

    # Catalogue: one chart per spectrum record, one page each.
    pdf = os.path.join(WORK, "catalogue.pdf")
    j = json.loads(report("catalogue", DB, "--node", plant, "--pdf", pdf).stdout)
    check(j["printed"] == 3 and pdf_pages(pdf) == 3, f"catalogue: {j}")
    check("RMS = " in pdf_text(pdf), "catalogue properties")

    # Chart of one record.
    pdf = os.path.join(WORK, "chart.pdf")
    j = json.loads(report("chart", DB, "--node", plant + "/Pump station/ROUTE1/MOTOR", "--pdf", pdf).stdout)
    check(j["printed"] == 1 and "MOTOR" in j["name"], f"chart: {j}")

    # Measurement reports: each kind to its report in one document, with the dialogs' option keys.
    pdf = os.path.join(WORK, "measurements.pdf")
    j = json.loads(report("measurements", DB, "--node", plant, "--pdf", pdf).stdout)
    text = pdf_text(pdf)
    check(j["printed"] >= 4, f"measurements: {j}")
    for s in ["FFT spectrum", "Bearings defects", "RMS of the lines, M/S^2", "dBm", "Result"]:
        check(s in text, f"measurements PDF lacks {s!r}")
    check(all(s["reason"] for s in j["skipped"]), f"skipped: {j['skipped']}")
    # The filter: fewer lines than without it, and the deviation printed.
    lines_all = text.count("\n")
    pdf_f = os.path.join(WORK, "measurements_filtered.pdf")
    report("measurements", DB, "--node", plant, "--pdf", pdf_f, "--filter-db", "6", "--db-scale")
    text_f = pdf_text(pdf_f)
    check("Filtered by value: 6 dB from the maximum" in text_f, "filter deviation printed")
    check(text_f.count("\n") < lines_all, "the filter leaves lines out")
    # Averages only: the averages of the FFT spectra, not the records.
    pdf_a = os.path.join(WORK, "measurements_avg.pdf")
    j = json.loads(report("fft", DB, "--node", plant, "--pdf", pdf_a, "--average", "rms", "--average-only").stdout)
    text_a = pdf_text(pdf_a)
    check("Average data, mean square" in text_a or "Average data" in text_a, "averages printed")
    check("PUMP1 (" not in text_a, "records left out with --average-only")
    # The options a dialog keeps are the command line's defaults.
    ini = os.path.join(HOME, "Velmorix.ini")
    with open(ini, "w") as f:
        f.write("[ReportSettings]\nTrpt400DecibelFilter=1\nTrpt400FilterValue=6\nTrpt400InDecibels=1\n")
    report("fft", DB, "--node", plant, "--pdf", pdf_f)
    check("Filtered by value: 6 dB" in pdf_text(pdf_f), "dialog keys read by the command line")
    os.remove(ini)
    # Russian.
    report("measurements", DB, "--node", plant, "--pdf", pdf, "--lang", "ru")
    check("Спектр БПФ" in pdf_text(pdf), "Russian measurement report")

    # Characteristic frequencies: only spectra whose point has a linear mask of five lines or more.
    import sqlite3
    import struct
    con = sqlite3.connect(os.path.join(DB, "Velmorix.db"))
    pump = con.execute("SELECT ID FROM Location WHERE NAME = 'PUMP1'").fetchone()[0]
    lines = [("Outer race", 3.5), ("Inner race", 5.5), ("Ball", 2.25), ("Cage", 0.375), ("Rotation", 1.0)]
    blob = struct.pack("<i5f", 9, 7.94, 0, 39, 30, 48)
    for name, k in lines:
        raw = name.encode()
        blob += bytes([len(raw)]) + raw.ljust(51, b"\0") + struct.pack("<f", k) + b"\1" + b"\0" * 3
    con.execute("INSERT INTO Masks (Type, Name, LinesCount, DataType, DataSubType, MinFrq, MaxFrq, Data, Date) "
                "VALUES (2, 'bearing', 5, 0, 0, 0, 0, ?, 45000)", (blob,))
    mask = con.execute("SELECT MAX(ID) FROM Masks").fetchone()[0]
    con.execute("INSERT INTO MaskLinks (PID, MID) VALUES (?, ?)", (pump, mask))
    con.execute("UPDATE Location SET TACHO = 1475 WHERE ID = ?", (pump,))
    con.commit()
    for kind, brief in [("charfreq", False), ("charfreq-brief", True)]:
        out = os.path.join(WORK, kind + ".pdf")
        j = json.loads(report(kind, DB, "--node", plant, "--pdf", out).stdout)
        text = pdf_text(out)
        check(j["printed"] >= 1, f"{kind}: {j}")
        check(any(s["reason"] == "its point has no linear mask" for s in j["skipped"]), f"{kind}: {j['skipped']}")
        for s in ["Characteristic frequencies FFT spectrum", "Path:", "Spectrum:", "Defect", "Advice"]:
            check(s in text, f"{kind} PDF lacks {s!r}")
        # Harmonic rows ("name =") only in the full form.
        check((" =" in text) == (not brief), f"{kind}: harmonic rows")

    # Summary: the point's stored frequencies followed through its spectra.
    rows = [(25.0, "shaft", 1, 3, 0, 2, 5.0, 0, 0.0)]
    # The same row in each of the A, V, S and envelope tables: whatever the spectra measure.
    head = struct.pack("<fi4HB20x", 1500.0, 0, 1, 1, 1, 1, 0)
    body = b""
    for freq, descr, active, harm, sub, mod, modf, auto, koef in rows:
        raw = descr.encode()
        body += struct.pack("<f", freq) + bytes([len(raw)]) + raw.ljust(50, b"\0")
        body += struct.pack("<4Bf", active, harm, sub, mod, modf) + bytes([auto]) + struct.pack("<f", koef) + b"\0" * 20
    con.execute("INSERT INTO ReportsData (REP_ID, NODE_TYPE, NODE_ID, NODE_DATA) VALUES ('rptfreq', 3, ?, ?)",
                (pump, head + body * 4))
    con.commit()
    con.close()
    out = os.path.join(WORK, "summary.pdf")
    j = json.loads(report("summary", DB, "--node", plant, "--pdf", out).stdout)
    text = pdf_text(out)
    check(j["printed"] == 1, f"summary: {j}")
    for s in ["Summary report", "Rotation frequency 1500 rot/min (25 Hz)", "25.0 Hz", "shaft", "rotating",
              "harmonics (3)", "modulation (5Hz; 2)"]:
        check(s in text, f"summary PDF lacks {s!r}")
    check(re.search(r"\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d +[\d.]+ +(yes|no)\(\d+%\)", text) is not None,
          "summary rows: date, level, harmonics verdict")

    # Failures say why and leave no file behind.
    for args, why in [
        (["balancing", os.path.join(WORK, "none"), "--node", plant, "--pdf", os.path.join(WORK, "x.pdf")], "none"),
        (["balancing", DB, "--node", "No such plant", "--pdf", os.path.join(WORK, "x.pdf")], "No such plant"),
        (["balancing", DB, "--node", plant, "--pdf", os.path.join(WORK, "missing", "x.pdf")], "x.pdf"),
    ]:
        p = report(*args, ok=False)
        check(p.returncode != 0 and why in p.stderr and p.stdout == "", f"{args}: {p.returncode} {p.stderr!r}")
    check(not os.path.exists(os.path.join(WORK, "x.pdf")), "no PDF after a failure")
    # A report with nothing to print writes no PDF and says why: the skipped record's reason, or
    # that the nodes hold no record of the kind.
    run("node", "add", DB, "/", "Empty plant")
    for args, why in [(["balancing", DB, "--node", plant + "/Pump station/ROUTE1/MOTOR"], "Nothing to print ("),
                      (["chart", DB, "--node", "Empty plant"], "Nothing to print: ")]:
        out = os.path.join(WORK, "nothing.pdf")
        p = report(*args, "--pdf", out, ok=False)
        check(p.returncode == 1 and why in p.stderr and p.stdout == "", f"{args}: {p.returncode} {p.stderr!r}")
        check(not os.path.exists(out), f"{args}: a PDF of nothing")
    p = report("nothing", DB, "--node", plant, "--pdf", os.path.join(WORK, "y.pdf"), ok=False)
    check(p.returncode != 0 and "nothing" in p.stderr, f"unknown report: {p.stderr!r}")
finally:
    shutil.rmtree(WORK, ignore_errors=True)

if failures:
    print("\n".join(failures))
    sys.exit(1)
