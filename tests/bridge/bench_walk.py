#!/usr/bin/python3
"""Walks a bench job through a running Ordune and the pretend hub beside it (hub_sim.py), through the
desktop's accessibility bus only, as a screen reader's user does: by the names, texts, states and
actions the program gives its controls, never by places on the screen.

The job, step by step:
- connects to the hub in the sidebar;
- switches the pretend Mac on from the Start-up screen and plugs in the pretend card;
- hears every row of the Reports screen as a sentence;
- walks the Repair screen to its advice, keeping a reading made by hand on the way;
- adds a label picture (made here, with a serial number in it) on the Capture screen, has it read,
  confirms the serial and finishes the capture;
- finds the capture's entry on the Board Log screen;
- saves a share folder from the Share screen and checks that it holds the entry and not the serial.

Each step is waited for with a generous limit, never a fixed pause, and says so when it passes. The
first step that does not come in time ends the walk: it is named, what was on show is listed, and a
picture of the screen is kept in the --shots folder. Exits 0 when the whole job went through, 1 on a
missed step, 2 when the program cannot be reached.

Run by scripts/bridge-test.sh on a program just started, before the screen walk of walk_screens.py.
"""

import argparse
import json
import os
import re
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

# The screen walk beside this file is read as it stands, leaving no compiled copy in the tree.
sys.dont_write_bytecode = True
from walk_screens import Walk  # noqa: E402

# What the pretend hub's start-up comes to on the Reports screen, row by row: the stages, and under
# them each test's id, its result, its title from the library's test table and the words of its detail.
REPORT_ROWS = [
    "Stage A · no RAM",
    "A1 passed. Processor registers and instructions",
    "A2 passed. Processor exceptions",
    "A3 failed. ROM byte lanes. ROM byte lane 1 (D23–D16) reads wrong",
    "A5 passed. VIA 1 registers",
    "Stage B · RAM",
    "B0 skipped. Stack memory at the start of bank A. Skipped: something it needs failed first.",
]

# The serial number printed on the label picture; a face and characters the text reader tells apart.
SERIAL = "G2K4R7N3"
LABEL_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf"

TEXT_ROLES = {pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY}
ROW_ROLES = {pyatspi.ROLE_TABLE_CELL, pyatspi.ROLE_TREE_ITEM, pyatspi.ROLE_LIST_ITEM}


def objects(value):
    """Every JSON object within a decoded JSON value, outermost first."""
    if isinstance(value, dict):
        yield value
        for inner in value.values():
            yield from objects(inner)
    elif isinstance(value, list):
        for inner in value:
            yield from objects(inner)


class Missed(Exception):
    """A step that did not come: its name and what was waited for."""

    def __init__(self, step, awaited):
        super().__init__(f"{step}: {awaited}")
        self.step = step
        self.awaited = awaited


