"""The SE/30 schematic converter: how it reads small drawings, and that the shipped block is what it
makes of the redraw.

Run as `test_se30_schematic.py Drawings` (always) or `test_se30_schematic.py Redraw` (needs the
redraw, found through ORDUNE_REDRAW; exits 77, which CTest reads as skipped, when it is missing).
"""

import json
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPTS = os.environ.get("ORDUNE_SCRIPTS", os.path.join(os.path.dirname(__file__), "..", "..", "scripts"))
sys.path.insert(0, SCRIPTS)
import se30_schematic as converter  # noqa: E402

LIBRARY = """EESchema-LIBRARY Version 2.4
#encoding utf-8
DEF Fix_R R 0 0 N Y 1 F N
DRAW
X ~ 1 0 100 50 D 50 50 1 1 P
X ~ 2 0 -100 50 U 50 50 1 1 P
ENDDRAW
ENDDEF
DEF Fix_CONN J 0 40 Y N 1 F N
DRAW
X ~ ~ -200 0 150 R 50 50 1 1 P I
X ~ ~ -200 -100 150 R 50 50 1 1 P I
ENDDRAW
ENDDEF
DEF Fix_GATES U 0 40 Y Y 2 F N
DRAW
X A 1 -200 0 100 R 50 50 1 1 I
X Y 2 200 0 100 L 50 50 1 1 O
X A 3 -200 0 100 R 50 50 2 1 I
X Y 4 200 0 100 L 50 50 2 1 O
X GND 7 0 -200 100 U 50 50 0 1 W N
ENDDRAW
ENDDEF
DEF power_GND #PWR 0 0 Y Y 1 F P
DRAW
X GND 1 0 0 0 D 50 50 1 1 W N
ENDDRAW
ENDDEF
#End Library
"""


def comp(lib, ref, x, y, unit=1):
    return (f"$Comp\nL Fix:{lib} {ref}\nU {unit} 1 5E000001\nP {x} {y}\n"
            f'F 0 "{ref}" H {x} {y} 50  0000 C CNN\nF 1 "{lib}" H {x} {y} 50  0000 C CNN\n'
            f"\t{unit}    {x} {y}\n\t1    0    0    -1\n$EndComp\n")


def power(value, ref, x, y):
    return comp("GND", ref, x, y).replace("L Fix:GND", "L power:GND").replace('"GND"', f'"{value}"', 1)


def wire(x1, y1, x2, y2):
    return f"Wire Wire Line\n\t{x1} {y1} {x2} {y2}\n"


def label(text, x, y, kind="Label"):
    shape = " Input" if kind == "GLabel" else ""
    return f"Text {kind} {x} {y} 0    50  {shape} ~ 0\n{text}\n"


def glabel(text, x, y):
    return label(text, x, y, "GLabel")


def noconn(x, y):
    return f"NoConn ~ {x} {y}\n"


def dot(x, y):
    return f"Connection ~ {x} {y}\n"


def entry(x1, y1, x2, y2):
    return f"Entry Wire Line\n\t{x1} {y1} {x2} {y2}\n"


def legacy(*items):
    return "EESchema Schematic File Version 4\n$Descr A4 11693 8268\n$EndDescr\n" + "".join(items) + "$EndSCHEMATC\n"


def mm(mils):
    return f"{mils * 0.0254:.4f}".rstrip("0").rstrip(".")


def modern(*items, junctions=()):
    """A KiCad 6 sheet holding two-pin parts (ref, x, y, angle) and wires, in mils turned to mm."""
    out = ['(kicad_sch (version 20211123) (generator eeschema)\n  (lib_symbols\n'
           '    (symbol "Fix:R" (in_bom yes) (on_board yes)\n      (symbol "R_1_1"\n'
           '        (pin passive line (at 0 2.54 270) (length 1.27) (name "~") (number "1"))\n'
           '        (pin passive line (at 0 -2.54 90) (length 1.27) (name "~") (number "2"))\n'
           '      )\n    )\n  )\n']
    for n, item in enumerate(items):
        if item[0] == "R":
            _, ref, x, y, angle = item
            out.append(f'  (symbol (lib_id "Fix:R") (at {mm(x)} {mm(y)} {angle}) (unit 1)\n'
                       f'    (uuid 00000000-0000-0000-0000-{n:012d})\n'
                       f'    (property "Reference" "{ref}" (id 0) (at 0 0 0))\n'
                       f'    (property "Value" "R" (id 1) (at 0 0 0))\n  )\n')
        else:
            _, x1, y1, x2, y2 = item
            out.append(f"  (wire (pts (xy {mm(x1)} {mm(y1)}) (xy {mm(x2)} {mm(y2)})))\n")
    for x, y in junctions:
        out.append(f"  (junction (at {mm(x)} {mm(y)}) (diameter 0) (color 0 0 0 0))\n")
    return "".join(out) + ")\n"


