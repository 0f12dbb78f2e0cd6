#!/usr/bin/env python3
"""velmorix-cli device info / read / write / scan end to end against the instrument emulator on a
pseudo-terminal: what is read and written byte for byte, failures carrying the link's message,
Ctrl+C in the middle of a read, and the port found from the settings file.

Usage: device_commands.py VELMORIX_CLI T58K_SIM
"""
import json
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from cli_harness import Emulator, check, finish, runner

CLI, SIM = sys.argv[1:3]
WORK = tempfile.mkdtemp(prefix="vmx_device_cli_")
HOME = os.path.join(WORK, "home")
run = runner(CLI, HOME)
BLOCK = 4096


def path(name):
    return os.path.join(WORK, name)


def write(name, data):
    with open(path(name), "wb") as f:
        f.write(data)


def read(name):
    with open(path(name), "rb") as f:
        return f.read()


def emulator(*args):
    return Emulator(SIM, path("sim.log"), *args)


try:
    # ---- read and write match the device memory ----
    memory = random.Random(21).randbytes(256 * 1024)
    write("memory.bin", memory)
    with emulator("--memory-kb", "256", "--reserved-pages", "2", "--serial", "77", "--image", path("memory.bin"),
                  "--save", path("saved.bin")) as sim:
        info = json.loads(run("device", "info", "--port", sim.path, "--baud", "115200").stdout)
        check(info["found"] and info["serialNumber"] == "000000077", f"info: {info}")

        p = run("device", "read", "--port", sim.path, "--baud", "115200", "--out", path("image.bin"))
        image = read("image.bin")
        # The instrument's size formula for 256 KB with 2 reserved pages: (256 - 32) KB + 64000.
        check(len(image) == 224 * 1024 + 64000, f"image size {len(image)}")
        # Blocks 0 to 7, then 15 onwards (the reserved pages are skipped), then zeros.
        expected = memory[:8 * BLOCK] + memory[15 * BLOCK:]
        check(image == expected + bytes(len(image) - len(expected)), "the image read is the device memory")
        check("Recieved 4096 of" in p.stderr, f"progress on stderr: {p.stderr[:200]}")

        new = random.Random(22).randbytes(40 * BLOCK)
        write("new.bin", new)
        run("device", "write", "--port", sim.path, "--baud", "115200", "--image", path("new.bin"))
    check(read("saved.bin") == new + memory[len(new):], "the image written is in the device memory")

    # ---- failures carry the link's message ----
    with emulator("--memory-kb", "64", "--serial", "0") as sim:
        p = run("device", "info", "--port", sim.path, ok=False)
        check(p.returncode == 1 and not json.loads(p.stdout)["found"], f"info of a bad device: {p.stdout}")
        check("General protocol error" in p.stderr, f"protocol error: {p.stderr}")
    p = run("device", "read", "--port", "5", "--out", path("x.bin"), ok=False)
    check(p.returncode == 1 and "link result -7" in p.stderr, f"port 5: {p.returncode} {p.stderr}")
    check(not os.path.exists(path("x.bin")), "a failed read writes no image")

    # ---- Ctrl+C cancels a read (slow enough to be interrupted in the middle) ----
    with emulator("--memory-kb", "256", "--baud", "115200") as sim, open(path("err.txt"), "w") as err:
        cli = subprocess.Popen([CLI, "--home", HOME, "--lang", "en", "device", "read", "--port", sim.path,
                                "--out", path("cancelled.bin")], stdout=subprocess.DEVNULL, stderr=err)
        deadline = time.monotonic() + 20
        while "Recieved 8192" not in open(path("err.txt")).read() and time.monotonic() < deadline:
            time.sleep(0.02)
        cli.send_signal(signal.SIGINT)
        rc = cli.wait()
    stderr = open(path("err.txt")).read()
    check(rc == 2 and "link result -5" in stderr, f"Ctrl+C: {rc} {stderr}")
    check("Data transferring was cancelled by user" in stderr, f"Ctrl+C message: {stderr}")
    check(not os.path.exists(path("cancelled.bin")), "a cancelled read writes no image")

    # ---- scan: the port found among those of the settings file ----
    with emulator("--memory-kb", "64") as sim:
        os.makedirs(HOME, exist_ok=True)
        with open(os.path.join(HOME, "Velmorix.ini"), "w") as ini:
            ini.write("[Settings]\n")
            for n in (1, 2, 4):
                ini.write(f"ComPortPath{n}={path('none')}\n")
            ini.write(f"ComPortPath3={sim.path}\n")
        check(json.loads(run("device", "scan").stdout)["port"] == 3, "scan finds port 3")
    p = run("device", "scan", ok=False)
    check(p.returncode == 1 and "Device not detected" in p.stderr, f"scan without a device: {p.stderr}")
finally:
    shutil.rmtree(WORK, ignore_errors=True)

finish("device commands")
