#!/usr/bin/env python3
"""Build the SE/30 board file's schematic block from the open KiCad redraw of its logic board.

Reads the top sheet, its sub-sheets (KiCad 5 legacy `.sch`, or `.kicad_sch` where a sheet was
saved by KiCad 6) and the symbol libraries beside them, works out which pins are joined, and
writes the "schematic" block: parts (reference -> part, sheet, pin number -> pin name) and nets
(net name -> pins as REF.PIN in natural order).

Connectivity follows KiCad 6's reading of the files:
- a pin's place is the library pin position put through the symbol's position, rotation and mirror;
- wires join at their ends and at junction dots; on a legacy sheet KiCad adds a dot wherever a
  pin or a wire end lies inside another wire, on a `.kicad_sch` sheet it does not;
- a label names the wire it sits on (anywhere along it) or the pin it sits on; local labels join
  within their sheet, global labels and power symbols across the board, and a local label joins
  a global label of the same name on its sheet (the top sheet gives its sheets no pins, so a
  hierarchical label would join only within its sheet; the redraw has none);
- bus entries join what touches their ends but never each other; buses themselves carry no net;
- a pin under a no-connect mark is on no net; a hidden power pin joins the net of its name.

Where the drawing departs from KiCad's syntax it is read as it plainly means:
- per-bit labels such as `A(7)` beside bus labels `A(0:31)` are one line across the sheets;
- a plain wire that carries a bus label such as `IRQ*(1:6)` (the interrupt lines of the CPU
  sheet) is read as a bus: the lines that branch off it stay separate;
- connectors whose library symbol has no pin numbers (J2, J3, J9, J10) take the digit label
  drawn on each pin as its number.
Names that plainly disagree between sheets are never joined: every near-miss is printed so a
person can decide.

Usage: se30_schematic.py REDRAW_DIR [--board FILE] [--out FILE]
  --board FILE  put the block into that board file's "schematic" key (the rest is kept)
  --out FILE    write the block alone to FILE (default: standard output)
Near-misses and other findings go to standard error.
"""

import argparse
import json
import os
import re
import sys
from collections import defaultdict

TOP_SHEET = "Macintosh SE30 Main Logic Board.sch"
CACHE_LIB = "Macintosh SE30 Main Logic Board-cache.lib"
SOURCE_ID = "se30-redraw"
TRUST = 3
SOURCE_NOTE = ("Worked out from the open KiCad redraw of drawing 050-0253-01 "
               "(mishimasensei/macse30mlb, MIT licence): every net as the redraw draws it.")

# Connectors whose library symbol carries no pin numbers: the digit label on each pin is its number.
NUMBERED_BY_LABEL = {"J2", "J3", "J9", "J10"}


class Problem(Exception):
    pass


# ---------------------------------------------------------------------------------------------
# Natural order, as the program sorts pins and nets: digit runs by value, other runs by code point.

def natural_key(text):
    key = []
    for run in re.findall(r"[0-9]+|[^0-9]+", text):
        if run.isdigit():
            value = int(run)
            key.append((0, value if value <= 9223372036854775807 else 0, ""))
        else:
            key.append((1, 0, run))
    return key


def natural_sorted(items, key=lambda x: x):
    return sorted(items, key=lambda item: natural_key(key(item)))


# ---------------------------------------------------------------------------------------------
# Symbol libraries

class LibPin:
    __slots__ = ("name", "number", "x", "y", "unit", "convert", "etype", "hidden", "dx", "dy")

    def __init__(self, name, number, x, y, unit, convert, etype, hidden, dx=0, dy=0):
        self.name, self.number, self.x, self.y = name, number, x, y
        self.unit, self.convert, self.etype, self.hidden = unit, convert, etype, hidden
        self.dx, self.dy = dx, dy   # from the pin's tip to where it meets the body, library axes


class LibSymbol:
    def __init__(self, name, power):
        self.name = name
        self.power = power
        self.pins = []

    def pins_of(self, unit, convert):
        return [p for p in self.pins if p.unit in (0, unit) and p.convert in (0, convert)]


