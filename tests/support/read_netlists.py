"""Reads a KiCad netlist and a CSV netlist back with readers nobody here wrote (python3-sexpdata and
Python's csv module) and compares them with the schematic they were exported from.

Usage: read_netlists.py NETLIST.net NETLIST.csv EXPECTED.json
EXPECTED.json holds "design" (source, date, comment), "components" ([ref, value, description], in
order), "nets" ([name, [[ref, pin], ...]], in order) and "csv" (the rows, header first). Every reference
a node names must be a component, as for a layout tool loading the netlist.
Exits 0 when everything matches; otherwise prints what differs and exits 1."""

import csv
import json
import sys

import sexpdata


def symbol(value):
    return value.value() if isinstance(value, sexpdata.Symbol) else None


def field(form, name):
    """The first sub-form of form whose head is the symbol name, or None."""
    for item in form[1:]:
        if isinstance(item, list) and item and symbol(item[0]) == name:
            return item
    return None


def text(form, name):
    found = field(form, name)
    if found is None or len(found) != 2 or not isinstance(found[1], str):
        raise ValueError(f"no string ({name} ...) in {form!r}")
    return found[1]


def read_kicad(path):
    with open(path, encoding="utf-8", newline="") as f:
        tree = sexpdata.loads(f.read())
    if symbol(tree[0]) != "export" or text(tree, "version") != "E":
        raise ValueError("not a version E export")
    design = field(tree, "design")
    comment = field(design, "comment")
    got = {
        "design": [text(design, "source"), text(design, "date"), text(comment, "value")],
        "components": [],
        "nets": [],
    }
    for comp in field(tree, "components")[1:]:
        libsource = field(comp, "libsource")
        if text(libsource, "part") != text(comp, "value") or text(libsource, "lib") != "ordune":
            raise ValueError(f"libsource does not match its component: {comp!r}")
        got["components"].append([text(comp, "ref"), text(comp, "value"), text(libsource, "description")])
    refs = {ref for ref, _, _ in got["components"]}
    for number, net in enumerate(field(tree, "nets")[1:], start=1):
        if text(net, "code") != str(number):
            raise ValueError(f"net {number} has the code {text(net, 'code')!r}")
        nodes = [[text(node, "ref"), text(node, "pin")] for node in net[1:]
                 if isinstance(node, list) and symbol(node[0]) == "node"]
        # A layout tool loading the netlist stops at a node whose reference is no component.
        for ref, _ in nodes:
            if ref not in refs:
                raise ValueError(f"Cannot find component with ref {ref!r} (net {text(net, 'name')!r})")
        got["nets"].append([text(net, "name"), nodes])
    return got


def read_csv(path):
    with open(path, encoding="utf-8", newline="") as f:
        return [row for row in csv.reader(f)]


def main():
    kicad_path, csv_path, expected_path = sys.argv[1:4]
    with open(expected_path, encoding="utf-8") as f:
        expected = json.load(f)
    got = read_kicad(kicad_path)
    got["csv"] = read_csv(csv_path)
    failed = False
    for key in ("design", "components", "nets", "csv"):
        if got[key] != expected[key]:
            failed = True
            print(f"{key} differs:\n  read back: {got[key]!r}\n  expected:  {expected[key]!r}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
