#!/usr/bin/env python3
"""velmorix-cli template show / set and device upload end to end: parameters set by their control
names and checked against their ranges, tasks written to a drive analyser's folder (checked here
with checksums computed independently) and to the emulated serial analyser, and a transfer that
fails ending in the link's message with a non-zero exit.

Usage: upload_commands.py VELMORIX_CLI T58K_SIM
"""
import json
import os
import shutil
import struct
import sys
import tempfile

from cli_harness import Emulator, check, finish, rows, runner

CLI, SIM = sys.argv[1:3]
WORK = tempfile.mkdtemp(prefix="vmx_upload_cli_")
HOME = os.path.join(WORK, "home")
run = runner(CLI, HOME)


def file_checksum(data):
    """The instruments' file checksum: MSB first, polynomial 0xA001, no reflection."""
    crc = 0
    for byte in data:
        b = byte << 8
        for _ in range(8):
            crc = ((crc << 1) ^ 0xA001) if (crc ^ b) & 0x8000 else crc << 1
            crc &= 0xFFFF
            b = (b << 1) & 0xFFFF
    return crc


def header_of(db, mid):
    return bytes(rows(db, "SELECT HEADER FROM Measurements WHERE ID = ?", mid)[0][0])


def values_of(j, key):
    """Every value of `key` anywhere in a JSON value."""
    if isinstance(j, dict):
        for k, v in j.items():
            if k == key:
                yield v
            yield from values_of(v, key)
    elif isinstance(j, list):
        for v in j:
            yield from values_of(v, key)


def drive(kind_id):
    """A folder standing for a drive analyser: its sysinfo.sys names the instrument."""
    root = os.path.join(WORK, "drive")
    shutil.rmtree(root, ignore_errors=True)
    os.makedirs(root)
    with open(os.path.join(root, "sysinfo.sys"), "wb") as f:
        f.write(kind_id.encode() + struct.pack(">I", 42) + bytes(20))
    return root