def read_legacy_lib(path):
    symbols = {}
    current = None
    with open(path, encoding="utf-8") as f:
        for line in f:
            words = line.split()
            if not words:
                continue
            if words[0] == "DEF":
                current = LibSymbol(words[1], len(words) > 9 and words[9] == "P")
                symbols[words[1]] = current
            elif words[0] == "ENDDEF":
                current = None
            elif words[0] == "X" and current is not None:
                # X name number x y length orientation sizenum sizename unit convert etype [shape]
                shape = words[12] if len(words) > 12 else ""
                length = int(words[5])
                dx, dy = {"R": (length, 0), "L": (-length, 0), "U": (0, length), "D": (0, -length)}[words[6]]
                current.pins.append(LibPin(words[1], words[2], int(words[3]), int(words[4]),
                                           int(words[9]), int(words[10]), words[11],
                                           "N" in shape, dx, dy))
    return symbols


# ---------------------------------------------------------------------------------------------
# S-expressions of `.kicad_sch`

def parse_sexpr(text):
    tokens = re.findall(r'"(?:[^"\\]|\\.)*"|\(|\)|[^\s()"]+', text)
    stack = [[]]
    for tok in tokens:
        if tok == "(":
            stack.append([])
        elif tok == ")":
            done = stack.pop()
            stack[-1].append(done)
        elif tok.startswith('"'):
            stack[-1].append(Quoted(re.sub(r'\\(.)', r'\1', tok[1:-1])))
        else:
            stack[-1].append(tok)
    if len(stack) != 1 or len(stack[0]) != 1:
        raise Problem("unbalanced parentheses")
    return stack[0][0]


class Quoted(str):
    pass


def head(node):
    return node[0] if isinstance(node, list) and node else None


def children(node, name):
    return [c for c in node[1:] if head(c) == name]


def child(node, name):
    found = children(node, name)
    return found[0] if found else None


# ---------------------------------------------------------------------------------------------
# One sheet, reduced to what connects

class Sheet:
    def __init__(self, name, file, legacy):
        self.name = name
        self.file = file
        self.legacy = legacy        # KiCad 5 format: mils; else whole nanometres
        self.wires = []             # (x1, y1, x2, y2)
        self.entries = []           # bus entries (x1, y1, x2, y2)
        self.junctions = []
        self.noconns = []
        self.labels = []            # (text, x, y, kind) with kind "local" or "global"
        self.symbols = []           # Placed


class Placed:
    def __init__(self, ref, lib, value, unit, convert, pins, lines=()):
        self.ref, self.lib, self.value = ref, lib, value
        self.unit, self.convert = unit, convert
        self.pins = pins            # list of (LibPin, x, y): the pin's tip, where it connects
        self.lines = lines          # list of (LibPin, x, y, x2, y2): the whole pin, tip first


def legacy_transform(matrix, px, py, lx, ly):
    x1, y1, x2, y2 = matrix
    return px + x1 * lx + y1 * ly, py + x2 * lx + y2 * ly


