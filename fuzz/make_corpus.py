#!/usr/bin/env python3
"""Writes the seed corpus of every harness into fuzz/corpus/<harness>/: the shipped data files
where the game ships one, and small real files made here for the rest (settings in the store's own
format, pictures, WAV sounds in every sample format the reader takes, OGG Vorbis through the
system's encoder libraries when they are installed). Run from anywhere; it overwrites only the
seeds it makes, so inputs kept as regressions stay."""
import ctypes
import math
import os
import shutil
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
CORPUS = os.path.join(HERE, "corpus")


def put(harness, name, data):
    d = os.path.join(CORPUS, harness)
    os.makedirs(d, exist_ok=True)
    if isinstance(data, str):
        data = data.encode()
    with open(os.path.join(d, name), "wb") as f:
        f.write(data)


def shipped(rel):
    with open(os.path.join(ROOT, "data", rel), "rb") as f:
        return f.read()


# --- settings: the store's own format (header, length-prefixed entries, count and FNV-1a sum) ---
def settings(entries):
    body = b""
    for k, v in entries:
        k = k.encode()
        if isinstance(v, int):
            body += b"i %d %s %d\n" % (len(k), k, v)
        else:
            v = v.encode()
            body += b"s %d %s %d %s\n" % (len(k), k, len(v), v)
    h = 2166136261
    for c in body:
        h = ((h ^ c) * 16777619) & 0xFFFFFFFF
    return b"suitstorm-settings 1\n" + body + b"end %d %d\n" % (len(entries), h)


# --- pictures ----------------------------------------------------------------------------------
def png(w, h, color_type=6, depth=8, interlace=0, palette=None):
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[color_type]
    raw = b""
    for y in range(h):
        row = bytes(((x * 37 + y * 11 + c * 5) & ((1 << depth) - 1) if depth < 8 else (x * 37 + y * 11 + c * 5) & 255)
                    for x in range(w) for c in range(channels))
        if depth < 8:  # pack sub-byte samples
            bits = "".join(format(v, "0%db" % depth) for v in row)
            bits += "0" * (-len(bits) % 8)
            row = bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8))
        raw += b"\x00" + row

    def chunk(t, d):
        return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xFFFFFFFF)

    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, depth, color_type, 0, 0, interlace))
    if color_type == 3:
        out += chunk(b"PLTE", palette or bytes(range(48)))
    return out + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")


# --- WAV: PCM 8/16/24/32 bits, float, mono or stereo, plain or extensible header ----------------
def wav(bits=16, channels=1, rate=8000, frames=64, fmt=1, extensible=False):
    data = b""
    for i in range(frames):
        for c in range(channels):
            s = 0.5 * math.sin(0.3 * i * (c + 1))
            if fmt == 3:
                data += struct.pack("<f", s)
            elif bits == 8:
                data += struct.pack("<B", int(128 + 127 * s))
            elif bits == 16:
                data += struct.pack("<h", int(32767 * s))
            elif bits == 24:
                data += struct.pack("<i", int(8388607 * s))[:3]
            else:
                data += struct.pack("<i", int(2147483647 * s))
    align = channels * bits // 8
    if extensible:
        guid = struct.pack("<H", fmt) + b"\x00\x00\x00\x00\x10\x00\x80\x00\x00\xaa\x00\x38\x9b\x71"
        fmtc = struct.pack("<HHIIHHHHI", 0xFFFE, channels, rate, rate * align, align, bits, 22, bits, 0) + guid
    else:
        fmtc = struct.pack("<HHIIHH", fmt, channels, rate, rate * align, align, bits)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmtc)) + fmtc + b"data" + struct.pack("<I", len(data)) + data
    return b"RIFF" + struct.pack("<I", len(body)) + body


# --- OGG Vorbis through libvorbisenc (the two public record layouts of libogg; the rest opaque) --
class OggPage(ctypes.Structure):
    _fields_ = [("header", ctypes.POINTER(ctypes.c_ubyte)), ("header_len", ctypes.c_long),
                ("body", ctypes.POINTER(ctypes.c_ubyte)), ("body_len", ctypes.c_long)]


class OggPacket(ctypes.Structure):
    _fields_ = [("packet", ctypes.c_void_p), ("bytes", ctypes.c_long), ("b_o_s", ctypes.c_long),
                ("e_o_s", ctypes.c_long), ("granulepos", ctypes.c_int64), ("packetno", ctypes.c_int64)]


