// The replay file, byte by byte (all integers little-endian; "varint" is 7 bits a byte, low first):
//   "SRPL", varint format version,
//   header: text program version, u64 files checksum, varint seed, f64 clock time, varint clock
//     frame, varint fixed steps, varint stream count, each (text purpose, u64, u64), u8
//     difficulty, zigzag ai count, u8 zone, zigzag soldiers, zigzag holes, u8 overview, texts hero
//     skin, soldier skin, player name, u8 player, zigzag width, zigzag height, zigzag recorded at,
//   varint frame count, varint input length, input bytes (EncodeFrames),
//   varint digest count, u64 each, text report,
//   u64 FNV-1a of everything before it.
// A text is a varint length and that many bytes.
#include "game/replay/ReplayFile.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace replay {

// Passing an earlier result as h continues that hash: hashing "ab" equals hashing "b" from the
// hash of "a". The unsigned char matters, because a signed one would spread its sign into the
// upper bits for bytes of 0x80 and above.
uint64_t Fnv1a(std::string_view bytes, uint64_t h) {
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

namespace {

constexpr char kMagic[4] = {'S', 'R', 'P', 'L'};
constexpr int32_t kMaxTravel = 1 << 20;  // quarter pixels a finger may travel in one frame

// Input opcodes (see EncodeFrames).
constexpr uint8_t kRunShort = 0x40;  // 0x40..0x7F: 1..64 frames as before
constexpr uint8_t kMoveBig = 0x80;
constexpr uint8_t kDown = 0x81;
constexpr uint8_t kDownOnUI = 0x82;
constexpr uint8_t kHeldFromBefore = 0x83;
constexpr uint8_t kUp = 0x84;
constexpr uint8_t kTicks = 0x85;
constexpr uint8_t kTicksSimulated = 0x86;
constexpr uint8_t kRunLong = 0x87;
constexpr uint8_t kGone = 0x88;  // a held finger gone without a release (the window lost it)
constexpr uint8_t kPauseOn = 0x89;
constexpr uint8_t kPauseOff = 0x8A;

class Writer {
public:
    void byte(uint8_t b) { out_.push_back(static_cast<char>(b)); }
    // Seven bits go out at a time, low first, with the top bit set on every byte but the last. 300
    // becomes 0xAC 0x02, and 0 is still one byte.
    void varint(uint64_t v) {
        while (v >= 0x80) {
            byte(static_cast<uint8_t>(v | 0x80));
            v >>= 7;
        }
        byte(static_cast<uint8_t>(v));
    }
    // Maps 0, -1, 1, -2 to 0, 1, 2, 3, so small negative numbers stay one byte long instead of
    // ten. The left shift is done unsigned because shifting a negative or large signed value could
    // overflow.
    void zigzag(int64_t v) { varint((static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63)); }
    void u64(uint64_t v) {
        // Written by shifts and not copied from memory, so the file is the same whatever the
        // machine's byte order.
        for (int i = 0; i < 8; ++i) byte(static_cast<uint8_t>(v >> (8 * i)));
    }
    // Stores the bits of the double itself, so the value comes back exactly and no decimal
    // rounding enters a replay.
    void f64(double d) {
        uint64_t v;
        std::memcpy(&v, &d, sizeof v);
        u64(v);
    }
    void text(std::string_view s) {
        varint(s.size());
        out_.append(s);
    }
    void raw(std::string_view s) { out_.append(s); }
    std::string& out() { return out_; }

private:
    std::string out_;
};

// Reads what Writer wrote, in the same order. Each read returns false when the bytes run out or
// break its limits; the position may already have moved by then, so a caller must give up at the
// first false. It only views the bytes, which must outlive it.
class Reader {
public:
    explicit Reader(std::string_view in) : in_(in) {}
    // Cannot wrap below zero: every step forward is first checked against the end, so pos_ stays
    // within the size.
    size_t left() const { return in_.size() - pos_; }
    bool byte(uint8_t& b) {
        if (pos_ >= in_.size()) return false;
        b = static_cast<uint8_t>(in_[pos_++]);
        return true;
    }
    // Takes at most ten bytes. At shift 63 just one bit of the value remains, hence the limit on
    // the tenth byte. Longer spellings of a small number, such as 0x80 0x00 for 0, are accepted.
    bool varint(uint64_t& v) {
        v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            uint8_t b;
            if (!byte(b)) return false;
            if (shift == 63 && b > 1) return false;  // would not fit 64 bits
            v |= static_cast<uint64_t>(b & 0x7F) << shift;
            if (!(b & 0x80)) return true;
        }
        return false;
    }
    // A varint no larger than `max`.
    bool bounded(uint64_t& v, uint64_t max) { return varint(v) && v <= max; }
    bool zigzag(int64_t& v) {
        uint64_t u;
        if (!varint(u)) return false;
        // The lowest bit is the sign: 3 gives 1 ^ -1 = -2, and 4 gives 2 ^ 0 = 2.
        v = static_cast<int64_t>(u >> 1) ^ -static_cast<int64_t>(u & 1);
        return true;
    }
    // The range is tested on the 64-bit value before narrowing, so a number too large is refused
    // and not wrapped; v is then left unchanged.
    bool int32(int32_t& v) {
        int64_t w;
        if (!zigzag(w) || w < std::numeric_limits<int32_t>::min() || w > std::numeric_limits<int32_t>::max()) return false;
        v = static_cast<int32_t>(w);
        return true;
    }
    bool u64(uint64_t& v) {
        if (left() < 8) return false;
        v = 0;
        for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(static_cast<uint8_t>(in_[pos_ + i])) << (8 * i);
        pos_ += 8;
        return true;
    }
    bool f64(double& d) {
        uint64_t v;
        if (!u64(v)) return false;
        std::memcpy(&d, &v, sizeof d);
        return true;
    }
    bool flag(bool& f) {
        uint8_t b;
        // Only 0 and 1 pass, so a damaged byte is not quietly taken for true.
        if (!byte(b) || b > 1) return false;
        f = b == 1;
        return true;
    }
    bool text(std::string& s, size_t max = kMaxText) {
        uint64_t n;
        // The length is compared with the bytes left before the string is assigned, so a damaged
        // length cannot ask for a huge allocation.
        if (!varint(n) || n > max || n > left()) return false;
        s.assign(in_.substr(pos_, n));
        pos_ += n;
        return true;
    }
    // Gives a view into the input and not a copy; it stays valid only as long as the bytes behind
    // the reader.
    bool raw(size_t n, std::string_view& s) {
        if (n > left()) return false;
        s = in_.substr(pos_, n);
        pos_ += n;
        return true;
    }

private:
    std::string_view in_;
    size_t pos_ = 0;
};

}  // namespace