try:
    check(file_checksum(b"abc") == 0x8394, "the checksum of the script itself")
    db = os.path.join(WORK, "db")
    run("db", "create", db)
    for parent, name in [("/", "Mill"), ("Mill", "Press shop"), ("Mill/Press shop", "Line A"),
                         ("Mill/Press shop/Line A", "Gearbox"), ("Mill/Press shop/Line A", "Motor")]:
        run("node", "add", db, parent, name)
    point = "Mill/Press shop/Line A/Gearbox"
    run("node", "template", db, point, "--model", "5", "--kind", "4")
    run("node", "template", db, point, "--model", "5", "--kind", "4")
    run("node", "template", db, "Mill/Press shop/Line A/Motor", "--model", "1", "--kind", "4")
    ids = [r[0] for r in rows(db, "SELECT ID FROM Measurements ORDER BY ID")]
    m356, m356b, t58k = (f"#4:{i}" for i in ids)

    # ---- template show / set ----
    shown = json.loads(run("template", "show", db, m356, "--json").stdout)
    check(shown["pages"] == ["Analisier", "Chanels"] and "seLPF" in shown["fields"], f"pages {shown['pages']}")
    check(shown["header"] == header_of(db, ids[0]).hex(), "the raw HEADER")
    before = header_of(db, ids[0])
    out = json.loads(run("template", "set", db, m356, "seLPF=2000", "cbChLines=800", "rgChInput2=in 2",
                         "rgChWindow=Hanning", "description=Gear mesh").stdout)
    check(out["fields"]["seLPF"]["value"] == 2000 and out["description"] == "Gear mesh", f"set: {out['fields']['seLPF']}")
    h = header_of(db, ids[0])
    check(struct.unpack_from("<HH", h, 64)[0] == 2000 and struct.unpack_from("<H", h, 20)[0] == 800, "stored fields")
    check(struct.unpack_from("<H", h, 28)[0] == 1 and h[2] & 3 == 1 and h[15] == before[15], "inputs, window, kind byte")
    changed = {i for i in range(74) if h[i] != before[i]}
    check(changed <= {2, 20, 21, 28, 64, 65}, f"only the fields set changed: {sorted(changed)}")
    data = bytes(rows(db, "SELECT DATA FROM Measurements WHERE ID = ?", ids[0])[0][0])
    check(data[0] == 9 and data[1:10] == b"Gear mesh", "the description is the task block")

    # Refused: a clear reason naming the field, and nothing written.
    for bad, field in [("seLPF=99", "seLPF"), ("rgChWindow=Kaiser", "rgChWindow"), ("cbFNCH=400", "cbFNCH")]:
        p = run("template", "set", db, m356, "seLPF=5000", bad, ok=False)
        check(field in p.stderr, f"{bad}: {p.stderr}")
    check(header_of(db, ids[0]) == h, "a refused set writes nothing")
    p = run("template", "set", db, "Mill/Press shop", "seLPF=2000", ok=False)
    check("not a measurement template" in p.stderr, p.stderr)

    # The T58K list: a typed low-pass value becomes one the instrument can make.
    out = json.loads(run("template", "set", db, t58k, "cbFNCH=3000", "rgTrigger=internal").stdout)
    check(out["fields"]["cbFNCH"]["value"] == 3004, f"low-pass {out['fields']['cbFNCH']}")
    h = header_of(db, ids[2])
    check((h[0] >> 2) & 7 == 7 and h[3] & 4 and h[0] & 0x80, "index 7, typed flag, trigger kept")

    # ---- to a drive analyser ----
    root = drive("M356   A")
    out = json.loads(run("device", "upload", db, "--node", "Mill/Press shop", "--drive", root).stdout)
    check(out["status"] == "written" and out["kind"] == 5 and out["taskFiles"] == 2, f"upload: {out}")
    folder = os.path.join(root, "Mill", "Press shop", "Line A", "Gearbox")
    tasks = sorted(os.listdir(folder))
    check(len(tasks) == 2 and tasks[0].endswith("_1.fft") and tasks[1].endswith("_2.fft")
          and tasks[0][:11] == tasks[1][:11], f"task files {tasks}")
    with open(os.path.join(folder, tasks[0]), "rb") as f:
        task = f.read()
    check(len(task) == 254, f"task size {len(task)}")
    check(struct.unpack_from(">H", task, 246)[0] == file_checksum(task[10:246]), "first checksum")
    check(struct.unpack_from(">H", task, 252)[0] == file_checksum(task[:252]), "second checksum")
    # Two channels (inputs 1 and 2), 800 lines, 2000 Hz on both inputs.
    check(struct.unpack_from(">HHHHH", task, 0) == (3, 238, 2, 2, 800), f"task head {task[:10].hex()}")
    check(struct.unpack_from(">HH", task, 38) == (2000, 2000) and task[67] == 11 and task[71:73] == b"\x00\x01",
          f"task channels {task[38:76].hex()}")
    check(not os.path.exists(os.path.join(root, "Mill", "Press shop", "Line A", "Motor", tasks[0])),
          "a T58K template is no task file")

    # As one route file, with relative paths: the line folder under the root, a folder description.
    out = json.loads(run("device", "upload", db, "--node", "Mill/Press shop/Line A", "--drive", root,
                         "--relative-paths", "--route-file").stdout)
    routes = os.path.join(root, "Mill", "routes.src")
    check(out["routeFile"] == routes and out["routeEntries"] == 3, f"route file: {out}")
    with open(routes, "rb") as f:
        src = f.read()
    count, = struct.unpack_from(">H", src, 2)
    check(count == 3 and struct.unpack_from(">I", src, 6)[0] == 1 and len(src) == 256 + 3 * 256 + 2, "version 1")
    slots = src[:256] + b"".join(src[256 + i * 256:512 + i * 256] + bytes(78) for i in range(3))
    check(struct.unpack_from(">H", src, len(src) - 2)[0] == file_checksum(slots), "route file checksum")
    check(src[256:256 + 30].rstrip(b"\0") == b"Mill/Press shop/Line A/Gearbox", "entry path")
    with open(os.path.join(root, "Line A", "upperlvl.fld"), "rb") as f:
        fld = f.read()
    check(fld[4] == 1 and fld[5:10] == b"\x04Mill" and fld[36:47] == b"\x0aPress shop", f"folder description {fld[:48]}")
    inspected = json.loads(run("files", "inspect", routes, "--routes", "--json").stdout)
    check(list(values_of(inspected, "ChecksumOk")) == [True], "the program reads its checksum as valid")
    # Again: the existing file is asked about; "skip" leaves it as it was.
    before_src = src
    p = run("device", "upload", db, "--node", "Mill/Press shop/Line A/Motor", "--drive", root, "--route-file",
            "--on-route-file", "skip")
    check("There is route file in device" in p.stderr and json.loads(p.stdout)["routeFileAnswer"] == "skip", p.stderr)
    with open(routes, "rb") as f:
        check(f.read() == before_src, "skip keeps the route file")

    p = run("device", "upload", db, "--node", "Mill", "--drive", drive("nothing"), ok=False)
    check("Any device is not detected!" in p.stderr, f"no device: {p.stderr}")

    # ---- to the serial analyser ----
    image = os.path.join(WORK, "image.bin")
    with Emulator(SIM, os.path.join(WORK, "sim.log"), "--memory-kb", "64", "--newer-layout", "1", "--free", "256",
                  "--save", os.path.join(WORK, "saved.bin")) as sim:
        out = json.loads(run("device", "upload", db, "--node", "Mill", "--port", sim.path, "--baud", "115200",
                             "--image-out", image).stdout)
    check(out["status"] == "written" and out["routes"] == 1 and out["points"] == 2 and out["tasks"] == 3, f"serial: {out}")
    with open(image, "rb") as f:
        sent = f.read()
    with open(os.path.join(WORK, "saved.bin"), "rb") as f:
        check(f.read()[:len(sent)] == sent, "the instrument holds the image written")
    check(sent[:2] == b"\x00\x01" and sent[2:16] == b"Line A        " and sent[3839] == 4, "directory and baud index")
    inspect = json.loads(run("image", "inspect", image, "--json").stdout)
    route = inspect["Routes"][0] if len(inspect["Routes"]) == 1 else {}
    check(route.get("Plant") == "Mill" and route.get("Workshop") == "Press shop"
          and [p["Name"] for p in route["Points"]] == ["Gearbox", "Motor"], f"image inspect: {route}")
    check(inspect["MeasurementCount"] == 0, "tasks are no measurements")

    with Emulator(SIM, os.path.join(WORK, "sim2.log"), "--memory-kb", "64", "--newer-layout", "1", "--free", "256",
                  "--nak", "1") as sim:
        p = run("device", "upload", db, "--node", "Mill", "--port", sim.path, "--baud", "115200", ok=False)
    check("Data transfer error: [Unable to establish connection" in p.stderr, f"failed transfer: {p.stderr}")
    check("cumpleted successfully" not in p.stderr, "a failure is never reported as success")
finally:
    shutil.rmtree(WORK, ignore_errors=True)

finish("upload_commands")