def ogg(channels=1, rate=8000, frames=2000):
    try:
        og = ctypes.CDLL("libogg.so.0")
        vo = ctypes.CDLL("libvorbis.so.0")
        en = ctypes.CDLL("libvorbisenc.so.2")
    except OSError:
        return None
    blk = lambda: ctypes.create_string_buffer(64 * 1024)
    vi, vc, vd, vb, os_ = blk(), blk(), blk(), blk(), blk()
    out = bytearray()
    page = OggPage()

    def append():
        out.extend(ctypes.string_at(page.header, page.header_len))
        out.extend(ctypes.string_at(page.body, page.body_len))

    vo.vorbis_info_init(vi)
    en.vorbis_encode_init_vbr.argtypes = [ctypes.c_void_p, ctypes.c_long, ctypes.c_long, ctypes.c_float]
    if en.vorbis_encode_init_vbr(vi, channels, rate, 0.1) != 0:
        return None
    vo.vorbis_comment_init(vc)
    vo.vorbis_analysis_init(vd, vi)
    vo.vorbis_block_init(vd, vb)
    og.ogg_stream_init(os_, 7)
    h1, h2, h3 = OggPacket(), OggPacket(), OggPacket()
    vo.vorbis_analysis_headerout(vd, vc, ctypes.byref(h1), ctypes.byref(h2), ctypes.byref(h3))
    for h in (h1, h2, h3):
        og.ogg_stream_packetin(os_, ctypes.byref(h))
    while og.ogg_stream_flush(os_, ctypes.byref(page)):
        append()
    vo.vorbis_analysis_buffer.restype = ctypes.POINTER(ctypes.POINTER(ctypes.c_float))

    def drain():
        op = OggPacket()
        while vo.vorbis_analysis_blockout(vd, vb) == 1:
            vo.vorbis_analysis(vb, None)
            vo.vorbis_bitrate_addblock(vb)
            while vo.vorbis_bitrate_flushpacket(vd, ctypes.byref(op)):
                og.ogg_stream_packetin(os_, ctypes.byref(op))
                while og.ogg_stream_pageout(os_, ctypes.byref(page)):
                    append()

    done = 0
    while done < frames:
        n = min(1024, frames - done)
        b = vo.vorbis_analysis_buffer(vd, n)
        for c in range(channels):
            for i in range(n):
                b[c][i] = 0.5 * math.sin(2 * math.pi * 440 * (c + 1) * (done + i) / rate)
        vo.vorbis_analysis_wrote(vd, n)
        drain()
        done += n
    vo.vorbis_analysis_wrote(vd, 0)
    drain()
    while og.ogg_stream_flush(os_, ctypes.byref(page)):
        append()
    og.ogg_stream_clear(os_)
    vo.vorbis_block_clear(vb)
    vo.vorbis_dsp_clear(vd)
    vo.vorbis_comment_clear(vc)
    vo.vorbis_info_clear(vi)
    return bytes(out)


# --- OGG Vorbis packed by hand: the smallest set-up a decoder takes (a 1-bit and a 2-bit codebook,
# one floor of three points, one residue, one mapping, one mode of 64-sample blocks) and a few
# dozen milliseconds of sound, so that a fuzzer spends its time in the audio path rather than in
# reading the thousands of code lengths of an encoder's set-up. ----------------------------------
class Bits:
    def __init__(self):
        self.out, self.n = bytearray(), 0

    def put(self, value, width):  # lowest bit first, as Vorbis packs them
        for i in range(width):
            if self.n % 8 == 0:
                self.out.append(0)
            self.out[-1] |= ((value >> i) & 1) << (self.n % 8)
            self.n += 1
        return self

    def bytes(self):
        return bytes(self.out)


def ogg_crc(data):
    crc = 0
    for b in data:
        crc ^= b << 24
        for _ in range(8):
            crc = ((crc << 1) ^ 0x04C11DB7 if crc & 0x80000000 else crc << 1) & 0xFFFFFFFF
    return crc


def ogg_page(packets, seq, flags, granule, serial=7):
    lacing = b""
    for p in packets:
        assert len(p) < 255
        lacing += bytes([len(p)])
    head = b"OggS" + struct.pack("<BBqIII", 0, flags, granule, serial, seq, 0) + bytes([len(packets)]) + lacing
    page = head + b"".join(packets)
    return page[:22] + struct.pack("<I", ogg_crc(page)) + page[26:]