def convert(sheets):
    """Converts a drawing of named sheets: {sheet name: (file name, text)}."""
    with tempfile.TemporaryDirectory() as folder:
        top = ["EESchema Schematic File Version 4\n"]
        for n, (name, (file, text)) in enumerate(sheets.items()):
            listed = file.replace(".kicad_sch", ".sch")   # as the top sheet names a resaved sheet
            top.append(f'$Sheet\nS 0 0 100 100\nU 5EC6E{n:03d}\nF0 "{name}" 50\nF1 "{listed}" 50\n$EndSheet\n')
            with open(os.path.join(folder, file), "w", encoding="utf-8") as f:
                f.write(text)
        with open(os.path.join(folder, converter.TOP_SHEET), "w", encoding="utf-8") as f:
            f.write("".join(top) + "$EndSCHEMATC\n")
        with open(os.path.join(folder, converter.CACHE_LIB), "w", encoding="utf-8") as f:
            f.write(LIBRARY)
        return converter.convert(folder)


# R at (x, y) has pin 1 at (x, y - 100) and pin 2 at (x, y + 100).
T_JOIN = [comp("R", "R1", 1000, 1000), comp("R", "R2", 2000, 1000), comp("R", "R3", 1500, 500),
          wire(1000, 900, 2000, 900), wire(1500, 600, 1500, 900)]
PIN_IN_WIRE = [comp("R", "R1", 1000, 1000), comp("R", "R2", 1500, 1000), wire(500, 900, 1500, 900)]


