#!/usr/bin/python3
"""A pretend test hub on a TCP port, for the bench walk (scripts/bridge-test.sh) and for trying Ordune
by hand. It speaks the hub's frames, built and checked here from their byte layouts:

- it greets when asked (firmware 1.4, the test ROM fitted, board "iici");
- it keeps the next power-on's choice and acknowledges it;
- switching the pretend Mac on starts from the slot the choice names; from the test ROM's own slot the
  Mac reports a start-up of a board with a ROM byte lane fault: passes, a failure with its detail, and
  a test skipped because of it;
- it answers a request for the fault record with the start-ups it has seen;
- plugging in the pretend card sends the card's record, two readings and two lines of text;
- it acknowledges the interrupt and refuses anything else, saying why.

    hub_sim.py [--host ADDRESS|auto] [--port N] [--ready FILE] [--pace SECONDS] [--verbose]

With --host auto it listens on the first free address of a few on the loopback network (127.x.y.z),
so that runs side by side each have their own hub on the same port. Once it listens it prints
"hub simulator: listening on ADDRESS:PORT" and, with --ready, writes "ADDRESS PORT" to that file.
It runs until it is stopped.
"""

import argparse
import os
import random
import socketserver
import sys
import threading
import time

SYNC = 0x6A
VERSION = 0x01

# Message kinds, by their codes on the wire.
HELLO_REQ = 0x01
HELLO = 0x02
ROM_REPORT = 0x05
REFUSE = 0x0A
IMAGE_SELECT = 0x0B
INTERRUPT = 0x0C
ROM_LOG = 0x0D
OK = 0x10
BOOT_START = 0x11
CARD_INFO = 0x20
CARD_READING = 0x21
CARD_TEXT = 0x22
SIM_POWER = 0x70
SIM_CARD = 0x71

# Reasons for a refusal.
UNKNOWN_TYPE = 1
BAD_PAYLOAD = 2

PASS, FAIL, SKIPPED = 0, 1, 2

# Slots a power-on starts from: the test ROM's own, the Mac's own ROM, the ROM disk.
TEST_ROM, OWN_ROM, ROM_DISK = 0, 1, 2
# The choices of the next power-on and the slot each starts from.
SLOT_OF_CHOICE = {0: TEST_ROM, 1: OWN_ROM, 2: ROM_DISK, 3: TEST_ROM, 4: TEST_ROM}

# What the test ROM reports on this pretend board: lane 1 of the ROM reads wrong, so the RAM tests
# that need the ROM's code cannot run. (stage letter, test number, result, detail)
START_UP = [
    ("A", 1, PASS, b""),
    ("A", 2, PASS, b""),
    ("A", 3, FAIL, bytes([0x02])),
    ("A", 5, PASS, b""),
    ("B", 0, SKIPPED, b""),
]

HUB_SERIAL = 0x00051B1E
FITTED_ROM = 0x01
FITTED_CARD = 0x20
BOARD = b"iici"


def crc16(data):
    """CRC-16, polynomial 0x1021, starting at 0xFFFF, most significant bit first, no final XOR."""
    crc = 0xFFFF
    for byte in data:
        crc ^= byte << 8
        for _ in range(8):
            crc = ((crc << 1) ^ 0x1021) if crc & 0x8000 else (crc << 1)
            crc &= 0xFFFF
    return crc


def crc8(data):
    """CRC-8, polynomial 0x07, starting at 0, most significant bit first, no final XOR."""
    crc = 0
    for byte in data:
        crc ^= byte
        for _ in range(8):
            crc = ((crc << 1) ^ 0x07) if crc & 0x80 else (crc << 1)
            crc &= 0xFF
    return crc


def frame(kind, payload=b""):
    """6A 01, the kind, the payload's length (little-endian), the payload, then the CRC-16 of the kind,
    the length and the payload, low byte first."""
    if len(payload) > 0xFFFF:
        raise ValueError("a payload of more than 65,535 bytes does not fit a frame")
    body = bytes([kind, len(payload) & 0xFF, len(payload) >> 8]) + bytes(payload)
    crc = crc16(body)
    return bytes([SYNC, VERSION]) + body + bytes([crc & 0xFF, crc >> 8])