def read_legacy_sheet(path, name, libs, stamp):
    sheet = Sheet(name, os.path.basename(path), True)
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    i = 0
    while i < len(lines):
        line = lines[i]
        words = line.split()
        if not words:
            i += 1
            continue
        if words[0] == "$Comp":
            comp = {}
            fields = {}
            i += 1
            body = []
            while not lines[i].startswith("$EndComp"):
                w = lines[i].split()
                if w and w[0] == "L":
                    comp["lib"], comp["ref"] = w[1], w[2]
                elif w and w[0] == "U":
                    comp["unit"], comp["convert"], comp["stamp"] = int(w[1]), int(w[2]), w[3]
                elif w and w[0] == "AR":
                    # The reference of this sheet's instance, when the symbol was annotated in place.
                    m = re.match(r'AR Path="([^"]*)" Ref="([^"]*)"', lines[i])
                    if m:
                        comp.setdefault("paths", {})[m.group(1)] = m.group(2)
                elif w and w[0] == "P":
                    comp["x"], comp["y"] = int(w[1]), int(w[2])
                elif w and w[0] == "F":
                    m = re.match(r'F\s+(\d+)\s+"((?:[^"\\]|\\.)*)"', lines[i])
                    if m:
                        fields[int(m.group(1))] = m.group(2)
                elif lines[i].startswith("\t"):
                    body.append(w)
                i += 1
            matrix = [int(v) for v in body[-1]]
            cache_name = comp["lib"].replace(":", "_")
            sym = libs.get(cache_name)
            if sym is None:
                raise Problem(f"{sheet.file}: no library symbol {comp['lib']} for {comp['ref']}")
            ref = comp.get("paths", {}).get(f"/{stamp}/{comp['stamp']}", fields.get(0, comp["ref"]))
            pins, pin_lines = [], []
            for p in sym.pins_of(comp["unit"], comp["convert"]):
                x, y = legacy_transform(matrix, comp["x"], comp["y"], p.x, p.y)
                ex, ey = legacy_transform(matrix, comp["x"], comp["y"], p.x + p.dx, p.y + p.dy)
                pins.append((p, x, y))
                pin_lines.append((p, x, y, ex, ey))
            sheet.symbols.append(Placed(ref, sym, fields.get(1, ""), comp["unit"], comp["convert"],
                                        pins, pin_lines))
        elif words[0] == "Wire" and len(words) >= 2:
            c = [int(v) for v in lines[i + 1].split()]
            if words[1] == "Wire":
                sheet.wires.append(tuple(c))
            i += 1
        elif words[0] == "Entry" and words[1] == "Wire":
            sheet.entries.append(tuple(int(v) for v in lines[i + 1].split()))
            i += 1
        elif words[0] == "Entry":
            raise Problem(f"{sheet.file}: bus-to-bus entries are not read")
        elif words[0] == "Connection":
            sheet.junctions.append((int(words[2]), int(words[3])))
        elif words[0] == "NoConn":
            sheet.noconns.append((int(words[2]), int(words[3])))
        elif words[0] == "Text" and words[1] in ("Label", "GLabel", "HLabel"):
            kind = {"Label": "local", "GLabel": "global", "HLabel": "hierarchical"}[words[1]]
            sheet.labels.append((lines[i + 1], int(words[2]), int(words[3]), kind))
            i += 1
        elif words[0] == "$Bitmap":
            while not lines[i].startswith("$EndBitmap"):
                i += 1
        elif words[0] == "$Sheet":
            raise Problem(f"{sheet.file}: nested sheets are not read")
        i += 1
    return sheet


def nm(value):
    """Millimetres as written in a `.kicad_sch` file, as whole nanometres (KiCad's own unit)."""
    return int(round(float(value) * 1000000))


