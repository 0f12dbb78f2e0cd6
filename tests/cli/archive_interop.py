#!/usr/bin/env python3
"""Checks velmorix-cli's ".z" archives against a reader and a writer of the format written here
from scratch (zlib and struct only): what the program writes reads back here, and what is written
here the program extracts byte for byte.

Usage: archive_interop.py path/to/velmorix-cli
"""
import json
import os
import random
import struct
import sys
import tempfile
import zlib

from cli_harness import check, finish, runner

TRAILER = 36
ENTRY = 532
ZLIB_LEVEL = {0: 0, 1: 1, 2: 6, 3: 9}


def read_archive(path):
    """Every entry of an archive as a dict with its content; asserts every rule of the format."""
    with open(path, "rb") as f:
        data = f.read()
    assert len(data) >= TRAILER, "shorter than a trailer"
    body, trailer = data[:-TRAILER], data[-TRAILER:]
    crc, count, version, table_size, table_offset, table_flag = struct.unpack("<5IB", trailer[:21])
    assert trailer[21:] == bytes(15), "trailer padding is not zero"
    assert crc == zlib.crc32(body), "archive CRC"
    assert version == 1, "version"
    assert table_offset + table_size == len(body), "entry table does not end at the trailer"
    table = body[table_offset:]
    assert table_flag in (0, 1)
    if table_flag:
        table = zlib.decompress(table)
    assert len(table) == count * ENTRY, "entry table size"
    entries = []
    for i in range(count):
        rec = table[i * ENTRY:(i + 1) * ENTRY]
        name = rec[1:1 + rec[0]]
        path = rec[257:257 + rec[256]]
        assert rec[1 + rec[0]:256] == bytes(255 - rec[0]), "name padding"
        assert rec[257 + rec[256]:512] == bytes(255 - rec[256]), "path padding"
        original, stored_size, offset, file_crc, flag, level, pad = struct.unpack("<4IBBH", rec[512:532])
        assert pad == 0
        assert offset + stored_size <= table_offset, "block outside the data area"
        block = body[offset:offset + stored_size]
        if flag == 1:
            assert level == 0, "a stored block has level 0"
            content = block
        else:
            assert flag == 0 and 1 <= level <= 3
            d = zlib.decompressobj()
            content = d.decompress(block) + d.flush()
            assert d.eof and not d.unused_data, "block is exactly one zlib stream"
            assert stored_size < original, "a zlib block is smaller than the file"
        assert len(content) == original, "original size"
        assert zlib.crc32(content) == file_crc, "file CRC"
        entries.append({"name": name.decode("utf-8"), "path": path.decode("utf-8"), "originalSize": original,
                        "storedSize": stored_size, "offset": offset, "crc": file_crc, "stored": flag == 1,
                        "level": level, "content": content})
    return entries, table_flag


def write_archive(path, files, level, compress_table):
    """files: (name, content, stored path) tuples; blocks fall back to stored when not smaller."""
    body = bytearray()
    table = bytearray()
    for name, content, folder in files:
        block, flag, used = content, 1, 0
        if level > 0:
            packed = zlib.compress(content, ZLIB_LEVEL[level])
            if len(packed) < len(content):
                block, flag, used = packed, 0, level
        n = name.encode("utf-8")
        p = folder.encode("utf-8")
        rec = bytes([len(n)]) + n.ljust(255, b"\0")
        rec += bytes([len(p)]) + p.ljust(255, b"\0") if p else bytes(256)
        rec += struct.pack("<4IBBH", len(content), len(block), len(body), zlib.crc32(content), flag, used, 0)
        assert len(rec) == ENTRY
        body += block
        table += rec
    table_offset = len(body)
    if compress_table:
        table = zlib.compress(bytes(table), 9)
    body += table
    trailer = struct.pack("<5IB", zlib.crc32(body), len(files), 1, len(table), table_offset, int(compress_table))
    with open(path, "wb") as f:
        f.write(bytes(body) + trailer.ljust(TRAILER, b"\0"))


def records(size, seed):
    rnd = random.Random(seed)
    out = bytearray()
    i = 0
    while len(out) < size:
        out += b"%08d;Pump %d;Bearing 6205;%d.%03d;mm/s\r\n" % (i, i % 40, rnd.randrange(100), rnd.randrange(1000))
        i += 1
    return bytes(out[:size])