// The input stream: a frame length stays until changed (kTicks, kTicksSimulated, which take no
// frame), and so does being paused (kPauseOn, kPauseOff); then per frame one opcode. 0x00..0x3F: held, travel changed from the last frame's by
// (bits 5-3) - 4 and (bits 2-0) - 4; kMoveBig: the same with two zigzag varints; runs (0x40..0x7F,
// or kRunLong and a varint): that many frames like the last, a held finger keeping its travel
// and a lifted one doing nothing; kDown, kDownOnUI, kHeldFromBefore, kUp and kGone each one frame.
// A finger's travel mostly changes little from frame to frame, so a minute of dragging is a few
// thousand single bytes.
std::string EncodeFrames(const std::vector<Frame>& frames) {
    Writer w;
    // These starting values are an agreement with DecodeFrames: simulated length, no finger, not
    // paused. Both must change together. px and py hold the travel of the last frame, not a
    // position, since moves are stored as changes of travel.
    uint32_t ticks = kSimulatedTicks;
    bool held = false, paused = false;
    int32_t px = 0, py = 0;
    uint64_t run = 0;
    // Writes the frames counted in run so far. It must come before any other opcode, because a run
    // is decoded with the length, pause, and travel in force at that point. 64 frames become 0x7F,
    // and 65 become 0x87 0x41.
    auto flush = [&] {
        while (run > 0) {
            if (run <= 64) {
                w.byte(static_cast<uint8_t>(kRunShort + run - 1));
                run = 0;
            } else {
                w.byte(kRunLong);
                w.varint(run);
                run = 0;
            }
        }
    };
    for (const Frame& f : frames) {
        // Pause and length codes precede the frame they first apply to and take no frame
        // themselves; a frame that changes neither adds nothing here.
        if (f.paused != paused) {
            flush();
            w.byte(f.paused ? kPauseOn : kPauseOff);
            paused = f.paused;
        }
        if (f.ticks != ticks) {
            flush();
            if (f.ticks == kSimulatedTicks) {
                w.byte(kTicksSimulated);
            } else {
                w.byte(kTicks);
                w.varint(f.ticks);
            }
            ticks = f.ticks;
        }
        const Finger& g = f.finger;
        // A press is tested first and so wins over the other flags. Its travel is not written: the
        // decoder gives it back as 0, 0, and the next move is measured from that.
        if (g.down) {
            flush();
            w.byte(g.onUI ? kDownOnUI : kDown);
            held = true;
            px = py = 0;
        } else if (g.up) {
            flush();
            w.byte(kUp);
            // px and py can stay stale here, because the next held frame is written as a press or
            // as kHeldFromBefore, and both reset them.
            held = false;
        } else if (g.held && !held) {
            flush();
            w.byte(kHeldFromBefore);
            held = true;
            px = py = 0;  // no frame before to measure that first one's travel from
        } else if (g.held) {
            // A finger moving at a steady pace has the same travel each frame and so joins the
            // run. A drag of 3, 0 per frame after a press costs one byte, 0x3C, and then only a
            // run code.
            if (g.dx == px && g.dy == py) {
                ++run;
                continue;
            }
            flush();
            // Widened to 64 bits first, since the difference of two int32_t values may not fit in
            // one.
            int64_t ddx = static_cast<int64_t>(g.dx) - px, ddy = static_cast<int64_t>(g.dy) - py;
            // Each change from -4 to 3 fits three bits once 4 is added. The largest byte is 7 * 8
            // + 7 = 0x3F, just below kRunShort, so moves and runs cannot be confused.
            if (ddx >= -4 && ddx <= 3 && ddy >= -4 && ddy <= 3) {
                w.byte(static_cast<uint8_t>(((ddx + 4) << 3) | (ddy + 4)));
            } else {
                w.byte(kMoveBig);
                w.zigzag(ddx);
                w.zigzag(ddy);
            }
            px = g.dx;
            py = g.dy;
        } else if (held) {
            flush();
            w.byte(kGone);
            held = false;
        } else {
            ++run;  // no finger, as before
        }
    }
    // Frames still counted at the end have not been written yet; without this they would be lost
    // and the decoder would find too few.
    flush();
    return w.out();
}

