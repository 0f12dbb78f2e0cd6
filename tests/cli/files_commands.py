#!/usr/bin/env python3
"""velmorix-cli files inspect / image inspect end to end on instrument files and a memory image
made by vmx-fixtures: kinds, variants, records and their decoded values, route files, routes,
points and measurements of an image.

Usage: files_commands.py VELMORIX_CLI VMX_FIXTURES
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

from cli_harness import check, finish, runner

CLI, FIXTURES = sys.argv[1:3]
WORK = tempfile.mkdtemp(prefix="vmx_files_cli_")
run = runner(CLI, os.path.join(WORK, "home"))


def out(*args):
    return json.loads(run(*args).stdout)


try:
    files = os.path.join(WORK, "files")
    subprocess.run([FIXTURES, "files", files], check=True, capture_output=True)
    text = run("files", "inspect", files, "--json", "--max-values", "4").stdout
    inspected = json.loads(text)
    # Written file by file; the bytes are those of the whole value printed at once.
    check(text == json.dumps(inspected, indent=2, sort_keys=True, ensure_ascii=False) + "\n", "streamed JSON")
    by_name = {os.path.basename(e["Path"]): e for e in inspected}

    two = by_name["spectrum2.fft"]
    check(two["Kind"] == 4 and two["Variant"] == "standard", f"spectrum2: {two['Kind']} {two['Variant']}")
    records = two["Records"]
    check([r["Name"] for r in records] == ["spectrum2 - FFT Int1 (800) A", "spectrum2 - FFT Envelope (800) B"],
          f"record names: {[r['Name'] for r in records]}")
    first = records[0]
    check(first["DataLength"] == 256 + 8 * 800 and len(first["Header"]) == 2 * 74, "data length and header")
    check(len(first["Values"]) == 4 and first["Values"][0] == 0.0, f"values: {first['Values']}")  # 3 zero lines
    check(first["Decoded"]["PointCount"] == 800 and first["Decoded"]["FreqMax"] == 1000, "decoded")
    check(by_name["long.fft"]["Variant"] == "long", "long variant")
    check(by_name["balance_structured.bal"]["Variant"] == "structured", "structured variant")
    check(by_name["flatness.alg"]["Records"][0]["Decoded"]["AlignProgram"] == 8, "flatness program")
    check(by_name["upperlvl.fld"]["Levels"] == ["Plant North", "Compressor shop"], "folder description")
    check("routes.src" not in by_name, "route files are read with --routes only")

    routes = out("files", "inspect", files, "--routes")
    check(len(routes) == 1, f"one route file: {len(routes)}")
    r = routes[0]["Routes"]
    check(r["ChecksumOk"] and len(r["Entries"]) == 2, f"route file: {r['ChecksumOk']} {len(r['Entries'])}")
    check(r["Entries"][0]["Record"]["Name"] == "Spectrum 1000 Hz", "route entry name")
    check(r["Entries"][1]["Record"]["IsTemplate"] and r["Entries"][1]["Record"]["Type"] == 2, "route template")

    image = os.path.join(WORK, "image.bin")
    subprocess.run([FIXTURES, "image", image], check=True)
    j = out("image", "inspect", image, "--json")
    check(j["MeasurementCount"] == 5 and len(j["Routes"]) == 2, f"image: {j['MeasurementCount']} {len(j['Routes'])}")
    r1 = j["Routes"][0]
    check(r1["Plant"] == "ТЭЦ-2" and r1["Workshop"] == "Котельный цех", f"route 1: {r1['Plant']} {r1['Workshop']}")
    measurements = r1["Points"][0]["Measurements"]
    check(len(measurements) == 3 and measurements[0]["Name"] == "2024/03/14 10:15:30 - FFT Int1 (400)",
          f"point 1: {measurements}")
    check(measurements[2]["Time"] == "1999-12-31 23:59:59", "the time of the third measurement")
    check(j["Routes"][1]["Description"] == "missing", "the route without a description")
finally:
    shutil.rmtree(WORK, ignore_errors=True)

finish("files commands")
