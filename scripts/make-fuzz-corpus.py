#!/usr/bin/env python3
"""Writes the hand-made seed inputs of the fuzz targets into fuzz/corpus/<target>/ (run from anywhere).

Only seeds are written here; a fuzzer's own finds are added by hand. The content files copied in are
small on purpose (a few levels, shots and masks)."""
import os
import shutil
import struct
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CORPUS = os.path.join(ROOT, "fuzz", "corpus")


def put(target, name, data):
    folder = os.path.join(CORPUS, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode())


def copy(target, relative):
    folder = os.path.join(CORPUS, target)
    os.makedirs(folder, exist_ok=True)
    shutil.copy(os.path.join(ROOT, "content", relative), os.path.join(folder, os.path.basename(relative)))


# ---- PNG masks -------------------------------------------------------------------------------------

def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def png(width, height, interlaced, idat):
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 1 if interlaced else 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", idat) + chunk(b"IEND", b"")


short = b"\x78\x9c\x62\x60\x00\x00\x00\x00\x00\x00\x00\x00"
put("png_mask", "claims-16384-square", png(16384, 16384, False, short))  # the 69-byte file
put("png_mask", "claims-16384-square-interlaced", png(16384, 16384, True, short))
put("png_mask", "claims-wide", png(0x7FFFFFFF, 1, False, short))
rows = b"".join(b"\x00" + bytes([x * 60, 0, 0, 255 if x else 0]) * 1 for x in range(4))
put("png_mask", "four-pixels", png(1, 4, False, zlib.compress(rows)))
whole = png(1, 4, False, zlib.compress(rows))
put("png_mask", "truncated", whole[: len(whole) // 2])
for mask in ("Tattoo_RightHand_Rose", "EyeBag_Face_Soft"):
    copy("png_mask", "Texture/Mask/%s.png" % mask)

# ---- level and camera JSON -------------------------------------------------------------------------

copy("level_json", "Config/Level/Level3.json")
put("level_json", "empty-object", "{}")
put("level_json", "not-json", "{\"Config\": [")
put("level_json", "huge-number", "{\"modelKind\": 1e400, \"Config\": []}")
put("level_json", "wrong-kinds", "{\"modelKind\": \"one\", \"Config\": {\"GameModeString\": []}}")
put("level_json", "deep", "[" * 2000 + "]" * 2000)
put("level_json", "pixel-list",
    "{\"Config\":[{\"GameModeString\":1,\"tattooConfig\":{\"Pixel\":{\"count\":-5,\"list\":[[1,2],[3],[\"x\",4]]}}}]}")
copy("camera_json", "Config/Camera/Face.json")
put("camera_json", "empty-object", "{}")
put("camera_json", "bad-curve", "{\"moveCurve\":{\"keys\":[[0,0],[1e39,\"x\"]]},\"FOV\":-1}")
put("camera_json", "unknown-type", "{\"CameraType\": 99, \"pos\": {\"x\": null}}")

# ---- XML records (first byte: 0 every kind, 1 level, 2 camera shot; +4 keeps missing fields) ----

put("xml_records", "every-kind",
    b"\x00<?xml version=\"1.0\"?><Record><name>a &amp; b</name><count>-3</count><small>300</small>"
    b"<big>99999999999999999999</big><ratio>nan</ratio><precise>1e400</precise><on>maybe</on><kind>3</kind>"
    b"<numbers><Item>1</Item><Item>x</Item></numbers><words><Item/></words>"
    b"<inners><Item><id>1</id><at><x>0.5</x><y>1</y></at></Item></inners>"
    b"<position><x>1</x><y>2</y><z>3</z></position><rotation><x>0</x><y>0</y><z>0</z><w>1</w></rotation></Record>")
put("xml_records", "level-keep-missing", b"\x05<Gamelevel><modelKind>2</modelKind><Config><Item/></Config></Gamelevel>")
put("xml_records", "shot", b"\x02<CameraConfig><FOV>40</FOV><pos><x>1</x></pos></CameraConfig>")
put("xml_records", "broken", b"\x00<Record><name>unclosed")

# ---- frame-sync message bodies (first byte picks the class, as Fuzz_framesync_messages.cpp) -------

put("framesync_messages", "update-frame", bytes([8]) + struct.pack("<I", 7) + bytes(range(16)))
put("framesync_messages", "reupdate-short", bytes([9]) + struct.pack("<IH", 11, 5) + bytes(8))
put("framesync_messages", "reupdate-too-many", bytes([9]) + struct.pack("<IH", 11, 2001) + bytes(8))
put("framesync_messages", "players-data", bytes([11, 0, 2, 0, 1]) + b"abcdef")
put("framesync_messages", "players-data-count-beyond", bytes([11, 0, 200, 1]))
put("framesync_messages", "game-status", bytes([6, 1]) + struct.pack("<qq", -1, 2**62))
put("framesync_messages", "game-end", bytes([12]) + bytes(33))

# ---- the frame-sync host (a script of Fuzz_framesync_host.cpp: opcode, argument, ...) ---------------

def message(main, sub, body=b"", length=None):
    n = len(body) if length is None else length
    return struct.pack("<HHIIh", main, sub, 0, 0, n) + body


def say(conn, payload):
    return bytes([2, len(payload), conn]) + payload


option = message(100, 1, bytes(9))
ready = message(200, 0)
profile = message(200, 3, b"fsync\0\0\0")
inputs = message(200, 1, b"\x07\x00")
retransmit = message(200, 2, struct.pack("<I", 0))
# Two connections that never speak take both chairs; the third player speaks, then time passes.
locked = bytes([0, 1, 0, 1, 0, 1]) + say(3, option) + say(3, ready) + say(3, profile) + say(3, inputs)
locked += bytes([4, 200, 4, 200, 6, 0, 5, 0, 5, 0])
put("framesync_host", "silent-chair-holders", locked)
flood = bytes([0, 1]) + say(1, option)
for _ in range(40):
    flood += say(1, ready) + say(1, retransmit) + bytes([5, 0])
put("framesync_host", "request-flood", flood)
two = bytes([7, 1, 0, 1, 0, 1]) + say(1, option) + say(2, option) + say(1, inputs) + bytes([5, 0, 5, 0, 1, 2, 5, 0])
put("framesync_host", "two-players", two)
put("framesync_host", "malformed", bytes([0, 1]) + say(1, message(200, 0, b"\x01\x02", -1)) + say(1, b"\xc8\x00") +
    say(1, message(200, 0, b"\x01", 300)))
put("framesync_host", "silent-seat", bytes([7, 2, 0, 1]) + say(1, option) + bytes([4, 255, 4, 255, 4, 255, 6, 0]))

# ---- the TCP stack (formats of fuzz/net's harnesses) ---------------------------------------------

SEND = None


def packet(main, sub, index, body, mapped=False):
    payload = struct.pack("<HHII", main, sub, 0, index) + body
    return struct.pack("<BBH", 0, 0, len(payload) + 4) + payload  # unmapped: accepted as it is


put("packet_parser", "two-packets", bytes([255]) + packet(200, 1, 0, b"\x01\x02") + packet(200, 2, 1, b""))
put("packet_parser", "split-header", bytes([1]) + packet(200, 1, 0, b"abc"))
put("packet_parser", "size-three", bytes([7, 0, 0, 3, 0]))
put("packet_parser", "bad-check", bytes([63, 1, 5, 5, 0, 0x42]) + packet(1, 1, 0, b""))
put("packet_reader", "short", bytes([0, 1, 2]))
put("packet_reader", "lists", bytes([1, 200, 0]) + bytes(range(64)))


def gateway_payload(main, sub, index, body):
    return struct.pack("<HHII", main, sub, 0, index) + body


def framed(second, tick, payload):
    flags = (0x40 if second else 0) | (0x80 if tick else 0)
    return struct.pack("<BB", len(payload) & 0xFF, ((len(payload) >> 8) & 0x3F) | flags) + payload


# Bound, then packets held ahead of the withheld number 0 (the reorder cache's byte bound).
ahead = b"\x01"
for n in range(1, 40):
    ahead += framed(n % 2 == 1, n % 8 == 0, gateway_payload(200, 1, n, bytes(1000)))
ahead += framed(False, True, gateway_payload(200, 1, 0, b""))
put("gateway", "held-ahead-of-zero", ahead)
put("gateway", "close-connect", b"\x01" + framed(False, True, gateway_payload(300, 408, 0, b"\x01")) +
    framed(True, True, gateway_payload(300, 409, 0, b"\x07")))
put("gateway", "heartbeats", b"\x01" + b"".join(framed(i % 2 == 0, True, gateway_payload(300, 410, 0, b"")) for i in range(6)))