class BenchWalk(Walk):
    def __init__(self, name, limit, hub, scratch, shots):
        super().__init__(name, limit, stops=0)
        self.hub = hub
        self.scratch = scratch
        self.shots = shots
        self.frame = None
        self.started = time.monotonic()
        self.last = self.started
        self.passed = 0

    # Finding things ------------------------------------------------------------------------------

    def windows(self):
        """The program's windows on show: the main window, and any dialog or alert over it."""
        out = []
        try:
            app = self.frame.parent
            for i in range(app.childCount):
                window = app.getChildAtIndex(i)
                if window is not None and window.getState().contains(pyatspi.STATE_SHOWING):
                    out.append(window)
        except Exception:
            pass
        return out

    def dialogs(self):
        return [w for w in self.windows() if not self.same(w, self.frame)]

    @staticmethod
    def showing(root):
        """Every object on show under root, depth first; the items of a combo box's list are passed
        over, those of other lists and tables taken."""
        out = []
        stack = [root]
        while stack:
            obj = stack.pop()
            try:
                if not obj.getState().contains(pyatspi.STATE_SHOWING):
                    continue
                out.append(obj)
                if obj.getRole() == pyatspi.ROLE_COMBO_BOX:
                    continue
                children = [obj.getChildAtIndex(i) for i in range(obj.childCount)]
            except Exception:
                continue
            stack.extend(reversed([c for c in children if c is not None]))
        return out

    def find(self, roles, name=None, starts=None, within=None, enabled=False):
        """The first object on show (in the main window, or `within`) of one of the roles, named
        exactly `name` or starting with `starts`."""
        for obj in self.showing(within or self.frame):
            try:
                if obj.getRole() not in roles:
                    continue
                said = obj.name
                if name is not None and said != name:
                    continue
                if starts is not None and not said.startswith(starts):
                    continue
                if enabled and not obj.getState().contains(pyatspi.STATE_ENABLED):
                    continue
                return obj
            except Exception:
                continue
        return None

    def button(self, name, within=None):
        return self.find({pyatspi.ROLE_PUSH_BUTTON}, name=name, within=within, enabled=True)

    def label(self, starts, within=None):
        obj = self.find({pyatspi.ROLE_LABEL, pyatspi.ROLE_STATIC}, starts=starts, within=within)
        return obj.name if obj is not None else None

    def value_of(self, title):
        """The text of the label after the label reading `title`: the value of a row of a form."""
        title_label = self.find({pyatspi.ROLE_LABEL}, name=title)
        if title_label is None:
            return None
        parent = title_label.parent
        siblings = [parent.getChildAtIndex(i) for i in range(parent.childCount)]
        for i, sibling in enumerate(siblings[:-1]):
            if self.same(sibling, title_label):
                after = siblings[i + 1]
                return after.name if after is not None and after.getRole() == pyatspi.ROLE_LABEL else None
        return None

    # Acting ----------------------------------------------------------------------------------------

    def act(self, step, obj, *names):
        """Does the first of the named actions the object offers, as a screen reader's user does."""
        wanted = names or ("press", "click", "activate")
        try:
            action = obj.queryAction()
            offered = [action.getName(i) for i in range(action.nActions)]
        except Exception as error:
            raise Missed(step, f"{self.describe(obj)} offers no actions ({error})") from error
        for name in wanted:
            for i, each in enumerate(offered):
                if each.lower() == name.lower():
                    action.doAction(i)
                    return
        raise Missed(step, f"{self.describe(obj)} offers none of {list(wanted)}, only {offered}")

    def type_into(self, step, obj, text):
        """Puts the text in a field through its editable text, and checks that the field took it."""
        try:
            obj.queryEditableText().setTextContents(text)
        except Exception as error:
            raise Missed(step, f"{self.describe(obj)} would not take text ({error})") from error
        self.settle(lambda: obj.queryText().getText(0, -1) == text, 30,
                    step, f"{self.describe(obj)} to read '{text}'")

    def on_tab(self, title):
        """Whether the screen of the tab titled `title` is on show: its tab reports itself selected, or
        (Qt 6.4) focused."""
        tabs = self.tabs(self.frame)
        for index in range(tabs.childCount):
            tab = tabs.getChildAtIndex(index)
            if tab is not None and tab.getRole() == pyatspi.ROLE_PAGE_TAB and tab.name == title:
                states = tab.getState()
                return states.contains(pyatspi.STATE_SELECTED) or states.contains(pyatspi.STATE_FOCUSED)
        return False

    def show(self, title):
        """Shows the screen of the tab titled `title`."""
        step = f"{title} shown"

        def chosen():
            if self.on_tab(title):
                return True
            tabs = self.tabs(self.frame)
            pages = [tabs.getChildAtIndex(i) for i in range(tabs.childCount)]
            pages = [tab for tab in pages if tab is not None and tab.getRole() == pyatspi.ROLE_PAGE_TAB]
            for index, tab in enumerate(pages):
                if tab.name == title:
                    self.choose(tabs, tab, index)
            return False

        self.settle(chosen, 60, step, f"the tab '{title}' to be chosen")

    # Waiting -------------------------------------------------------------------------------------

    def settle(self, check, seconds, step, awaited):
        """Waits until check() gives something true and returns it; a step that does not come in
        `seconds` (or before the walk's limit) is missed. Looks again every quarter of a second,
        letting the bus deliver meanwhile."""
        context = GLib.MainContext.default()
        end = min(time.monotonic() + seconds, self.deadline)
        while True:
            try:
                found = check()
            except Missed:
                raise
            except Exception:
                found = None
            if found:
                return found
            if time.monotonic() >= end:
                raise Missed(step, f"waited {seconds:.0f} s for {awaited}")
            pause = time.monotonic() + 0.25
            while time.monotonic() < pause:
                if not context.iteration(False):
                    time.sleep(0.02)

    def passes(self, step, words):
        now = time.monotonic()
        self.passed += 1
        print(f"bench walk: {step} — {words} ({now - self.last:.1f} s)", flush=True)
        self.last = now

    def notice(self, step, starts, seconds=60):
        """Waits for the program's notice beginning with `starts`, answers OK, and gives its text."""

        def alert():
            for window in self.dialogs():
                text = self.label(starts, within=window)
                if text is not None:
                    return window, text
            return None

        window, text = self.settle(alert, seconds, step, f"a notice starting '{starts}'")
        ok = self.settle(lambda: self.button("OK", within=window), 30, step, "the notice's OK button")
        self.act(step, ok)
        self.settle(lambda: not any(self.same(window, w) for w in self.dialogs()), 30, step, "the notice to go")
        return text

    def answer_file_panel(self, step, path, accept):
        """Answers the desktop's file panel as its user does: the path typed into its name field, then
        its accept button pressed."""

        def panel():
            for window in self.dialogs():
                for obj in self.showing(window):
                    try:
                        if obj.getRole() in TEXT_ROLES and obj.getState().contains(pyatspi.STATE_EDITABLE) \
                                and re.match(r"(File name|Directory)", obj.name):
                            return window, obj
                    except Exception:
                        continue
            return None

        window, field = self.settle(panel, 60, step, "a file panel with a name field")
        self.type_into(step, field, path)
        button = self.settle(lambda: self.button(accept, within=window), 30, step, f"the panel's '{accept}' button")
        self.act(step, button)
        self.settle(lambda: not any(self.same(window, w) for w in self.dialogs()), 60, step, "the panel to close")

    # The job ---------------------------------------------------------------------------------------

    def connect(self):
        step = "connected"
        host, port = self.hub
        address = self.settle(lambda: self.find(TEXT_ROLES, name="Address"), 60, step, "the sidebar's Address field")
        self.type_into(step, address, host)
        self.type_into(step, self.find(TEXT_ROLES, name="Port"), port)
        self.act(step, self.settle(lambda: self.button("Connect"), 30, step, "the Connect button"))
        said = self.settle(lambda: self.label("Connected to the simulator"), 60, step,
                           "the sidebar to say 'Connected to the simulator'")
        firmware = self.settle(lambda: self.value_of("Firmware"), 60, step, "the hub's greeting in the sidebar")
        self.passes(step, f"{said}, firmware {firmware}")

    def power_on(self):
        self.show("Start-up")
        step = "powered on"
        choice = self.settle(lambda: self.find({pyatspi.ROLE_RADIO_BUTTON}, name="Full tests, then stop"), 30,
                             step, "the choice 'Full tests, then stop'")
        self.act(step, choice, "toggle", "press")
        self.settle(lambda: choice.getState().contains(pyatspi.STATE_CHECKED), 30, step,
                    "'Full tests, then stop' to be chosen")
        self.act(step, self.settle(lambda: self.button("Switch the pretend Mac on"), 30, step,
                                   "the enabled button 'Switch the pretend Mac on'"))
        started = self.settle(lambda: self.label("The Mac last started from Ordune ROM."), 60, step,
                              "the line 'The Mac last started from Ordune ROM.'")
        counts = ("Passed", "Failed", "Skipped")
        self.settle(lambda: [self.value_of(c) for c in counts] == ["3", "1", "1"], 60, step,
                    "the sidebar to count Passed 3, Failed 1, Skipped 1")
        self.passes(step, f"{started} Passed 3, failed 1, skipped 1")

        step = "card plugged in"
        self.act(step, self.settle(lambda: self.button("Plug In the Pretend Card"), 30, step,
                                   "the button 'Plug In the Pretend Card'"))
        card = self.settle(lambda: self.label("Pretend probe, generic card"), 60, step, "the card's words")
        reading = self.settle(lambda: self.label("1. +5 V at the card: 5.02 V"), 60, step, "the card's first reading")
        self.passes(step, f"{card}; {reading}")

    def reports(self):
        self.show("Reports")
        step = "reports heard"

        def said():
            """What the list named "Reports" says, row by row; None without such a list."""
            view = self.find({pyatspi.ROLE_TREE, pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_TABLE}, name="Reports")
            if view is None:
                return None
            rows = [view.getChildAtIndex(i) for i in range(view.childCount)]
            return [row.name for row in rows if row is not None and row.getRole() in ROW_ROLES]

        try:
            self.settle(lambda: said() == REPORT_ROWS, 60, step, "the stages and a row for every report, in order")
        except Missed as missed:
            heard = said()
            heard = "no list named 'Reports'" if heard is None else " | ".join(heard) or "nothing"
            raise Missed(step, f"{missed.awaited}; the list says: {heard}") from missed
        self.passes(step, f"{len(REPORT_ROWS)} rows")
        for row in REPORT_ROWS:
            print(f"    {row}", flush=True)

    def repair(self):
        self.show("Repair")
        step = "repair advice"
        for answer in ("It starts, but something misbehaves or it crashes", "No picture on the built-in video"):
            self.act(step, self.settle(lambda: self.button(answer), 60, step, f"the answer '{answer}'"))
        waiting = self.settle(lambda: self.label("Waiting for Ordune's test C10"), 60, step,
                              "the walk to wait for test C10")
        value = self.settle(lambda: self.find(TEXT_ROLES, name="Value"), 30, step, "the measurement card's Value")
        self.type_into(step, value, "5.02")
        self.act(step, self.settle(lambda: self.button("Save the Reading"), 30, step, "the button 'Save the Reading'"))
        kept = self.notice(step, "Reading kept.")
        advice = self.settle(lambda: self.label("Video memory is good."), 60, step, "the advice after C10 passes")
        failure = self.settle(lambda: self.label("A3: ROM byte lane 1 (D23–D16) reads wrong"), 30, step,
                              "the last failure under the advice")
        by_hand = self.settle(lambda: self.label("C10 passed, by hand"), 30, step, "the hand result in 'So far'")
        self.passes(step, f"{waiting}; {kept} {advice} / {failure} / {by_hand}")

    def label_picture(self):
        """A photo of a label: the serial and a line of small print, dark on a grey ground with a
        little grain, large and sharp enough for a close shot."""
        path = os.path.join(self.scratch, "label.png")
        subprocess.run(["convert", "-size", "1800x900", "xc:gray(200)", "-attenuate", "0.35", "+noise", "Gaussian",
                        "-font", LABEL_FONT, "-fill", "gray(25)", "-pointsize", "110",
                        "-annotate", "+110+330", f"S/N: {SERIAL}", "-pointsize", "70",
                        "-annotate", "+110+560", "Made in Ireland", path], check=True, timeout=120)
        return path

    def capture(self):
        self.show("Capture")
        step = "capture finished"
        picture = self.label_picture()
        self.act(step, self.settle(lambda: self.button("Add a Picture… (Every label)"), 30, step,
                                   "the button 'Add a Picture… (Every label)'"))
        self.answer_file_panel(step, picture, "Open")
        read = self.settle(lambda: self.button("Read It (Every label)"), 60, step,
                           "the label picture to be kept (a 'Read It (Every label)' button)")
        self.act(step, read)
        line = f"Serial label: {SERIAL}"
        confirm = self.settle(lambda: self.button(f"Confirm ({line})"), 300, step, f"the reading '{line}'")
        self.act(step, confirm)
        key = self.settle(lambda: self.label(f"This board's log: Serial label {SERIAL}"), 60, step,
                          "the key line to name the serial")
        self.act(step, self.settle(lambda: self.button("Finish"), 30, step, "the Finish button"))
        finished = self.notice(step, f"Finished. The Inspected entry is in the log for Serial label {SERIAL}.")
        self.passes(step, f"{key}; {finished}")

    def board_log(self):
        step = "log entry seen"

        def entries():
            if not self.on_tab("Board Log"):
                return None
            found = self.find(TEXT_ROLES | {pyatspi.ROLE_DOCUMENT_TEXT}, name="Entries")
            return found.queryText().getText(0, -1) if found is not None else None

        def entry():
            lines = [line for line in (entries() or "").splitlines() if "inspected" in line.lower()]
            return lines[-1] if lines else None

        try:
            line = self.settle(entry, 60, step, "the Board Log screen with an Inspected entry")
        except Missed as missed:
            raise Missed(step, f"{missed.awaited}; its entries read: {entries()!r}") from missed
        self.passes(step, line)

    def share(self):
        self.show("Share")
        step = "share saved"
        folder = os.path.join(self.scratch, "share")
        os.makedirs(folder, exist_ok=True)
        self.act(step, self.settle(lambda: self.button("Save to a Folder…"), 60, step,
                                   "the button 'Save to a Folder…'"))
        self.answer_file_panel(step, folder, "Save Here")
        said = self.notice(step, "Saved to ", seconds=120)
        match = re.match(r"Saved to (.*)\. Nothing was sent\.", said)
        if not match or not os.path.isdir(match.group(1)):
            raise Missed(step, f"a folder named in the notice, which says: {said}")
        saved = match.group(1)
        texts = {}
        for where, _, names in os.walk(saved):
            for name in names:
                path = os.path.join(where, name)
                with open(path, "rb") as data:
                    texts[os.path.relpath(path, saved)] = data.read().decode("utf-8", "replace")
        # The records the folder holds: every object of its JSON files.
        records = []
        for name, text in texts.items():
            if name.endswith(".json"):
                try:
                    records += [(name, record) for record in objects(json.loads(text))]
                except ValueError:
                    pass
        entries = [(name, r) for name, r in records if r.get("kind") == "inspected"]
        if not entries:
            raise Missed(step, f"the capture's Inspected entry in the share folder, which holds {sorted(texts)}")
        hand = [name for name, r in records if r.get("test") == "C10" and r.get("value") == "5.02"]
        if not hand:
            raise Missed(step, "the reading of C10 made by hand in the share folder")
        told = [name for name, text in texts.items() if SERIAL.lower() in (name + text).lower()]
        if told:
            raise Missed(step, f"the share folder to keep the serial back, but {told} hold it")
        name, entry = entries[-1]
        self.passes(step, f"{said} {name} holds the Inspected entry ('{entry.get('text')}') and the reading of C10 "
                          f"made by hand; the serial is in none of its {len(texts)} files")

    # The walk -------------------------------------------------------------------------------------

    def keep_screen(self, step):
        """A picture of the whole display, kept in the shots folder; its path, or None."""
        os.makedirs(self.shots, exist_ok=True)
        slug = re.sub(r"[^a-z0-9]+", "-", step.lower()).strip("-")
        path = os.path.join(self.shots, f"bench-walk-{slug}.png")
        try:
            subprocess.run(["import", "-window", "root", path], check=True, timeout=60, capture_output=True)
            return path
        except Exception as error:
            print(f"bench walk: no picture of the screen ({error})", file=sys.stderr)
            return None

    def on_show(self):
        """What a screen reader would find on show now, for the report of a missed step."""
        lines = []
        for window in self.windows() or [self.frame]:
            said = []
            for obj in self.showing(window):
                try:
                    if obj.name.strip() and obj.getRole() not in (pyatspi.ROLE_FILLER, pyatspi.ROLE_PANEL):
                        said.append(f"{obj.getRoleName()} '{obj.name.strip()[:100]}'")
                except Exception:
                    continue
            lines.append(f"  {self.describe(window)}: " + "; ".join(said[:150]))
        return "\n".join(lines)

    def run(self):
        self.frame = self.find_window()
        if self.frame is None:
            print(f"bench walk: no window of '{self.app_name}' on the accessibility bus", file=sys.stderr)
            return 2
        if not self.wait_for(lambda: self.tabs(self.frame) is not None, 60):
            print("bench walk: the window shows no screens", file=sys.stderr)
            return 2
        try:
            for part in (self.connect, self.power_on, self.reports, self.repair, self.capture, self.board_log,
                         self.share):
                part()
        except Missed as missed:
            print(f"bench walk: FAILED at step '{missed.step}': {missed.awaited}", flush=True)
            print(f"bench walk: on show then:\n{self.on_show()}", flush=True)
            path = self.keep_screen(missed.step)
            if path:
                print(f"bench walk: the screen at that moment is kept in {path}", flush=True)
            return 1
        print(f"bench walk: the whole job went through, {self.passed} steps in "
              f"{time.monotonic() - self.started:.0f} s", flush=True)
        return 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--app", default="ordune", help="the application's name on the bus")
    parser.add_argument("--hub", required=True, help="the pretend hub's address and port, as ADDRESS:PORT")
    parser.add_argument("--scratch", required=True, help="a folder for the label picture and the share folder")
    parser.add_argument("--shots", required=True, help="where to keep the picture of the screen of a missed step")
    parser.add_argument("--limit", type=float, default=600, help="seconds for the whole walk")
    args = parser.parse_args()
    host, _, port = args.hub.rpartition(":")
    sys.exit(BenchWalk(args.app, args.limit, (host, port), args.scratch, args.shots).run())


if __name__ == "__main__":
    main()