class Drawings(unittest.TestCase):
    CASES = [
        ("a wire end inside a wire joins it on a legacy sheet",
         {"One": ("one.sch", legacy(*T_JOIN))},
         {"Net-R1.1": ["R1.1", "R2.1", "R3.2"]}),
        ("a wire end inside a wire stays apart on a KiCad 6 sheet",
         {"One": ("one.kicad_sch", modern(("R", "R1", 1000, 1000, 0), ("R", "R2", 2000, 1000, 0),
                                          ("R", "R3", 1500, 500, 0), ("W", 1000, 900, 2000, 900),
                                          ("W", 1500, 600, 1500, 900)))},
         {"Net-R1.1": ["R1.1", "R2.1"]}),
        ("a dot joins them on a KiCad 6 sheet",
         {"One": ("one.kicad_sch", modern(("R", "R1", 1000, 1000, 0), ("R", "R2", 2000, 1000, 0),
                                          ("R", "R3", 1500, 500, 0), ("W", 1000, 900, 2000, 900),
                                          ("W", 1500, 600, 1500, 900), junctions=[(1500, 900)]))},
         {"Net-R1.1": ["R1.1", "R2.1", "R3.2"]}),
        ("a pin inside a wire joins it on a legacy sheet",
         {"One": ("one.sch", legacy(*PIN_IN_WIRE))},
         {"Net-R1.1": ["R1.1", "R2.1"]}),
        ("a pin inside a wire stays apart on a KiCad 6 sheet",
         {"One": ("one.kicad_sch", modern(("R", "R1", 1000, 1000, 0), ("R", "R2", 1500, 1000, 0),
                                          ("W", 500, 900, 1500, 900)))},
         {}),
        ("a symbol turned by 90 degrees puts pin 1 to its left",
         {"One": ("one.kicad_sch", modern(("R", "R1", 1000, 1000, 90), ("R", "R2", 500, 1000, 0),
                                          ("W", 500, 900, 900, 1000)))},
         {"Net-R1.1": ["R1.1", "R2.1"]}),
        ("two bus entries that meet on the bus never join",
         {"One": ("one.sch", legacy(comp("R", "R1", 1000, 1000), comp("R", "R2", 1200, 1000),
                                    entry(1000, 900, 1100, 800), entry(1100, 800, 1200, 900)))},
         {}),
        ("a bus entry joins the wires at its ends",
         {"One": ("one.sch", legacy(comp("R", "R1", 1000, 1000), comp("R", "R2", 1200, 1300),
                                    entry(1000, 900, 1100, 1000), wire(1100, 1000, 1200, 1200)))},
         {"Net-R1.1": ["R1.1", "R2.1"]}),
        ("a local label joins a global label of its name on its own sheet only",
         {"One": ("one.sch", legacy(comp("R", "R1", 1000, 1000), comp("R", "R2", 2000, 1000),
                                    wire(1000, 900, 1000, 500), label("X", 1000, 700),
                                    wire(2000, 900, 2000, 500), glabel("X", 2000, 500))),
          "Two": ("two.sch", legacy(comp("R", "R3", 1000, 1000), comp("R", "R4", 2000, 1000),
                                    wire(1000, 900, 1000, 500), label("X", 1000, 500),
                                    wire(2000, 900, 2000, 500), label("X", 2000, 600)))},
         {"X": ["R1.1", "R2.1"], "X (Two)": ["R3.1", "R4.1"]}),
        ("bit labels of a bus join across sheets; other local labels stay on theirs",
         {"One": ("one.sch", legacy(comp("R", "R1", 1000, 1000), comp("R", "R2", 2000, 1000),
                                    wire(1000, 900, 1000, 500), label("A(1)", 1000, 500),
                                    wire(2000, 900, 2000, 500), label("B(1)", 2000, 500),
                                    label("A(0:3)", 3000, 3000))),
          "Two": ("two.sch", legacy(comp("R", "R3", 1000, 1000), comp("R", "R4", 2000, 1000),
                                    wire(1000, 900, 1000, 500), label("A(1)", 1000, 500),
                                    wire(2000, 900, 2000, 500), label("B(1)", 2000, 500)))},
         {"A(1)": ["R1.1", "R3.1"], "B(1) (One)": ["R2.1"], "B(1) (Two)": ["R4.1"]}),
        ("a wire labelled as a bus keeps the lines that branch off it apart",
         {"One": ("one.sch", legacy(comp("R", "R1", 1500, 1000), comp("R", "R2", 2500, 1000),
                                    wire(1000, 500, 2000, 500), wire(2000, 500, 3000, 500),
                                    glabel("IRQ(1:2)", 3000, 500), dot(1500, 500), dot(2500, 500),
                                    wire(1500, 500, 1500, 900), label("IRQ(1)", 1500, 700),
                                    wire(2500, 500, 2500, 900), label("IRQ(2)", 2500, 700)))},
         {"IRQ(1)": ["R1.1"], "IRQ(2)": ["R2.1"]}),
        ("a bus label on a wire that names its own line names only the bus",
         {"One": ("one.sch", legacy(comp("R", "R1", 1500, 1000), comp("R", "R2", 2500, 1000),
                                    wire(1000, 900, 1500, 900), glabel("FC(0:2)", 1000, 900),
                                    label("FC(2)", 1300, 900), wire(2500, 900, 2500, 600),
                                    label("FC(2)", 2500, 700)))},
         {"FC(2)": ["R1.1", "R2.1"]}),
        ("the digit labels on a connector's unnumbered pins number them",
         {"One": ("one.sch", legacy(comp("CONN", "J2", 1000, 1000), label("3", 900, 1000),
                                    label("1", 900, 1100), wire(500, 1000, 800, 1000), glabel("P", 500, 1000),
                                    wire(500, 1100, 800, 1100), glabel("Q", 500, 1100)))},
         {"P": ["J2.3"], "Q": ["J2.1"]}),
        ("power symbols and hidden power pins join their net across sheets",
         {"One": ("one.sch", legacy(comp("R", "R1", 1000, 1000), power("GND", "#PWR01", 1000, 900))),
          "Two": ("two.sch", legacy(comp("GATES", "U1", 1000, 1000, unit=2)))},
         {"GND": ["R1.1", "U1.7"]}),
        ("a no-connect mark on a pin, or on a stub from it, leaves the pin on no net",
         {"One": ("one.sch", legacy(comp("R", "R1", 1000, 1000), comp("R", "R2", 2000, 1000),
                                    noconn(1000, 900), wire(2000, 900, 2000, 700), noconn(2000, 700),
                                    wire(1000, 1100, 2000, 1100)))},
         {"Net-R1.2": ["R1.2", "R2.2"]}),
    ]

    def test_nets(self):
        for what, sheets, nets in self.CASES:
            with self.subTest(what):
                self.assertEqual(convert(sheets).block()["nets"], nets)

    def test_parts_carry_their_sheet_unit_and_pin_names(self):
        board = convert({"Gates": ("one.sch", legacy(comp("GATES", "U1", 1000, 1000, unit=2),
                                                     comp("CONN", "J2", 3000, 1000), label("3", 2900, 1000),
                                                     label("1", 2900, 1100)))})
        self.assertEqual(board.block()["parts"], {
            "J2": {"part": "CONN", "sheet": "Gates", "pins": {"1": "", "3": ""}},
            "U1": {"part": "GATES", "sheet": "Gates", "pins": {"3": "A", "4": "Y", "7": "GND"}}})

    def test_marked_pins(self):
        board = convert(self.CASES[-1][1])
        self.assertEqual(board.noconn_pins, {"R1.1", "R2.1"})

    def test_near_misses_are_told_not_joined(self):
        board = convert({"One": ("one.sch", legacy(
            comp("R", "R1", 1000, 1000), comp("R", "R2", 2000, 1000),
            wire(1000, 900, 1000, 500), glabel("WR", 1000, 500),
            wire(2000, 900, 2000, 500), glabel("WR*", 2000, 500)))})
        self.assertEqual(board.block()["nets"], {"WR": ["R1.1"], "WR*": ["R2.1"]})
        self.assertEqual(board.near_misses, [["WR", "WR*"]])

    def test_a_connector_pin_without_its_digit_fails(self):
        with self.assertRaisesRegex(converter.Problem, "J2"):
            convert({"One": ("one.sch", legacy(comp("CONN", "J2", 1000, 1000), label("3", 900, 1000)))})