def noise(size, seed):
    return random.Random(seed).randbytes(size)


def write(path, content):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(content)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def snapshot(root):
    return sorted(os.path.join(d, n) for d, dirs, files in os.walk(root) for n in dirs + files)


def check_program_writes(run, tmp):
    src = os.path.join(tmp, "src")
    files = {
        "records.db": records(700_000, 1),
        "noise.bin": noise(90_000, 2),
        "empty.dat": b"",
        "Данные.db": records(3000, 3),
        os.path.join("sub", "inner.txt"): records(20_000, 4),
    }
    for rel, content in files.items():
        write(os.path.join(src, rel), content)

    for level in range(4):
        archive = os.path.join(tmp, "program%d.z" % level)
        created = json.loads(run("archive", "create", archive, src, "--level", str(level),
                                 "--recurse", "--paths").stdout)
        entries, table_flag = read_archive(archive)
        check(table_flag == (1 if level > 0 else 0), "entry table compressed with the archive's level")
        check(len(entries) == len(files), [e["name"] for e in entries])
        for e in entries:
            rel = e["name"] if e["name"] != "inner.txt" else os.path.join("sub", "inner.txt")
            check(e["content"] == files[rel], e["name"])
            folder = os.path.dirname(os.path.abspath(os.path.join(src, rel)))
            check(e["path"] == "\\" + "\\".join(folder.strip("/").split("/")) + "\\", e["path"])
            compresses = level > 0 and e["name"] not in ("noise.bin", "empty.dat")
            check(e["stored"] == (not compresses) and e["level"] == (level if compresses else 0), e)
        listed = json.loads(run("archive", "list", archive).stdout)
        check(listed == created, "listed == created")
        for mine, theirs in zip(entries, listed["entries"]):
            for key in ("name", "path", "originalSize", "storedSize", "offset", "crc", "stored", "level"):
                check(mine[key] == theirs[key], (key, mine[key], theirs[key]))


def check_program_reads(run, tmp):
    files = [
        ("records.db", records(300_000, 5), "\\plant\\unit 1\\"),
        ("noise.bin", noise(50_000, 6), "\\plant\\"),
        ("empty.dat", b"", ""),
        ("Маска.db", records(4000, 7), "\\plant\\unit 1\\"),
    ]
    for level in range(4):
        for compress_table in (False, True):
            archive = os.path.join(tmp, "mine%d%d.z" % (level, compress_table))
            write_archive(archive, files, level, compress_table)
            out = os.path.join(tmp, "out%d%d" % (level, compress_table))
            run("archive", "extract", archive, out)
            for name, content, _ in files:
                check(read(os.path.join(out, name)) == content, name)
            run("archive", "extract", archive, out + "p", "--paths")
            for name, content, folder in files:
                parts = [p for p in folder.split("\\") if p]
                check(read(os.path.join(out + "p", *parts, name)) == content, name)


def check_program_refuses(run, tmp):
    arena = os.path.join(tmp, "arena")
    os.makedirs(arena)
    for name in ("../evil.txt", "/tmp/evil.txt", "..\\evil.txt", "C:evil.txt"):
        archive = os.path.join(arena, "hostile.z")
        write_archive(archive, [("good.txt", b"fine", ""), (name, b"pwned", "")], 2, True)
        before = snapshot(arena)
        r = run("archive", "extract", archive, os.path.join(arena, "out", "inner"), ok=False)
        check(b"Unsafe file name" in r.stderr, r.stderr)
        check(snapshot(arena) == before, name)

    archive = os.path.join(tmp, "damaged.z")
    write_archive(archive, [("a.txt", records(5000, 8), "")], 3, True)
    data = bytearray(read(archive))
    data[-1] ^= 1
    write(archive, bytes(data))
    r = run("archive", "list", archive, ok=False)
    check(r.stderr.strip() == b"The archive file appears to be corrupted", r.stderr)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    with tempfile.TemporaryDirectory(prefix="vmx_interop_") as tmp:
        run = runner(os.path.abspath(sys.argv[1]), os.path.join(tmp, "home"), binary=True)
        check_program_writes(run, tmp)
        check_program_reads(run, tmp)
        check_program_refuses(run, tmp)
    finish("archive interop")


if __name__ == "__main__":
    main()
