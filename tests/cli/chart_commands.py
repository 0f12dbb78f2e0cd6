"""velmorix-cli chart end to end: a database filled from a drive folder of vmx-fixtures, an FFT
chart saved as PNG, BMP, PDF and SVG without a display, before and after its point gets a
rotation speed, a spectrum mask and a linear mask (written with sqlite3 in the stored formats)."""
import json
import os
import shutil
import sqlite3
import struct
import subprocess
import sys
import tempfile

from cli_harness import check, failures, fixture_database, headless_env, runner

CLI, FIXTURES = sys.argv[1:3]
WORK = tempfile.mkdtemp(prefix="vmx_chart_cli_")
HOME = os.path.join(WORK, "home")
run = runner(CLI, HOME)
env = headless_env()


def chart(*args, ok=True):
    p = subprocess.run([CLI, "--home", HOME, "--lang", "en", "chart", *args], capture_output=True, text=True, env=env)
    if ok and p.returncode != 0:
        raise SystemExit(f"chart {args} failed ({p.returncode}): {p.stderr}")
    return p


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    check(head[:8] == b"\x89PNG\r\n\x1a\n", f"{path} is not a PNG")
    return struct.unpack(">II", head[16:24])


def bmp_pixels(path):
    """(width, height, list of (r, g, b)) of an uncompressed 24- or 32-bit BMP."""
    with open(path, "rb") as f:
        data = f.read()
    offset, = struct.unpack_from("<I", data, 10)
    width, height, _, bpp = struct.unpack_from("<iiHH", data, 18)
    step = bpp // 8
    row = (width * step + 3) // 4 * 4
    pixels = []
    for y in range(abs(height)):
        base = offset + y * row
        for x in range(width):
            b, g, r = data[base + x * step:base + x * step + 3]
            pixels.append((r, g, b))
    return width, abs(height), pixels


def near(pixel, colour, tolerance=40):
    return all(abs(a - b) <= tolerance for a, b in zip(pixel, colour))


def count(pixels, colour):
    return sum(1 for p in pixels if near(p, colour))


def pdf_text(pdf):
    return subprocess.run(["pdftotext", "-layout", pdf, "-"], capture_output=True, text=True, check=True).stdout


def pdf_page(pdf, dpi=72):
    """(width, height, pixels) of a PDF's first page rendered by pdftoppm."""
    ppm = subprocess.run(["pdftoppm", "-r", str(dpi), "-f", "1", "-l", "1", pdf], capture_output=True, check=True).stdout
    header = ppm.split(b"\n", 3)
    pw, ph = map(int, header[1].split())
    body = header[3]
    return pw, ph, [tuple(body[i:i + 3]) for i in range(0, pw * ph * 3, 3)]


def navy_columns(w, h, pixels, share=0.12):
    """Columns of a page holding a navy vertical line: more navy pixels than `share` of the page height."""
    return [x for x in range(w) if sum(1 for y in range(h) if near(pixels[y * w + x], (0, 0, 128), 60)) > h * share]


def linear_mask_blob(lines):
    """24-byte bearing header, then 60 bytes per (name, stored coefficient, active)."""
    blob = struct.pack("<ifffff", 9, 7.94, 0.0, 39.0, 30.0, 48.0)
    for name, coefficient, active in lines:
        raw = name.encode()
        blob += bytes([len(raw)]) + raw.ljust(50, b"\0") + b"\0" + struct.pack("<f", coefficient)
        blob += bytes([1 if active else 0]) + b"\0\0\0"
    return blob