REDRAW = os.environ.get("ORDUNE_REDRAW", "")
DATA = os.environ.get("ORDUNE_SOURCE_DATA", os.path.join(os.path.dirname(__file__), "..", "..", "Data"))


@unittest.skipUnless(os.path.isfile(os.path.join(REDRAW, converter.TOP_SHEET)),
                     f"the redraw is not at {REDRAW or '(ORDUNE_REDRAW unset)'}")
class Redraw(unittest.TestCase):
    def run_converter(self, seed):
        env = dict(os.environ, PYTHONHASHSEED=str(seed))
        done = subprocess.run([sys.executable, os.path.join(SCRIPTS, "se30_schematic.py"), REDRAW],
                              capture_output=True, env=env, check=True)
        return done.stdout, done.stderr

    def test_same_bytes_every_run(self):
        self.assertEqual(self.run_converter(1), self.run_converter(2))

    def test_shipped_block_is_what_the_converter_makes(self):
        block, _ = self.run_converter(0)
        with open(os.path.join(DATA, "se30.json"), encoding="utf-8") as f:
            shipped = json.load(f)["schematic"]
        self.assertEqual(shipped, json.loads(block),
                         "run scripts/se30_schematic.py REDRAW --board Data/se30.json")


if __name__ == "__main__":
    program = unittest.main(argv=sys.argv[:1], defaultTest=sys.argv[1:] or None, exit=False)
    result = program.result
    if result.testsRun and len(result.skipped) == result.testsRun:
        for _, reason in result.skipped[:1]:
            print(f"skipped: {reason}")
        sys.exit(77)
    sys.exit(0 if result.wasSuccessful() else 1)