def vorbis_float(v):  # 21-bit mantissa, 10-bit exponent biased by 788, sign
    sign, v = (1, -v) if v < 0 else (0, v)
    e = 768
    while v >= 2:
        v, e = v / 2, e + 1
    return int(v * (1 << 20)) | (e << 21) | (sign << 31)


def tiny_vorbis(channels=1, rate=8000, packets=9, huge_book=False):
    ident = b"\x01vorbis" + struct.pack("<IBIiiiBB", 0, channels, rate, 0, 0, 0, 0x66, 1)
    vendor = b"suitstorm"
    comments = b"\x03vorbis" + struct.pack("<I", len(vendor)) + vendor + struct.pack("<I", 0) + b"\x01"
    b = Bits().put(2 - 1, 8)                                     # two codebooks
    if huge_book:  # book 0 claims 2^24 - 1 entries in one run of length 1, and a value for each
        b.put(0x564342, 24).put(1, 16).put((1 << 24) - 1, 24).put(1, 1).put(0, 5).put((1 << 24) - 1, 24)
        b.put(1, 4).put(vorbis_float(-1.0), 32).put(vorbis_float(2.0), 32).put(0, 4).put(0, 1)
    else:
        b.put(0x564342, 24).put(1, 16).put(2, 24).put(0, 1).put(0, 1)  # book 0: 1 dimension, 2 entries
        b.put(0, 5).put(0, 5).put(0, 4)                              #   lengths 1 and 1, no values
    b.put(0x564342, 24).put(2, 16).put(4, 24).put(0, 1).put(0, 1)  # book 1: 2 dimensions, 4 entries
    for _ in range(4):
        b.put(1, 5)                                              #   every length 2
    b.put(1, 4).put(vorbis_float(-1.0), 32).put(vorbis_float(2.0), 32).put(0, 4).put(0, 1)
    b.put(0, 1).put(1, 1)                                        #   values -1 and +1
    b.put(0, 6).put(0, 16)                                       # one time transform, the only kind
    b.put(0, 6).put(1, 16)                                       # one floor, of type 1:
    b.put(1, 5).put(0, 4)                                        #   one partition, of class 0
    b.put(0, 3).put(0, 2).put(1, 8)                              #   class 0: 1 dimension, book 0
    b.put(1, 2).put(5, 4).put(16, 5)                             #   multiplier 2, X range 32, X 16
    b.put(0, 6).put(2 if channels == 2 else 1, 16)               # one residue
    b.put(0, 24).put(32, 24).put(8 - 1, 24).put(0, 6).put(0, 8)  #   lines 0-32 in parts of 8, classbook 0
    b.put(1, 3).put(0, 1).put(1, 8)                              #   its one class: book 1 on pass 0
    b.put(0, 6).put(0, 16).put(0, 1)                             # one mapping, one submap
    if channels == 2:
        b.put(1, 1).put(0, 8).put(0, 1).put(1, 1)                #   left/right coupled
    else:
        b.put(0, 1)
    b.put(0, 2).put(0, 8).put(0, 8).put(0, 8)                    #   floor 0 and residue 0
    b.put(0, 6).put(0, 1).put(0, 16).put(0, 16).put(0, 8)        # one mode: short blocks, mapping 0
    b.put(1, 1)
    setup = b"\x05vorbis" + b.bytes()
    audio = []
    for k in range(packets):
        a = Bits().put(0, 1)
        for c in range(channels):
            if k == packets // 2 and c == 0:
                a.put(0, 1)                                      # a block of silence on this channel
                continue
            a.put(1, 1).put(60 + 3 * k, 7).put(40 + c, 7).put(k & 1, 1)
        for c in range(channels if channels == 1 else 1):
            for part in range(4):
                a.put(part & 1, 1)                               # its class
                for v in range(4):
                    a.put((k + part + v + c) % 4, 2)             # four pairs from book 1
        audio.append(a.bytes())
    samples = (packets - 1) * 32  # a block of 64 gives 32 new samples; the first only primes
    return (ogg_page([ident], 0, 0x02, 0) + ogg_page([comments, setup], 1, 0, 0) +
            ogg_page(audio, 2, 0x04, samples))