def sexpr_transform(angle, mirror, px, py, lx, ly):
    # Library Y points up, the sheet's Y points down; rotation is counter-clockwise on the sheet.
    x, y = lx, -ly
    for _ in range((int(angle) // 90) % 4):
        x, y = y, -x
    if mirror == "x":
        y = -y
    elif mirror == "y":
        x = -x
    return px + x, py + y


def read_sexpr_symbol(node):
    name = str(node[1])
    power = child(node, "power") is not None or any(c == "power" for c in node[2:] if not isinstance(c, list))
    sym = LibSymbol(name, power)
    short = name.split(":")[-1]
    for sub in children(node, "symbol"):
        m = re.fullmatch(re.escape(short) + r"_(\d+)_(\d+)", str(sub[1]))
        unit, convert = (int(m.group(1)), int(m.group(2))) if m else (0, 0)
        for pin in children(sub, "pin"):
            at = child(pin, "at")
            hidden = "hide" in [c for c in pin[1:] if not isinstance(c, list)]
            pname = str(child(pin, "name")[1])
            pnum = str(child(pin, "number")[1])
            sym.pins.append(LibPin(pname, pnum, nm(at[1]), nm(at[2]), unit, convert, pin[1], hidden))
    return sym


SEXPR_ETYPE = {"power_in": "W"}


def read_sexpr_sheet(path, name):
    with open(path, encoding="utf-8") as f:
        root = parse_sexpr(f.read())
    sheet = Sheet(name, os.path.basename(path), False)
    libs = {}
    for sym in children(child(root, "lib_symbols"), "symbol"):
        lib = read_sexpr_symbol(sym)
        libs[lib.name] = lib
    refs = {}
    instances = child(root, "symbol_instances")
    for path_node in children(instances, "path") if instances else []:
        refs[str(path_node[1]).split("/")[-1]] = str(child(path_node, "reference")[1])
    for node in root[1:]:
        kind = head(node)
        if kind == "wire":
            pts = children(child(node, "pts"), "xy")
            sheet.wires.append((nm(pts[0][1]), nm(pts[0][2]), nm(pts[1][1]), nm(pts[1][2])))
        elif kind == "bus_entry":
            at, size = child(node, "at"), child(node, "size")
            x, y = nm(at[1]), nm(at[2])
            sheet.entries.append((x, y, x + nm(size[1]), y + nm(size[2])))
        elif kind == "junction":
            at = child(node, "at")
            sheet.junctions.append((nm(at[1]), nm(at[2])))
        elif kind == "no_connect":
            at = child(node, "at")
            sheet.noconns.append((nm(at[1]), nm(at[2])))
        elif kind in ("label", "global_label", "hierarchical_label"):
            at = child(node, "at")
            lk = {"label": "local", "global_label": "global", "hierarchical_label": "hierarchical"}[kind]
            sheet.labels.append((str(node[1]), nm(at[1]), nm(at[2]), lk))
        elif kind == "symbol":
            lib = libs[str(child(node, "lib_id")[1])]
            at = child(node, "at")
            mirror = child(node, "mirror")
            unit = int(child(node, "unit")[1]) if child(node, "unit") else 1
            convert = int(child(node, "convert")[1]) if child(node, "convert") else 1
            props = {str(p[1]): str(p[2]) for p in children(node, "property")}
            uuid = str(child(node, "uuid")[1])
            ref = refs.get(uuid, props.get("Reference", ""))
            pins = []
            for p in lib.pins_of(unit, convert):
                x, y = sexpr_transform(float(at[3]) if len(at) > 3 else 0, str(mirror[1]) if mirror else "",
                                       nm(at[1]), nm(at[2]), p.x, p.y)
                pins.append((p, x, y))
            sheet.symbols.append(Placed(ref, lib, props.get("Value", ""), unit, convert, pins))
    for sym in libs.values():
        for p in sym.pins:
            p.etype = SEXPR_ETYPE.get(p.etype, p.etype)
    return sheet


def read_top(folder, libs):
    sheets = []
    with open(os.path.join(folder, TOP_SHEET), encoding="utf-8") as f:
        text = f.read()
    for block in re.findall(r"\$Sheet\n(.*?)\$EndSheet", text, re.S):
        name = re.search(r'^F0 "([^"]*)"', block, re.M).group(1)
        stamp = re.search(r'^U (\S+)', block, re.M).group(1)
        file = re.search(r'^F1 "([^"]*)"', block, re.M).group(1)
        if re.search(r"^F[2-9]", block, re.M):
            raise Problem(f"{TOP_SHEET}: sheet pins are not read")
        path = os.path.join(folder, file)
        modern = os.path.splitext(path)[0] + ".kicad_sch"
        if os.path.exists(modern):
            # KiCad 6 saved this sheet in its own format beside the name the top sheet still gives.
            sheets.append(read_sexpr_sheet(modern, name))
        elif os.path.exists(path):
            sheets.append(read_legacy_sheet(path, name, libs, stamp))
        else:
            raise Problem(f"{TOP_SHEET} names {file}, which is missing")
    return sheets


# ---------------------------------------------------------------------------------------------
# Geometry

def on_segment(x, y, w):
    """True when (x, y) lies on the wire, ends included."""
    x1, y1, x2, y2 = w
    if (x - x1) * (y2 - y1) != (y - y1) * (x2 - x1):
        return False
    return min(x1, x2) <= x <= max(x1, x2) and min(y1, y2) <= y <= max(y1, y2)


def inside(x, y, w):
    """True when (x, y) lies on the wire but is neither of its ends."""
    return on_segment(x, y, w) and (x, y) != (w[0], w[1]) and (x, y) != (w[2], w[3])


class Union:
    def __init__(self):
        self.parent = {}

    def add(self, a):
        self.parent.setdefault(a, a)

    def find(self, a):
        self.add(a)
        while self.parent[a] != a:
            self.parent[a] = self.parent[self.parent[a]]
            a = self.parent[a]
        return a

    def join(self, a, b):
        ra, rb = self.find(a), self.find(b)
        if ra != rb:
            if ra < rb:
                ra, rb = rb, ra
            self.parent[ra] = rb


# ---------------------------------------------------------------------------------------------
# The drawing's own conventions

BIT = re.compile(r"^(.+)\((\d+)\)$")
RANGE = re.compile(r"^(.+)\((\d+):(\d+)\)$")


def squash(name):
    """The form in which two names that plainly mean one signal look alike."""
    return re.sub(r"[*~{}\s]", "", name).upper()


def plain_pin_name(name):
    return "" if name == "~" else name


class Board:
    def __init__(self, sheets):
        self.sheets = sheets
        self.findings = []        # what a person should look at, in words
        self.near_misses = []     # lists of names that plainly mean one signal, kept apart
        self.parts = {}
        self.nets = {}
        self.noconn_pins = set()  # "REF.PIN" of pins marked not connected
        self.lone = []            # "REF.PIN" of pins on no net that no mark flags
        self.build()

    def note(self, text):
        self.findings.append(text)

    # Connectors whose symbols have no pin numbers: the digit label drawn on each pin's line.
    def numbers_by_label(self, sheet):
        numbers, used = {}, set()
        for placed in sheet.symbols:
            if placed.ref not in NUMBERED_BY_LABEL:
                continue
            if not placed.lines:
                raise Problem(f"{placed.ref} on {sheet.name}: its pins' digit labels are read on legacy sheets only")
            for p, x, y, ex, ey in placed.lines:
                found = [(i, t) for i, (t, lx, ly, kind) in enumerate(sheet.labels)
                         if kind == "local" and t.isdigit() and on_segment(lx, ly, (x, y, ex, ey))]
                if len(found) != 1:
                    raise Problem(f"{placed.ref} on {sheet.name}: the pin at {x},{y} has "
                                  f"{len(found)} digit labels")
                numbers[(placed.ref, x, y)] = found[0][1]
                used.add(found[0][0])
        return numbers, used

    # A plain wire that carries a range label such as IRQ*(1:6) and no line's own label is drawn
    # where a bus belongs: it and the wires that carry it on in a straight line, up to the next
    # labelled wire, join nothing. (A range label on a wire that also names its line, as where a
    # wire crosses its bus, only names the bus.)
    def wire_buses(self, sheet):
        wires = sheet.wires
        labelled = {i for i, w in enumerate(wires)
                    for t, x, y, _ in sheet.labels if on_segment(x, y, w) and not RANGE.match(t)}
        bus = set()
        for t, x, y, _ in sheet.labels:
            if not RANGE.match(t):
                continue
            todo = [i for i, w in enumerate(wires) if on_segment(x, y, w)]
            if not todo or any(i in labelled for i in todo):
                continue
            while todo:
                i = todo.pop()
                if i in bus:
                    continue
                bus.add(i)
                a = wires[i]
                for j, b in enumerate(wires):
                    if j in bus or j in labelled:
                        continue
                    ends_meet = {(a[0], a[1]), (a[2], a[3])} & {(b[0], b[1]), (b[2], b[3])}
                    straight = (a[2] - a[0]) * (b[3] - b[1]) == (a[3] - a[1]) * (b[2] - b[0])
                    if ends_meet and straight:
                        todo.append(j)
            self.note(f"{sheet.name}: the wire labelled {t} is read as a bus")
        return bus

    def build(self):
        u = Union()
        bus_names = {RANGE.match(t).group(1) for s in self.sheets for t, _, _, _ in s.labels if RANGE.match(t)}
        names = defaultdict(set)    # name key -> nodes it names
        marks = []                  # no-connect marks
        pin_nodes = []              # (node, ref, number)

        for si, sheet in enumerate(self.sheets):
            numbers, used_labels = self.numbers_by_label(sheet)
            bus = self.wire_buses(sheet)
            wires = [(i, w) for i, w in enumerate(sheet.wires) if i not in bus]
            points = defaultdict(list)      # position -> nodes with a connection point there
            for i, w in wires:
                u.add((si, "w", i))
                points[(w[0], w[1])].append((si, "w", i))
                points[(w[2], w[3])].append((si, "w", i))

            pins = [(placed, p, x, y) for placed in sheet.symbols for p, x, y in placed.pins]
            junctions = set(sheet.junctions)
            if sheet.legacy:
                # KiCad 6 puts a dot wherever a legacy sheet has a pin or a wire end inside a wire.
                ends = [(x, y) for _, _, x, y in pins]
                ends += [e for _, w in wires for e in ((w[0], w[1]), (w[2], w[3]))]
                junctions |= {e for e in ends if any(inside(e[0], e[1], w) for _, w in wires)}
            for x, y in junctions:
                points[(x, y)].extend((si, "w", i) for i, w in wires if inside(x, y, w))

            for i, e in enumerate(sheet.entries):
                u.add((si, "e", i))
                points[(e[0], e[1])].append((si, "e", i))
                points[(e[2], e[3])].append((si, "e", i))

            for x, y in sheet.noconns:
                u.add((si, "nc", x, y))
                points[(x, y)].append((si, "nc", x, y))
                marks.append((si, "nc", x, y))

            for placed, p, x, y in pins:
                if placed.lib.power:
                    n = (si, "pwr", placed.ref, x, y)
                    u.add(n)
                    points[(x, y)].append(n)
                    if p.etype == "W":
                        names[("power", placed.value)].add(n)
                        if placed.value != p.name:
                            self.note(f"{sheet.name}: power symbol {placed.value} has the pin {p.name}")
                    continue
                if placed.ref.startswith("#"):
                    continue        # a flag, not a part
                number = numbers.get((placed.ref, x, y), p.number)
                part = self.parts.setdefault(placed.ref, {"part": placed.value, "sheet": sheet.name, "pins": {}})
                if part["sheet"] != sheet.name:
                    self.note(f"{placed.ref} is drawn on {part['sheet']} and on {sheet.name}")
                part["pins"][number] = plain_pin_name(p.name)
                if p.hidden and p.etype == "N":
                    self.noconn_pins.add(f"{placed.ref}.{number}")
                    continue
                n = (si, "pin", placed.ref, number, x, y)
                u.add(n)
                pin_nodes.append((n, placed.ref, number))
                if p.etype == "N":
                    marks.append(n)     # a pin of the type "not connected" carries its own mark
                points[(x, y)].append(n)
                if p.hidden and p.etype == "W":
                    names[("power", p.name)].add(n)

            for i, (text, x, y, kind) in enumerate(sheet.labels):
                if i in used_labels:
                    continue
                n = (si, "l", i)
                u.add(n)
                points[(x, y)].append(n)
                on_bus = False
                for wi, w in enumerate(sheet.wires):
                    if on_segment(x, y, w):
                        if wi in bus:
                            on_bus = True
                        elif inside(x, y, w):
                            u.join(n, (si, "w", wi))
                if on_bus or RANGE.match(text):
                    continue        # a bus's own label names no single line
                bit = BIT.match(text)
                if kind == "global":
                    names[("global", text)].add(n)
                elif kind == "local" and bit and bit.group(1) in bus_names:
                    names[("bit", text)].add(n)
                else:
                    names[("local", si, text)].add(n)

            for here in points.values():
                # Everything at one point joins, but bus entries only through something else.
                anchor = next((n for n in here if n[1] != "e"), None)
                if anchor is not None:
                    for n in here:
                        u.join(anchor, n)

        # A local label joins a global label of the same name on its own sheet.
        global_sheets = defaultdict(set)
        for key, nodes in names.items():
            if key[0] == "global":
                global_sheets[key[1]] |= {n[0] for n in nodes}
        for key in [k for k in names if k[0] == "local"]:
            if key[1] in global_sheets[key[2]]:
                names[("global", key[2])] |= names.pop(key)
        for nodes in names.values():
            first = min(nodes)
            for n in nodes:
                u.join(first, n)

        carried = defaultdict(set)
        for key in names:
            carried[u.find(min(names[key]))].add(key)
        groups = defaultdict(list)
        for n, ref, number in pin_nodes:
            groups[u.find(n)].append(f"{ref}.{number}")

        # A no-connect mark on a pin, or on a wire that reaches one pin and nothing else, leaves
        # that pin on no net.
        for mark in marks:
            root = u.find(mark)
            pins = groups.get(root, [])
            where = f"{self.sheets[mark[0]].name}: the no-connect mark at {mark[-2]},{mark[-1]}"
            if root in carried:
                self.note(f"{where} is on the named line {sorted(k[-1] for k in carried[root])[0]}")
            elif len(pins) == 1:
                self.noconn_pins.add(pins[0])
                del groups[root]
            elif pins:
                self.note(f"{where} joins the pins " + ", ".join(natural_sorted(pins)))
            else:
                self.note(f"{where} touches no pin")

        # A net takes its best name: a power name, then a global or bit label, then a local label,
        # which carries its sheet's name in brackets when the plain name also stands elsewhere.
        rank = {"power": 0, "global": 1, "bit": 1, "local": 2}
        wide = {k[-1] for k in names if rank[k[0]] < 2}
        local_sheets = defaultdict(set)
        for key in names:
            if key[0] == "local":
                local_sheets[key[2]].add(key[1])
        seen_pins = {}
        carried_by_net = {}
        for root, pins in groups.items():
            keys = carried.get(root, set())
            if keys:
                best = min(rank[k[0]] for k in keys)
                texts = natural_sorted({k[-1] for k in keys if rank[k[0]] == best})
                if len({k[-1] for k in keys}) > 1:
                    self.note("the wires join the names " + ", ".join(natural_sorted({k[-1] for k in keys}))
                              + " on one net")
                name = texts[0]
                if best == 2:
                    si = min(k[1] for k in keys if k[-1] == name)
                    if len(local_sheets[name]) > 1 or name in wide:
                        name = f"{name} ({self.sheets[si].name})"
            elif len(pins) < 2:
                self.lone.extend(pins)
                continue
            else:
                name = "Net-" + natural_sorted(pins)[0]
            if name in self.nets:
                raise Problem(f"two nets would be named {name}")
            self.nets[name] = natural_sorted(pins)
            carried_by_net[name] = {k[-1] for k in keys}
            for pin in pins:
                if pin in seen_pins:
                    self.note(f"{pin} is on {seen_pins[pin]} and on {name}")
                seen_pins[pin] = name

        self.find_near_misses(carried_by_net)

    def find_near_misses(self, carried_by_net):
        """Names that plainly mean one signal but stand on different nets: the same name, or one
        that differs only in its active-low star, overbar marks, spaces or letter case."""
        alike = defaultdict(set)
        for net, texts in carried_by_net.items():
            for text in texts | {net}:
                alike[squash(re.sub(r" \(.*\)$", "", text))].add(net)
        misses = {tuple(natural_sorted(nets)) for nets in alike.values() if len(nets) > 1}
        self.near_misses = natural_sorted([list(m) for m in misses], key=lambda v: v[0])

    def block(self):
        parts = {}
        for ref in natural_sorted(self.parts):
            part = self.parts[ref]
            pins = {num: part["pins"][num] for num in natural_sorted(part["pins"])}
            parts[ref] = {"part": part["part"], "sheet": part["sheet"], "pins": pins}
        nets = {name: self.nets[name] for name in natural_sorted(self.nets)}
        return {"sources": [SOURCE_ID], "trust": TRUST, "source_note": SOURCE_NOTE,
                "parts": parts, "nets": nets}


def convert(folder):
    libs = read_legacy_lib(os.path.join(folder, CACHE_LIB))
    return Board(read_top(folder, libs))


def dumps(value):
    return json.dumps(value, indent=2, ensure_ascii=False) + "\n"


def main(argv=None):
    args = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    args.add_argument("redraw")
    args.add_argument("--board")
    args.add_argument("--out")
    opts = args.parse_args(argv)
    try:
        board = convert(opts.redraw)
    except (OSError, Problem, ValueError, IndexError, KeyError) as e:
        print(f"se30_schematic: {e}", file=sys.stderr)
        return 1
    block = board.block()
    for text in board.findings:
        print("note: " + text, file=sys.stderr)
    for variants in board.near_misses:
        print("near-miss, kept apart: " + "  ".join(variants), file=sys.stderr)
    if board.lone:
        print("pins the drawing leaves alone: " + ", ".join(natural_sorted(board.lone)), file=sys.stderr)
    pins = sum(len(v) for v in block["nets"].values())
    print(f"{len(block['parts'])} parts, {len(block['nets'])} nets, {pins} pins on nets, "
          f"{len(board.noconn_pins)} pins marked not connected", file=sys.stderr)
    if opts.board:
        with open(opts.board, encoding="utf-8") as f:
            whole = json.load(f)
        whole["schematic"] = block
        text = dumps(whole)
        target = opts.board
    else:
        text = dumps(block)
        target = opts.out
    if target:
        tmp = target + ".tmp"
        with open(tmp, "w", encoding="utf-8") as f:
            f.write(text)
        os.replace(tmp, target)
    else:
        sys.stdout.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