class FrameReader:
    """Cuts a byte stream into frames: a byte that starts no valid frame is dropped and the search goes
    on from the next one; an incomplete frame waits for the rest."""

    def __init__(self):
        self.buffer = bytearray()

    def feed(self, data):
        self.buffer += data
        frames = []
        while self.buffer:
            if self.buffer[0] != SYNC:
                del self.buffer[0]
                continue
            if len(self.buffer) < 7:
                break
            if self.buffer[1] != VERSION:
                del self.buffer[0]
                continue
            length = self.buffer[3] | (self.buffer[4] << 8)
            if len(self.buffer) < 7 + length:
                break
            crc = self.buffer[5 + length] | (self.buffer[6 + length] << 8)
            if crc16(self.buffer[2:5 + length]) != crc:
                del self.buffer[0]
                continue
            frames.append((self.buffer[2], bytes(self.buffer[5:5 + length])))
            del self.buffer[:7 + length]
        return frames


def hello_payload(fitted):
    return (bytes([1, 4]) + HUB_SERIAL.to_bytes(4, "little") + bytes([fitted, len(BOARD)]) + BOARD)


def report_payload(letter, number, result, detail):
    return bytes([ord(letter), number, result, len(detail)]) + detail


def refusal_payload(kind, reason, words):
    return bytes([kind, reason]) + words.encode("utf-8")


def log_payload(entries):
    """The fault record: the count, then per start-up its number (32 bits), the test's stage letter
    and number and the result."""
    out = bytearray([len(entries)])
    for boot, (letter, number), result in entries:
        out += boot.to_bytes(4, "little") + bytes([ord(letter), number, result])
    return bytes(out)


def card_record():
    """The pretend card's ID chip: 256 bytes, "ORDN", version 1, maker, product, revision, class
    (generic), power (5 V), current in mA, name and serial, and the CRC-8 of the first 255 bytes last."""
    record = bytearray(256)
    record[0:4] = b"ORDN"
    record[4] = 1
    record[5:7] = (0x0051).to_bytes(2, "little")
    record[7:9] = (0x0002).to_bytes(2, "little")
    record[9] = 3
    record[10] = 0
    record[11] = 0x01
    record[12:14] = (120).to_bytes(2, "little")
    name = b"Pretend probe"
    record[16:16 + len(name)] = name
    serial = b"PP-0007"
    record[48:48 + len(serial)] = serial
    record[255] = crc8(record[:255])
    return bytes(record)


def reading_payload(channel, unit, value, exponent, label):
    label = label.encode("utf-8")
    return (bytes([channel, unit]) + value.to_bytes(4, "little", signed=True)
            + exponent.to_bytes(1, "little", signed=True) + bytes([len(label)]) + label)