def main():
    put("settings", "records", settings([("HeroSkinNo", "2"), ("KillHeroCount", 12), ("Medal", 340),
                                         ("PlayTimes", 31), ("WinCount", 9), ("music", 1), ("sound", 0),
                                         ("userName", "Ann Lee")]))
    put("settings", "empty", settings([]))
    put("settings", "odd-bytes", settings([("k\ney", "line\nbreak \x00 end"), ("neg", -2147483648)]))
    put("settings", "cut-short", settings([("Medal", 5)])[:-9])

    for rel in ("Game/game.xml", "Game/soldiers.xml", "UI/gameui.xml"):
        put("sheet", os.path.basename(rel), shipped(rel))
    put("sheet", "slashes-comments",
        '<?xml version="1.0"?>\n<TextureAtlas>\n  <!-- a note -->\n  <a name="ui/ok" x="0" y="0" width="16" height="8"/>\n'
        '  <b name="ui_ok" x="1.5" y="2" width="8" height="8"/>\n</TextureAtlas>\n')

    put("gameconfig", "GameConfig.json", shipped("GameConfig.json"))
    put("gameconfig", "names-and-kinds",
        '{"testMode": true, "initMedal": -3, "aiNames": ["A", "B"], "heroSkins": [{"unlockMedal": 1, "heroNO": 2}], "x": null}')

    put("ainames", "aiNames.txt", shipped("aiNames.txt"))
    put("ainames", "bom-crlf", b"\xef\xbb\xbfAnn\r\nBob\rCy  \n\nDee\n")
    put("ainames", "latin1", b"Jos\xe9\nM\xfcller\n")
    put("ainames", "blank-and-padded", b"Ann\n\n  Bob \n \t \n\r\nCid")

    put("pointer_script", "drag", "10 down 360 640; 11 move 380 640\n40 up 380 640 # lift\n")
    put("pointer_script", "touches", "12 touchdown 1 100 200; 13 touchmove 1 120 200; 13 touchdown 2 5 5\n20 touchup 1 120 200\n")

    put("options", "bot-report", b"\0".join([b"--headless", b"--scene", b"GameScene", b"--seed", b"7", b"--bot",
                                              b"--report", b"json", b"--ai-count", b"3", b"--frames", b"600"]))
    put("options", "folders", b"\0".join([b"--data-dir", b"/tmp/x", b"--assets", b"data", b"--audio-out", b"m.wav",
                                           b"--screenshot", b"s.png", b"--no-zone", b"--overview", b"--verbose"]))
    put("options", "value-is-an-option", b"\0".join([b"--headless", b"--data-dir", b"--headless", b"--matches", b"2"]))
    put("options", "empty-value", b"\0".join([b"--data-dir", b"", b"--audio-out", b"./--x.wav"]))

    put("png", "rgba", png(8, 6))
    put("png", "rgb-interlaced", png(9, 7, color_type=2, interlace=1))
    put("png", "palette-4bit", png(5, 5, color_type=3, depth=4))
    put("png", "gray-alpha", png(4, 3, color_type=4))

    put("wav", "pcm16-mono", wav())
    put("wav", "pcm8-stereo", wav(bits=8, channels=2))
    put("wav", "pcm24", wav(bits=24))
    put("wav", "pcm32-stereo-ext", wav(bits=32, channels=2, extensible=True))
    put("wav", "float32", wav(bits=32, fmt=3))

    put("ogg", "tiny-mono", tiny_vorbis())
    put("ogg", "tiny-stereo", tiny_vorbis(2, 11025, 7))
    put("ogg", "regression-lookup-book-of-millions", tiny_vorbis(huge_book=True))
    mono, stereo = ogg(1), ogg(2, 11025, 1500)
    if mono is None:
        print("make_corpus: no Vorbis encoder libraries; OGG seeds left as they are", file=sys.stderr)
    else:
        put("ogg", "mono", mono)
        put("ogg", "stereo", stereo)

    rev = lambda b: (b.encode() if isinstance(b, str) else b)[::-1]
    put("reversed", "text", b"\x00" + rev(shipped("GameConfig.json")))
    put("reversed", "bytes", b"\x01" + rev(shipped("aiNames.txt")))
    put("reversed", "sprite", b"\x02" + rev(png(6, 4)))
    put("reversed", "texture-writable", b"\x08" + rev(png(3, 3, color_type=2)))
    put("reversed", "sound", b"\x04" + rev(wav()))


if __name__ == "__main__":
    main()