try:
    DB = fixture_database(FIXTURES, WORK, run)
    con = sqlite3.connect(os.path.join(DB, "Velmorix.db"))
    fft, point = con.execute("SELECT ID, PID FROM Measurements WHERE TYPE = 4 ORDER BY ID").fetchone()
    other = con.execute("SELECT ID FROM Measurements WHERE TYPE NOT IN (3, 4, 6, 8) ORDER BY ID").fetchone()[0]
    con.close()

    # The plain chart: the asked size, drawn (a green spectrum on white), not blank.
    png = os.path.join(WORK, "plain.png")
    j = json.loads(chart(DB, str(fft), "--out", png, "--width", "640", "--height", "400").stdout)
    check(png_size(png) == (640, 400), f"PNG size {png_size(png)}")
    check(j["maskPoints"] == 0 and j["linearLines"] == 0 and j["mode"] == "V", f"plain chart: {j}")
    plain_bmp = os.path.join(WORK, "plain.bmp")
    chart(DB, str(fft), "--out", plain_bmp, "--width", "640", "--height", "400")
    w, h, plain = bmp_pixels(plain_bmp)
    check((w, h) == (640, 400), f"BMP size {(w, h)}")
    check(count(plain, (255, 255, 255)) < len(plain) * 0.98, "the chart is not blank")
    check(count(plain, (0, 128, 0)) > 500, "the FFT spectrum is drawn in green")

    # Orders need the point's rotation speed.
    p = chart(DB, str(fft), "--out", os.path.join(WORK, "o.png"), "--orders", ok=False)
    check(p.returncode != 0 and "Active value of tachometer in point = 0" in p.stderr
          and "Set acceptable value of tachometer" in p.stderr, f"orders with TACHO 0: {p.stderr!r}")
    check(not os.path.exists(os.path.join(WORK, "o.png")), "no picture after a refused chart")

    # The point gets 1500 rpm, a spectrum mask for V (twice the spectrum) and a linear mask with a
    # line at 1 order (25 Hz) and a family of 3.5 orders (175, 262.5, ... Hz); one inactive line.
    shown = json.loads(run("record", "show", DB, str(fft)).stdout)
    entries = b"".join(struct.pack("<ff", x, 2 * v + 0.2) for x, v in zip(shown["X"], shown["V"]))
    con = sqlite3.connect(os.path.join(DB, "Velmorix.db"))
    con.execute("UPDATE Location SET TACHO = 1500 WHERE ID = ?", (point,))
    cur = con.execute("INSERT INTO Masks (Type, Name, LinesCount, DataType, DataSubType, MinFrq, MaxFrq, Data, Date) "
                      "VALUES (1, 'ref', ?, 4, 1, ?, ?, ?, 40000)",
                      (len(shown["X"]), shown["FreqMin"], shown["FreqMax"], entries))
    con.execute("INSERT INTO MaskLinks (PID, MID) VALUES (?, ?)", (point, cur.lastrowid))
    lines = [("rotation", 1.0, True), ("family", 1003.5, True), ("off", 2.0, False)]
    cur = con.execute("INSERT INTO Masks (Type, Name, LinesCount, Data, Date) VALUES (2, 'set', 3, ?, 40000)",
                      (linear_mask_blob(lines),))
    con.execute("INSERT INTO MaskLinks (PID, MID) VALUES (?, ?)", (point, cur.lastrowid))
    con.commit()
    con.close()

    masked_bmp = os.path.join(WORK, "masked.bmp")
    j = json.loads(chart(DB, str(fft), "--out", masked_bmp, "--width", "640", "--height", "400").stdout)
    top = shown["X"][-1]
    family = int(top // 87.5) - 1  # from the second harmonic up to the last line
    check(j["maskPoints"] == len(shown["X"]) and j["linearLines"] == 1 + family, f"masked chart: {j}")
    _, _, masked = bmp_pixels(masked_bmp)
    check(count(masked, (0, 0, 128)) > count(plain, (0, 0, 128)) + 300, "the spectrum mask is drawn in navy")
    check(count(masked, (0, 0, 128)) > 0 and count(masked, (0, 128, 0)) > 0, "spectrum and mask both drawn")
    # Line 1 is green, line 2 (the family) navy: every line is a column spanning the plot.
    column_heights = {}
    for x in range(w):
        column_heights[x] = sum(1 for y in range(h) if near(masked[y * w + x], (0, 0, 128), 60))
    tall = [x for x, n in column_heights.items() if n > h * 0.6]
    check(len(tall) >= family, f"{len(tall)} tall navy columns for {family} family lines")
    check(masked != plain, "masks change the picture")
    # A mask of another mode is not drawn.
    j = json.loads(chart(DB, str(fft), "--out", os.path.join(WORK, "a.png"), "--mode", "A").stdout)
    check(j["maskPoints"] == 0 and j["linearLines"] == 1 + family and j["mode"] == "A", f"mode A: {j}")

    # PDF and SVG are vector: their texts are texts.
    pdf = os.path.join(WORK, "chart.pdf")
    j = json.loads(chart(DB, str(fft), "--out", pdf, "--orders", "--db-scale").stdout)
    text = pdf_text(pdf)
    check("MOTOR" in text and "dB" in text, f"PDF text: {text[:300]!r}")
    images = subprocess.run(["pdfimages", "-list", pdf], capture_output=True, text=True).stdout.splitlines()
    check(len(images) <= 2, f"the PDF holds no pictures: {images}")
    # In orders the bottom axis counts whole orders of 25 Hz (1000 Hz is 40 orders).
    check(any(s in text.split() for s in ("10", "20", "30")) and "400" not in text.split(), f"orders: {text!r}")
    svg = os.path.join(WORK, "chart.svg")
    chart(DB, str(fft), "--out", svg)
    with open(svg, encoding="utf-8") as f:
        content = f.read()
    check(content.lstrip().startswith("<?xml") and "<svg" in content and "MOTOR" in content, "SVG with its texts")

    # The chart report prints the chart as the window draws it: the green spectrum with its navy mask
    # and the linear-mask lines, as vectors; the band's general level and the measurement's remark
    # under it.
    remark = "Outer race noise after the repair"
    con = sqlite3.connect(os.path.join(DB, "Velmorix.db"))
    con.execute("UPDATE Measurements SET DATA_REMARK = ? WHERE ID = ?", (remark, fft))
    con.commit()
    con.close()
    report = os.path.join(WORK, "report.pdf")
    subprocess.run([CLI, "--home", HOME, "--lang", "en", "report", "chart", DB, "--node", f"#4:{fft}", "--pdf", report],
                   capture_output=True, check=True, env=env)
    pw, ph, page = pdf_page(report)
    check(count(page, (0, 128, 0)) > 100 and count(page, (0, 0, 128)) > 100, "report chart: green spectrum and its mask")
    check(len(navy_columns(pw, ph, page)) >= family, f"report chart: {len(navy_columns(pw, ph, page))} line columns")
    images = subprocess.run(["pdfimages", "-list", report], capture_output=True, text=True).stdout.splitlines()
    check(len(images) <= 2, f"the report chart holds no pictures: {images}")
    text = " ".join(pdf_text(report).split())
    check(remark in text, f"the remark under the chart: {text!r}")
    check(f"T = " in text and f"from {shown['X'][0]:g} to " in text, f"the general level under the chart: {text!r}")

    # The catalogue draws the linear-mask lines with its option on, none with it off (the spectrum
    # masks left out, so navy comes from the lines alone).
    for extra, lines_wanted in [([], True), (["--no-linear-masks"], False)]:
        catalogue = os.path.join(WORK, "catalogue.pdf")
        subprocess.run([CLI, "--home", HOME, "--lang", "en", "report", "catalogue", DB, "--node", f"#4:{fft}",
                        "--pdf", catalogue, "--no-masks", *extra], capture_output=True, check=True, env=env)
        pw, ph, page = pdf_page(catalogue)
        columns = navy_columns(pw, ph, page)
        check(count(page, (0, 128, 0)) > 100, f"catalogue {extra}: the green spectrum")
        if lines_wanted:
            check(len(columns) >= family, f"catalogue: {len(columns)} line columns for {family} family lines")
        else:
            check(not columns and count(page, (0, 0, 128)) < 50, f"catalogue {extra}: no lines, {len(columns)} columns")

    # Failures say why and leave no file behind.
    for args, why in [
        ([DB, str(fft), "--out", os.path.join(WORK, "x.gif")], "x.gif"),
        ([DB, str(fft), "--out", os.path.join(WORK, "missing", "x.png")], "x.png"),
        ([DB, "99999", "--out", os.path.join(WORK, "x.png")], "99999"),
        ([DB, str(other), "--out", os.path.join(WORK, "x.png")], "no chart"),
        ([os.path.join(WORK, "none"), str(fft), "--out", os.path.join(WORK, "x.png")], "none"),
    ]:
        p = chart(*args, ok=False)
        check(p.returncode != 0 and why in p.stderr and p.stdout == "", f"{args}: {p.returncode} {p.stderr!r}")
    check(not any(f.startswith("x.") for f in os.listdir(WORK)), "no picture after a failure")
finally:
    shutil.rmtree(WORK, ignore_errors=True)

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("chart_commands: ok")
