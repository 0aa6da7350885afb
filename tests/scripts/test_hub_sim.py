"""The pretend hub of the bench walk (tests/bridge/hub_sim.py), spoken to over TCP with frames written
out byte by byte, and its answers checked against their layouts with the standard library's CRC-16."""

import binascii
import os
import socket
import subprocess
import sys
import tempfile
import time
import unittest

SIMULATOR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "bridge", "hub_sim.py")

# Frames as the application sends them.
HELLO_REQ = bytes.fromhex("6A 01 01 00 00 AC FB")
CHOOSE_FULL_THEN_OWN = bytes.fromhex("6A 01 0B 01 00 04 6B ED")
INTERRUPT = bytes.fromhex("6A 01 0C 02 00 C8 00 B2 E8")
ASK_RECORD = bytes.fromhex("6A 01 0D 00 00 CD 8E")
POWER_ON = bytes.fromhex("6A 01 70 00 00 94 14")
PLUG_CARD = bytes.fromhex("6A 01 71 00 00 A4 23")


def crc8(data):
    crc = 0
    for byte in data:
        crc ^= byte
        for _ in range(8):
            crc = ((crc << 1) ^ 0x07) & 0xFF if crc & 0x80 else (crc << 1) & 0xFF
    return crc


def framed(kind, payload):
    """A frame of the application's, for kinds without a worked frame above."""
    body = bytes([kind, len(payload) & 0xFF, len(payload) >> 8]) + payload
    crc = binascii.crc_hqx(body, 0xFFFF)
    return b"\x6A\x01" + body + bytes([crc & 0xFF, crc >> 8])


class Simulator:
    def __init__(self):
        self.folder = tempfile.TemporaryDirectory()
        ready = os.path.join(self.folder.name, "ready")
        self.process = subprocess.Popen([sys.executable, SIMULATOR, "--port", "0", "--pace", "0", "--ready", ready],
                                        stdout=subprocess.DEVNULL)
        end = time.monotonic() + 60
        while not os.path.exists(ready):
            if self.process.poll() is not None or time.monotonic() > end:
                raise RuntimeError("the simulator did not start")
            time.sleep(0.05)
        with open(ready, encoding="utf-8") as text:
            host, port = text.read().split()
        self.socket = socket.create_connection((host, int(port)), timeout=60)
        self.pending = b""

    def close(self):
        self.socket.close()
        self.process.terminate()
        self.process.wait()
        self.folder.cleanup()

    def send(self, data):
        self.socket.sendall(data)

    def frames(self, count):
        """The next `count` frames, each as (kind, payload), their framing and CRC checked."""
        out = []
        while len(out) < count:
            if len(self.pending) >= 5 and len(self.pending) >= 7 + (self.pending[3] | self.pending[4] << 8):
                length = self.pending[3] | self.pending[4] << 8
                whole, self.pending = self.pending[:7 + length], self.pending[7 + length:]
                assert whole[:2] == b"\x6A\x01", whole.hex(" ")
                crc = binascii.crc_hqx(whole[2:5 + length], 0xFFFF)
                assert whole[5 + length:] == bytes([crc & 0xFF, crc >> 8]), whole.hex(" ")
                out.append((whole[2], whole[5:5 + length]))
                continue
            data = self.socket.recv(65536)
            if not data:
                raise AssertionError("the simulator closed the connection")
            self.pending += data
        return out


class HubSimulatorTest(unittest.TestCase):
    def setUp(self):
        self.hub = Simulator()
        self.addCleanup(self.hub.close)

    def test_a_bench_session(self):
        hub = self.hub
        hub.send(HELLO_REQ)
        self.assertEqual(hub.frames(1), [(0x02, bytes.fromhex("01 04 1E 1B 05 00 01 04") + b"iici")])

        # The choice is kept and acknowledged; the power-on starts from the test ROM's slot, and its
        # reports follow in the order the tests ran.
        hub.send(CHOOSE_FULL_THEN_OWN + POWER_ON)
        self.assertEqual(hub.frames(7), [
            (0x10, b"\x0B"),
            (0x11, b"\x00"),
            (0x05, bytes.fromhex("41 01 00 00")),
            (0x05, bytes.fromhex("41 02 00 00")),
            (0x05, bytes.fromhex("41 03 01 01 02")),
            (0x05, bytes.fromhex("41 05 00 00")),
            (0x05, bytes.fromhex("42 00 02 00")),
        ])

        # The fault record holds the start-up before and this one, which got as far as A3 and failed.
        hub.send(ASK_RECORD + INTERRUPT)
        self.assertEqual(hub.frames(2), [
            (0x0D, bytes.fromhex("02 28 00 00 00 41 00 00 29 00 00 00 41 03 01")),
            (0x10, b"\x0C"),
        ])

        # The ROM disk's slot reports no tests.
        hub.send(framed(0x0B, b"\x02") + POWER_ON)
        self.assertEqual(hub.frames(2), [(0x10, b"\x0B"), (0x11, b"\x02")])

        hub.send(PLUG_CARD)
        (info, record), first, second, *lines = hub.frames(5)
        self.assertEqual(info, 0x20)
        self.assertEqual(len(record), 256)
        self.assertEqual(record[:5], b"ORDN\x01")
        self.assertEqual(record[5:16], bytes.fromhex("51 00 02 00 03 00 01 78 00 00 00"))
        self.assertEqual(record[16:48].rstrip(b"\0"), b"Pretend probe")
        self.assertEqual(record[48:64].rstrip(b"\0"), b"PP-0007")
        self.assertEqual(crc8(b"123456789"), 0xF4)
        self.assertEqual(record[255], crc8(record[:255]))
        self.assertEqual(first, (0x21, bytes.fromhex("01 01 F6 01 00 00 FE 10") + b"+5 V at the card"))
        self.assertEqual(second, (0x21, bytes.fromhex("02 04 19 00 00 00 06 09") + b"CPU clock"))
        self.assertEqual(lines, [(0x22, b"Pretend probe ready"), (0x22, b"Measuring every second")])

        # A greeting after the card came names it among the fitted parts.
        hub.send(HELLO_REQ)
        self.assertEqual(hub.frames(1)[0][1][6], 0x21)

    def test_a_broken_stream(self):
        hub = self.hub
        # Garbage, a frame with a wrong CRC, then a greeting request cut in three: only the greeting
        # is answered.
        broken = bytearray(framed(0x70, b""))
        broken[-1] ^= 0xFF
        stream = bytes.fromhex("00 FF 6A 02") + bytes(broken) + HELLO_REQ
        for piece in (stream[:5], stream[5:13], stream[13:]):
            hub.send(piece)
        self.assertEqual(hub.frames(1)[0][0], 0x02)

        # A kind the hub does not know, and a choice out of range, are refused with their reasons.
        hub.send(framed(0x55, b"\x01") + framed(0x0B, b"\x09"))
        (first, why), (second, because) = hub.frames(2)
        self.assertEqual((first, why[:2]), (0x0A, b"\x55\x01"))
        self.assertEqual((second, because[:2]), (0x0A, b"\x0B\x02"))
        self.assertTrue(why[2:].decode("utf-8") and because[2:].decode("utf-8"))


if __name__ == "__main__":
    unittest.main()