class Hub:
    """What the hub remembers across connections: the next power-on's choice, the start-ups of the
    fault record and whether the card is plugged in."""

    def __init__(self, pace, verbose):
        self.pace = pace
        self.verbose = verbose
        self.lock = threading.Lock()
        self.choice = 4
        self.boot = 40
        # The SIMM's record: (start-up number, (stage letter, test number), result), oldest first.
        self.record = [(40, ("A", 0), PASS)]
        self.card = False

    def say(self, text):
        if self.verbose:
            print(f"hub simulator: {text}", file=sys.stderr, flush=True)

    def answer(self, kind, payload, send):
        """Answers one frame from the application through send(kind, payload)."""
        self.say(f"got kind 0x{kind:02X} with {payload.hex(' ') or 'no payload'}")
        if kind == HELLO_REQ:
            with self.lock:
                fitted = FITTED_ROM | (FITTED_CARD if self.card else 0)
            send(HELLO, hello_payload(fitted))
        elif kind == IMAGE_SELECT:
            if len(payload) != 1 or payload[0] not in SLOT_OF_CHOICE:
                send(REFUSE, refusal_payload(kind, BAD_PAYLOAD, "That is no power-on choice."))
                return
            with self.lock:
                self.choice = payload[0]
            send(OK, bytes([kind]))
        elif kind == SIM_POWER:
            self.power_on(send)
        elif kind == ROM_LOG:
            with self.lock:
                entries = list(self.record)
            send(ROM_LOG, log_payload(entries))
        elif kind == INTERRUPT:
            send(OK, bytes([kind]))
        elif kind == SIM_CARD:
            with self.lock:
                self.card = True
            send(CARD_INFO, card_record())
            send(CARD_READING, reading_payload(1, 1, 502, -2, "+5 V at the card"))
            send(CARD_READING, reading_payload(2, 4, 25, 6, "CPU clock"))
            send(CARD_TEXT, "Pretend probe ready".encode("utf-8"))
            send(CARD_TEXT, "Measuring every second".encode("utf-8"))
        else:
            send(REFUSE, refusal_payload(kind, UNKNOWN_TYPE, "The hub does not know that message."))

    def power_on(self, send):
        with self.lock:
            self.boot += 1
            boot = self.boot
            slot = SLOT_OF_CHOICE[self.choice]
        send(BOOT_START, bytes([slot]))
        if slot != TEST_ROM:
            self.keep(boot, ("A", 0), PASS)
            return
        last = ("A", 0)
        worst = PASS
        for letter, number, result, detail in START_UP:
            # The tests take their time, as on a real board.
            time.sleep(self.pace)
            send(ROM_REPORT, report_payload(letter, number, result, detail))
            if result == FAIL and worst != FAIL:
                last, worst = (letter, number), FAIL
        self.keep(boot, last, worst)

    def keep(self, boot, test, result):
        with self.lock:
            self.record = (self.record + [(boot, test, result)])[-32:]


class Connection(socketserver.BaseRequestHandler):
    def handle(self):
        hub = self.server.hub
        reader = FrameReader()
        hub.say(f"{self.client_address[0]} connected")
        send_lock = threading.Lock()

        def send(kind, payload=b""):
            hub.say(f"sends kind 0x{kind:02X} with {payload.hex(' ') or 'no payload'}")
            with send_lock:
                self.request.sendall(frame(kind, payload))

        try:
            while True:
                data = self.request.recv(65536)
                if not data:
                    break
                for kind, payload in reader.feed(data):
                    hub.answer(kind, payload, send)
        except OSError as error:
            hub.say(f"connection ended: {error}")
        hub.say(f"{self.client_address[0]} went")


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True


def listen(host, port, hub):
    """The server on host:port; with host "auto", on the first free loopback address tried."""
    if host != "auto":
        server = Server((host, port), Connection)
        server.hub = hub
        return server
    chooser = random.Random(os.getpid() ^ time.monotonic_ns())
    last = None
    for _ in range(50):
        address = f"127.{chooser.randrange(1, 255)}.{chooser.randrange(0, 256)}.{chooser.randrange(1, 255)}"
        try:
            server = Server((address, port), Connection)
        except OSError as error:
            last = error
            continue
        server.hub = hub
        return server
    raise OSError(f"no loopback address was free on port {port}: {last}")


def main():
    parser = argparse.ArgumentParser(description="A pretend test hub.")
    parser.add_argument("--host", default="127.0.0.1", help="the address to listen on, or auto")
    parser.add_argument("--port", type=int, default=6870, help="the port (0: any free one)")
    parser.add_argument("--ready", help="a file to write the address and port to once listening")
    parser.add_argument("--pace", type=float, default=0.05, help="seconds between two reports of a start-up")
    parser.add_argument("--verbose", action="store_true", help="log every frame on standard error")
    args = parser.parse_args()
    try:
        server = listen(args.host, args.port, Hub(args.pace, args.verbose))
    except OSError as error:
        print(f"hub simulator: cannot listen on {args.host}:{args.port}: {error}", file=sys.stderr)
        sys.exit(1)
    address, port = server.server_address[:2]
    print(f"hub simulator: listening on {address}:{port}", flush=True)
    if args.ready:
        # Written whole under another name first, so a reader never sees half of it.
        partial = args.ready + ".part"
        with open(partial, "w", encoding="utf-8") as out:
            out.write(f"{address} {port}\n")
        os.replace(partial, args.ready)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