// Replays the opcodes against the same running state as EncodeFrames and succeeds only if they
// yield exactly frameCount frames. On failure error says where, and out may hold the frames
// decoded so far.
bool DecodeFrames(std::string_view bytes, uint32_t frameCount, std::vector<Frame>& out, std::string& error) {
    out.clear();
    // Checked before reserve(), so a false count is refused before memory is set aside for it.
    if (frameCount > kMaxFrames) {
        error = "the input claims " + std::to_string(frameCount) + " frames, more than a match can last";
        return false;
    }
    out.reserve(frameCount);
    Reader r(bytes);
    uint32_t ticks = kSimulatedTicks;
    bool held = false, paused = false;
    int32_t px = 0, py = 0;
    auto push = [&](Finger g) -> bool {
        if (out.size() >= frameCount) {
            error = "the input runs past the match's " + std::to_string(frameCount) + " frames";
            return false;
        }
        out.push_back({ticks, g, paused});
        return true;
    };
    // Adds the change to the last travel and tests the sum before storing it, so px and py remain
    // within kMaxTravel and the narrowing loses nothing.
    auto travel = [&](int64_t ddx, int64_t ddy) -> bool {
        int64_t x = px + ddx, y = py + ddy;
        if (x < -kMaxTravel || x > kMaxTravel || y < -kMaxTravel || y > kMaxTravel) {
            error = "a finger travel beyond any screen at frame " + std::to_string(out.size() + 1);
            return false;
        }
        px = static_cast<int32_t>(x);
        py = static_cast<int32_t>(y);
        return push({false, false, true, false, px, py});
    };
    while (r.left() > 0) {
        uint8_t op = 0;
        r.byte(op);
        if (op < kRunShort) {
            if (!held) {
                error = "a drag without a finger down at frame " + std::to_string(out.size() + 1);
                return false;
            }
            // Undoes the packing: 0x3C holds 7 and 4, which gives a change of 3, 0.
            if (!travel(((op >> 3) & 7) - 4, (op & 7) - 4)) return false;
        } else if (op < kMoveBig || op == kRunLong) {
            // The low opcodes carry their own count, 0x40 meaning 1 and 0x7F meaning 64. For
            // kRunLong this first value is meaningless and is replaced by the varint read in the
            // next condition.
            uint64_t n = static_cast<uint64_t>(op - kRunShort) + 1;
            if (op == kRunLong && (!r.bounded(n, kMaxFrames) || n == 0)) {
                error = "a bad run of frames at frame " + std::to_string(out.size() + 1);
                return false;
            }
            // push() is bypassed below, so the limit is tested here for the whole run. The
            // subtraction cannot wrap, because out does not grow past frameCount.
            if (n > frameCount - out.size()) {
                error = "the input runs past the match's " + std::to_string(frameCount) + " frames";
                return false;
            }
            for (uint64_t k = 0; k < n; ++k)
                out.push_back({ticks, held ? Finger{false, false, true, false, px, py} : Finger{}, paused});
        } else if (op == kMoveBig) {
            int64_t ddx, ddy;
            // Two valid travels differ by at most 2 * kMaxTravel, from one extreme to the other.
            // Refusing more also keeps the addition in travel() from overflowing.
            if (!r.zigzag(ddx) || !r.zigzag(ddy) || ddx < -2 * kMaxTravel || ddx > 2 * kMaxTravel ||
                ddy < -2 * kMaxTravel || ddy > 2 * kMaxTravel) {
                error = "a damaged drag at frame " + std::to_string(out.size() + 1);
                return false;
            }
            if (!held) {
                error = "a drag without a finger down at frame " + std::to_string(out.size() + 1);
                return false;
            }
            if (!travel(ddx, ddy)) return false;
        } else if (op == kDown || op == kDownOnUI) {
            held = true;
            px = py = 0;
            if (!push({true, op == kDownOnUI, true, false, 0, 0})) return false;
        } else if (op == kHeldFromBefore) {
            held = true;
            px = py = 0;
            if (!push({false, false, true, false, 0, 0})) return false;
        } else if (op == kUp) {
            held = false;
            if (!push({false, false, false, true, 0, 0})) return false;
        } else if (op == kGone) {
            held = false;
            if (!push({})) return false;
        } else if (op == kTicks) {
            uint64_t t;
            if (!r.bounded(t, kMaxTicks)) {
                error = "a bad frame length at frame " + std::to_string(out.size() + 1);
                return false;
            }
            ticks = static_cast<uint32_t>(t);
        } else if (op == kTicksSimulated) {
            ticks = kSimulatedTicks;
        } else if (op == kPauseOn || op == kPauseOff) {
            paused = op == kPauseOn;
        } else {
            error = "an unknown input code at frame " + std::to_string(out.size() + 1);
            return false;
        }
    }
    // Too many frames are caught as they are added; this catches a stream that stops early.
    if (out.size() != frameCount) {
        error = "the input ends at frame " + std::to_string(out.size()) + " of " + std::to_string(frameCount);
        return false;
    }
    return true;
}

