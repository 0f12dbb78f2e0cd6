"""python3 -m unittest discover -s tools/seedgen"""
import struct
import sys
import unittest

sys.dont_write_bytecode = True
import seedgen  # noqa: E402


class DDataLayout(unittest.TestCase):
    def test_entries_are_built_byte_for_byte(self):
        blob = seedgen.encode_ddata([("Fin-Fvr", "[Fin]-[Fvr]", 1), ("Fout", "[Fout]", 0)])
        expected = (bytes([7]) + b"Fin-Fvr" + bytes(248) + bytes([11]) + b"[Fin]-[Fvr]" + bytes(244)
                    + struct.pack("<H", 1)
                    + bytes([4]) + b"Fout" + bytes(251) + bytes([6]) + b"[Fout]" + bytes(249)
                    + b"\x00\x00")
        self.assertEqual(blob, expected)
        self.assertEqual(seedgen.decode_ddata(blob), [("Fin-Fvr", "[Fin]-[Fvr]", 1), ("Fout", "[Fout]", 0)])

    def test_bad_blobs_and_lines_are_refused(self):
        good = seedgen.encode_ddata([("Fvr", "[Fvr]", 300)])
        self.assertEqual(good[512:514], b"\x2c\x01")
        cases = {
            "short blob": lambda: seedgen.decode_ddata(good[:-1]),
            "bytes past the length": lambda: seedgen.decode_ddata(good[:10] + b"x" + good[11:]),
            "non-ASCII name": lambda: seedgen.encode_ddata([("Fвр", "[Fvr]", 1)]),
            "256-character formula": lambda: seedgen.encode_ddata([("F", "1" * 256, 1)]),
            "unknown placeholder": lambda: seedgen.encode_ddata([("F", "[Fshaft]", 1)]),
            "harmonics above 16 bits": lambda: seedgen.encode_ddata([("F", "[Fvr]", 65536)]),
        }
        for name, call in cases.items():
            with self.subTest(name), self.assertRaises(seedgen.SeedError):
                call()


class Formulas(unittest.TestCase):
    def test_sample_bearing_frequencies(self):
        f = seedgen.bearing_frequencies(z=9, d=7.94, pitch=39.0, angle=0.0, rpm=1500.0)
        orders = {k: round(f[k] / 25.0, 4) for k in ("FOUT", "FIN", "FBALL", "FSEP")}
        self.assertEqual(orders, {"FOUT": 3.5838, "FIN": 5.4162, "FBALL": 2.3541, "FSEP": 0.3982})
        self.assertAlmostEqual(seedgen.evaluate("2*[fvr]", f), 50.0)
        # z times the cage frequency is the outer-race frequency by construction.
        self.assertAlmostEqual(seedgen.evaluate("[z]*[Fsep]", f), f["FOUT"])
        self.assertAlmostEqual(seedgen.evaluate("[z]*([Fvr]-[Fsep])", f), f["FIN"])


if __name__ == "__main__":
    unittest.main()