// The order of these writes is the format, and Decode reads the fields in exactly this order.
// Changing it on one side alone makes files unreadable, and existing files depend on it too, which
// is what the version number is for.
std::string Encode(const Replay& replay) {
    const Header& h = replay.header;
    Writer w;
    w.raw(std::string_view(kMagic, 4));
    w.varint(kFormatVersion);
    w.text(h.programVersion);
    w.u64(h.filesChecksum);
    w.varint(h.seed);
    w.f64(h.clockTime);
    w.varint(h.clockFrame);
    w.varint(h.clockFixedSteps);
    w.varint(h.streams.size());
    for (const StreamState& s : h.streams) {
        w.text(s.purpose);
        w.u64(s.state[0]);
        w.u64(s.state[1]);
    }
    w.byte(h.difficulty);
    w.zigzag(h.aiCount);
    w.byte(h.zone ? 1 : 0);
    w.zigzag(h.initSoldierCount);
    w.zigzag(h.showHoleCount);
    w.byte(h.overview ? 1 : 0);
    w.text(h.heroSkin);
    w.text(h.soldierSkin);
    w.text(h.playerName);
    w.byte(h.player);
    w.zigzag(h.screenWidth);
    w.zigzag(h.screenHeight);
    w.zigzag(h.recordedAt);
    w.varint(replay.frames.size());
    // Encoded into a string of its own because its length is written before it.
    std::string input = EncodeFrames(replay.frames);
    w.varint(input.size());
    w.raw(input);
    w.varint(replay.digests.size());
    for (uint64_t d : replay.digests) w.u64(d);
    w.text(replay.report);
    // The hash is computed before u64() appends anything, so it covers everything but itself.
    w.u64(Fnv1a(w.out()));
    return w.out();
}

// Checks in stages, from cheap to detailed: size, magic, version, checksum, then each field. Any
// failure returns nullopt with the reason in error; no partly filled replay gets out.
std::optional<Replay> Decode(std::string_view bytes, std::string& error) {
    if (bytes.size() > kMaxFileBytes) {
        error = "too large for a replay (" + std::to_string(bytes.size()) + " bytes)";
        return std::nullopt;
    }
    if (bytes.size() < 4 || std::memcmp(bytes.data(), kMagic, 4) != 0) {
        error = "not a replay file";
        return std::nullopt;
    }
    Reader r(bytes.substr(4));
    uint64_t version;
    // The version is read before the checksum is verified, so a file of another format is reported
    // as such and not as damaged.
    if (!r.varint(version)) {
        error = "cut short before its format version";
        return std::nullopt;
    }
    if (version != kFormatVersion) {
        error = "replay format version " + std::to_string(version) + "; this program reads version " +
                std::to_string(kFormatVersion);
        return std::nullopt;
    }
    // The least that can hold magic, a one-byte version and the checksum; it also keeps the size()
    // - 8 below from wrapping.
    if (bytes.size() < 4 + 1 + 8) {
        error = "cut short";
        return std::nullopt;
    }
    uint64_t stored = 0;
    for (int i = 0; i < 8; ++i)
        stored |= static_cast<uint64_t>(static_cast<uint8_t>(bytes[bytes.size() - 8 + i])) << (8 * i);
    if (stored != Fnv1a(bytes.substr(0, bytes.size() - 8))) {
        error = "damaged or cut short (its checksum does not match)";
        return std::nullopt;
    }
    // Starts over on a view without the last eight bytes, so no field can read into the checksum,
    // then steps past the magic and version again.
    r = Reader(bytes.substr(0, bytes.size() - 8));
    uint8_t skip;
    for (int i = 0; i < 4; ++i) r.byte(skip);
    r.varint(version);

    Replay out;
    Header& h = out.header;
    auto bad = [&](const char* what) {
        error = std::string("damaged: ") + what;
        return std::nullopt;
    };
    uint64_t count = 0;
    if (!r.text(h.programVersion) || !r.u64(h.filesChecksum) || !r.varint(h.seed) || !r.f64(h.clockTime) ||
        !r.varint(h.clockFrame) || !r.varint(h.clockFixedSteps))
        return bad("its header");
    // The clock a match is carried on from: not a time any run reaches (the world checks the rest).
    if (!std::isfinite(h.clockTime) || h.clockTime < 0 || h.clockTime > 1e9) return bad("its clocks");
    // A stream takes at least 17 bytes: one for the length of its name and 16 for its two states.
    // A count the remaining bytes cannot hold is refused before resize() allocates for it.
    if (!r.bounded(count, kMaxStreams) || count * 17 > r.left()) return bad("its random streams");
    h.streams.resize(count);
    for (StreamState& s : h.streams)
        if (!r.text(s.purpose, 256) || !r.u64(s.state[0]) || !r.u64(s.state[1])) return bad("its random streams");
    uint8_t difficulty, player;
    // The operands run left to right and stop at the first failure, so their order is the file's
    // order and each range test must directly follow its read.
    if (!r.byte(difficulty) || difficulty > 2 || !r.int32(h.aiCount) || h.aiCount < 0 || h.aiCount > 64 ||
        !r.flag(h.zone) || !r.int32(h.initSoldierCount) || h.initSoldierCount < 0 || h.initSoldierCount > 1000 ||
        !r.int32(h.showHoleCount) || h.showHoleCount < 0 || h.showHoleCount > 64 || !r.flag(h.overview) ||
        !r.text(h.heroSkin, 64) || !r.text(h.soldierSkin, 64) || !r.text(h.playerName) || !r.byte(player) ||
        player > 2 || !r.int32(h.screenWidth) || !r.int32(h.screenHeight))
        return bad("the match's settings");
    h.difficulty = difficulty;
    h.player = player;
    int64_t at;
    if (!r.zigzag(at)) return bad("its date");
    h.recordedAt = at;
    uint64_t frames, inputBytes;
    // Tested at the full 64 bits, because the cast to uint32_t below could turn a huge count into
    // a small one.
    if (!r.varint(frames) || frames > kMaxFrames) return bad("its frame count");
    if (!r.varint(inputBytes) || inputBytes > r.left()) return bad("the length of its input");
    std::string_view input;
    r.raw(inputBytes, input);
    std::string why;
    if (!DecodeFrames(input, static_cast<uint32_t>(frames), out.frames, why)) {
        error = "damaged input: " + why;
        return std::nullopt;
    }
    // A match has at most one digest per kDigestFrames frames, plus one. That bound comes first
    // and keeps count * 8 small; the last test guarantees the reads below find their bytes.
    if (!r.varint(count) || count > frames / kDigestFrames + 1 || count * 8 > r.left()) return bad("its digests");
    out.digests.resize(count);
    for (uint64_t& d : out.digests) r.u64(d);
    if (!r.text(out.report, 1u << 16)) return bad("its report");
    // Leftover bytes mean the fields were not what the writer put there, even though the checksum
    // agreed.
    if (r.left() != 0) return bad("bytes after its report");
    return out;
}

}  // namespace replay
