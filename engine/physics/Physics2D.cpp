// The overlap-query service: layer names, the creation-ordered collider table and the per-layer
// uniform grid it keeps current.
//
// How the grid stays cheap:
//   - One grid per collision layer, so a query on "hero" never walks the soldiers, and a wide hole
//     collider on another layer does not widen every soldier query.
//   - Each layer's entries are packed by cell, row after row (a prefix-sum table gives where each
//     cell starts), so a query walks one contiguous run of entries per row of cells.
//   - Colliders that change cell between rebuilds go to the layer's short loose list, tested
//     linearly; a move inside the same cell is written in place. When many colliders changed, or
//     the loose lists grew, the packed layout is rebuilt from scratch (a counting sort).
//   - Nothing is re-read while the world's placement epoch stands still and no collider was
//     switched on; otherwise every enabled collider's transform change count tells whether it moved.
//   - Hits set bits in a bitset indexed by creation slot as they are found; reading the set bits in
//     order gives the documented result order without sorting.
#include "engine/physics/Physics2D.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/core/Workers.h"

namespace engine {

namespace {
constexpr uint32_t kAhead = 8;  // records read ahead in the change scan
// Four lanes of the overlap test (SSE on x86-64, SIMD128 or plain scalar code elsewhere).
using F4 = float __attribute__((vector_size(16)));
using I4 = int32_t __attribute__((vector_size(16)));
constexpr float kDefaultCellSize = 1.0f;
constexpr uint32_t kNone = UINT32_MAX;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
}  // namespace

// --- the collider and the body ------------------------------------------------------------------

Vec2 CircleCollider2D::worldCenter() const {
    const Transform::Affine& m = transform().localToWorld();
    return {m.a * offset_.x + m.c * offset_.y + m.tx, m.b * offset_.x + m.d * offset_.y + m.ty};
}

float CircleCollider2D::worldRadius() const {
    if (!(radius_ > 0.f)) return radius_ < 0.f ? 0.f : radius_;  // keeps NaN visible as NaN
    Vec3 s = transform().lossyScale();
    return radius_ * std::max(std::fabs(s.x), std::fabs(s.y));
}

void CircleCollider2D::setOffset(Vec2 offset) {
    offset_ = offset;
    if (physics_) physics_->colliderReshaped(this);
}

void CircleCollider2D::setRadius(float radius) {
    radius_ = radius;
    if (physics_) physics_->colliderReshaped(this);
}

void CircleCollider2D::awake() {
    physics_ = &world().service<Physics2D>();
    physics_->colliderAwake(this);
}

void CircleCollider2D::onEnable() {
    if (physics_) physics_->colliderEnabled(this);
}

void CircleCollider2D::onDisable() {
    if (physics_) physics_->colliderDisabled(this);
}

void CircleCollider2D::onDestroy() {
    if (physics_) physics_->colliderDestroyed(this);
    physics_ = nullptr;
}

// Entries in blocks of four, one cache line each: the four x, the four y, the four radii and the
// four creation slots. A query's run of entries is then a run of whole lines, tested four at a
// time with aligned loads. Unused places hold NaN and never overlap anything.
struct alignas(64) Block {
    float x[4], y[4], r[4];
    uint32_t slot[4];
};

// Bit k set where lane k of a comparison result is true.
[[gnu::always_inline]] inline uint32_t laneBits(I4 in) {
#if defined(__SSE2__)
    return static_cast<uint32_t>(_mm_movemask_ps(reinterpret_cast<__m128>(in)));
#else
    return static_cast<uint32_t>((in[0] & 1) | (in[1] & 2) | (in[2] & 4) | (in[3] & 8));
#endif
}

// What testing a query's blocks gathers, four lanes at a time: how many overlapped, and the least
// and greatest slot among them.
struct Found {
    I4 count = {0, 0, 0, 0};
    I4 lo = {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX};
    I4 hi = {-1, -1, -1, -1};

    uint32_t total() const { return static_cast<uint32_t>(count[0] + count[1] + count[2] + count[3]); }
    // The least hit slot; INT32_MAX when nothing was hit.
    int32_t least() const { return std::min(std::min(lo[0], lo[1]), std::min(lo[2], lo[3])); }
    int32_t greatest() const { return std::max(std::max(hi[0], hi[1]), std::max(hi[2], hi[3])); }
};

// Tests the entries of blocks [b, e) against the circle (qx, qy, r). With kMark, each hit also sets
// its slot's bit in `bits`: four interleaved bitsets, lane k of every block writing bitset k, so
// the four read-modify-writes of a block never wait on one another. No branch depends on the
// test. (Slots stay far below 2^31, so signed lanes order them correctly.)
template <bool kMark>
[[gnu::always_inline]] inline void testBlocks(const Block* __restrict blocks, uint32_t b, uint32_t e, F4 qx, F4 qy,
                                              F4 r, uint64_t* __restrict bits, Found& f) {
    const I4 none = {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX};
    for (; b < e; ++b) {
        const Block& k = blocks[b];
        F4 x, y, rad;
        I4 slot;
        std::memcpy(&x, k.x, sizeof x);
        std::memcpy(&y, k.y, sizeof y);
        std::memcpy(&rad, k.r, sizeof rad);
        std::memcpy(&slot, k.slot, sizeof slot);
        const F4 dx = x - qx, dy = y - qy, rr = r + rad;
        const I4 in = dx * dx + dy * dy <= rr * rr;  // -1 where overlapping
        f.count -= in;
        const I4 low = (slot & in) | (none & ~in), high = slot & in;
        f.lo = low < f.lo ? low : f.lo;
        f.hi = high > f.hi ? high : f.hi;
        if constexpr (kMark) {
            const uint32_t hit = laneBits(in);
            const uint32_t s0 = k.slot[0], s1 = k.slot[1], s2 = k.slot[2], s3 = k.slot[3];
            bits[(s0 >> 6) * 4 + 0] |= uint64_t(hit & 1) << (s0 & 63);
            bits[(s1 >> 6) * 4 + 1] |= uint64_t((hit >> 1) & 1) << (s1 & 63);
            bits[(s2 >> 6) * 4 + 2] |= uint64_t((hit >> 2) & 1) << (s2 & 63);
            bits[(s3 >> 6) * 4 + 3] |= uint64_t((hit >> 3) & 1) << (s3 & 63);
        }
    }
}

// --- the index ----------------------------------------------------------------------------------

struct Physics2D::Index {
    // One record and one watch per collider ever awoken and not yet destroyed, in creation order;
    // a destroyed collider leaves a hole (collider == nullptr) until the table is compacted.
    struct Record {
        CircleCollider2D* collider = nullptr;
        bool loggedLayer = false;
        bool loose = false;    // filed in the layer's loose list rather than the packed cells
        int layer = -1;        // layer grid it is filed in; -1: not filed
        uint32_t entry = kNone;
    };
    // What the change scan reads for every collider, half a cache line each: the transform to
    // watch, what the circle was last computed from, and the collider's own shape (kept current by
    // its setters, so the scan never has to visit the collider).
    struct Watch {
        Transform* transform = nullptr;
        uint32_t changeCount = 0;
        int layerRead = -1;
        Vec2 offset;
        float radius = 0;
        bool active = false;  // enabled and active in the hierarchy: belongs in the grid
        bool fresh = false;   // switched on or reshaped since the last refresh: must be read
    };

    // Entries of one layer in blocks of four (see Block); places past the count hold NaN and slot 0,
    // so testing them marks nothing and touches no bit outside the bitsets.
    struct Entries {
        std::vector<Block> blocks;
        uint32_t count = 0;
        uint32_t size() const { return count; }
        uint32_t blockCount() const { return (count + 3) / 4; }
        void clear() { resize(0); }
        void resize(uint32_t n) {
            const size_t want = (n + 3) / 4;
            if (blocks.size() < want) blocks.resize(want);
            // Only the tail of the last block needs blanking: the rest is overwritten by the caller.
            for (uint32_t e = n; e < want * 4; ++e) {
                blocks[e / 4].x[e % 4] = kNaN;
                blocks[e / 4].slot[e % 4] = 0;
            }
            count = n;
        }
        void set(uint32_t e, float x, float y, float r, uint32_t s) {
            Block& k = blocks[e / 4];
            k.x[e % 4] = x;
            k.y[e % 4] = y;
            k.r[e % 4] = r;
            k.slot[e % 4] = s;
        }
        void place(uint32_t e, float x, float y, float r) {
            Block& k = blocks[e / 4];
            k.x[e % 4] = x;
            k.y[e % 4] = y;
            k.r[e % 4] = r;
        }
        uint32_t slot(uint32_t e) const { return blocks[e / 4].slot[e % 4]; }
        void kill(uint32_t e) { blocks[e / 4].x[e % 4] = kNaN; }
        void push(float x, float y, float r, uint32_t s) {
            resize(count + 1);
            set(count - 1, x, y, r, s);
        }
        void moveLastTo(uint32_t e) {
            const Block& k = blocks[(count - 1) / 4];
            const uint32_t l = (count - 1) % 4;
            set(e, k.x[l], k.y[l], k.r[l], k.slot[l]);
        }
    };

    struct Layer {
        float originX = 0, originY = 0, cell = 1, invCell = 1;
        int w = 1, h = 1;
        std::vector<uint32_t> start{0, 0};  // w*h + 1 cell starts into `packed`
        Entries packed;
        Entries loose;
        float maxRadius = 0;   // largest radius among packed entries (an upper bound)
        uint32_t live = 0;     // filed entries, packed or loose
        uint32_t deadPacked = 0;

        static uint32_t clampCell(float f, int n) {
            if (!(f >= 0.f)) return 0;  // also NaN
            if (f >= static_cast<float>(n)) return static_cast<uint32_t>(n - 1);
            return static_cast<uint32_t>(f);
        }
        uint32_t cellOf(float x, float y) const {
            return clampCell((y - originY) * invCell, h) * static_cast<uint32_t>(w) +
                   clampCell((x - originX) * invCell, w);
        }
    };

    // What the change scan gathers per layer for a rebuild.
    struct Box {
        float x0, y0, x1, y1, maxR;
        uint32_t n;
        void reset() {
            x0 = y0 = INFINITY;
            x1 = y1 = -INFINITY;
            maxR = 0;
            n = 0;
        }
    };

    std::vector<Record> records;
    std::vector<Watch> watch;
    // Per slot, the circle as last read and where it sits; layerOf is -1 while it is not indexed.
    std::vector<float> cx, cy, cr;
    std::vector<uint32_t> cellOfSlot;
    std::vector<int8_t> layerOf;
    std::vector<CircleCollider2D*> bySlot;  // records[i].collider, dense, for reading results
    // Per slot, what OverlapHit carries besides the collider: the object, its name key (kept
    // current by objectRenamed) and, for a collider with an offset, its world x and y as last read.
    // Without an offset the circle's centre is that point, so the refresh writes nothing more here.
    struct Detail {
        Object* object = nullptr;
        float x = 0, y = 0;
        uint32_t nameKey = 0;
        bool offset = false;
    };
    std::vector<Detail> detail;
    std::vector<uint64_t> bits;             // hit bitsets by slot, 4 words per 64 slots; zero between queries
    Layer layers[kLayerCount];
    Box box[kLayerCount];
    uint32_t filledLayers = 0;              // layers with live entries
    std::vector<uint32_t> changed;
    uint32_t activeCount = 0;
    uint32_t freeSlots = 0;
    uint64_t seenEpoch = UINT64_MAX;
    bool anyFresh = false;
    bool rebuildDue = true;
    bool rereadAll = false;
    float cellSize = kDefaultCellSize;

    // --- table --------------------------------------------------------------------------------

    uint32_t add(CircleCollider2D* c) {
        uint32_t s = static_cast<uint32_t>(records.size());
        Record rec;
        rec.collider = c;
        records.push_back(rec);
        Watch w;
        w.transform = &c->transform();
        // Only watched transforms raise the placement epoch that tells refresh() to scan.
        c->transform().addWatcher();
        w.offset = c->offset_;
        w.radius = c->radius_;
        watch.push_back(w);
        bySlot.push_back(c);
        detail.push_back({&c->object(), 0, 0, c->object().nameKey(), hasOffset(c->offset_)});
        cx.push_back(0);
        cy.push_back(0);
        cr.push_back(0);
        cellOfSlot.push_back(0);
        layerOf.push_back(-1);
        if (bits.size() * 16 < records.size()) bits.resize(bits.size() * 2 + 4, 0);
        return s;
    }

    void enable(uint32_t s) {
        Watch& w = watch[s];
        if (w.active) return;
        w.active = true;
        w.fresh = true;
        anyFresh = true;
        ++activeCount;
    }

    static bool hasOffset(Vec2 o) { return o.x != 0.f || o.y != 0.f; }  // NaN counts as one

    void reshape(uint32_t s, Vec2 offset, float radius) {
        Watch& w = watch[s];
        w.offset = offset;
        detail[s].offset = hasOffset(offset);
        w.radius = radius;
        if (!w.active) return;
        w.fresh = true;
        anyFresh = true;
    }

    void disable(uint32_t s) {
        Watch& w = watch[s];
        if (!w.active) return;
        w.active = false;
        w.fresh = false;
        layerOf[s] = -1;
        --activeCount;
        unfile(s);
    }

    void remove(uint32_t s) {
        disable(s);
        watch[s].transform->removeWatcher();
        records[s].collider = nullptr;
        bySlot[s] = nullptr;
        ++freeSlots;
    }

    // Drops the holes left by destroyed colliders, keeping creation order.
    void compact() {
        uint32_t n = 0;
        for (uint32_t i = 0; i < records.size(); ++i) {
            if (!records[i].collider) continue;
            records[n] = records[i];
            watch[n] = watch[i];
            records[n].collider->slot_ = n;
            bySlot[n] = records[n].collider;
            detail[n] = detail[i];
            cx[n] = cx[i];
            cy[n] = cy[i];
            cr[n] = cr[i];
            layerOf[n] = layerOf[i];
            ++n;
        }
        records.resize(n);
        watch.resize(n);
        bySlot.resize(n);
        detail.resize(n);
        cx.resize(n);
        cy.resize(n);
        cr.resize(n);
        cellOfSlot.resize(n);
        layerOf.resize(n);
        bits.assign(((n + 63) / 64 + 1) * 4, 0);
        freeSlots = 0;
        rebuildDue = true;
    }

    // --- reading colliders ---------------------------------------------------------------------

    // Re-reads the collider's circle when anything it depends on may differ; true when it did.
    // With `onlyRoots`, a collider whose circle needs its transform's cached world map (a child,
    // or turned) is left unread and reported as kDeferred: building that map writes the transform
    // and its ancestors, which the scan's other threads may share.
    enum ReadResult { kUnchanged, kRead, kDeferred };
    ReadResult read(uint32_t s, bool force, bool onlyRoots = false) {
        Watch& w = watch[s];
        const Transform& t = *w.transform;
        const uint32_t cc = t.changeCount();
        const int layer = t.object().layer();
        if (!force && !w.fresh && cc == w.changeCount && layer == w.layerRead) return kUnchanged;
        if (onlyRoots && (t.parent() || t.localRotation() != 0.f)) return kDeferred;
        w.changeCount = cc;
        w.layerRead = layer;
        w.fresh = false;
        const Vec2 o = w.offset;
        const float r = w.radius;
        if (!t.parent() && t.localRotation() == 0.f) {
            // A soldier's transform: a root without rotation, whose world map is its local one.
            // The same products worldCenter() and worldRadius() compute, from the local fields on
            // the transform's first line, without making it rebuild and write back its cached map.
            const Vec3 p = t.localPosition(), sc = t.localScale();
            const float a = 1.f * sc.x, b = 0.f * sc.x, c = -0.f * sc.y, d = 1.f * sc.y;
            if (hasOffset(o)) {
                detail[s].x = p.x;
                detail[s].y = p.y;
            }
            cx[s] = a * o.x + c * o.y + p.x;
            cy[s] = b * o.x + d * o.y + p.y;
            cr[s] = !(r > 0.f) ? (r < 0.f ? 0.f : r) : r * std::max(std::fabs(sc.x), std::fabs(sc.y));
        } else {
            const Transform::Affine& m = t.localToWorld();
            if (hasOffset(o)) {
                detail[s].x = m.tx;
                detail[s].y = m.ty;
            }
            cx[s] = m.a * o.x + m.c * o.y + m.tx;
            cy[s] = m.b * o.x + m.d * o.y + m.ty;
            cr[s] = records[s].collider->worldRadius();
        }
        layerOf[s] = layer >= 0 && layer < kLayerCount && !std::isnan(cr[s]) ? static_cast<int8_t>(layer) : int8_t{-1};
        return kRead;
    }

    // The line for a collider read as unfindable, once per collider; on the world's thread.
    void reportUnfindable(uint32_t s) {
        Record& rec = records[s];
        if (rec.loggedLayer) return;
        rec.loggedLayer = true;
        const Transform& t = *watch[s].transform;
        const int layer = t.object().layer();
        const bool badLayer = layer < 0 || layer >= kLayerCount;
        logError("physics: collider on \"" + t.object().name() + "\" has " +
                 (badLayer ? "layer " + std::to_string(layer) + ", outside 0..31" : std::string("a NaN radius")) +
                 "; no query will find it");
    }

    // --- filing --------------------------------------------------------------------------------

    void unfile(uint32_t s) {
        Record& rec = records[s];
        if (rec.layer < 0) return;
        Layer& L = layers[rec.layer];
        if (rec.loose) {
            const uint32_t last = L.loose.size() - 1;
            if (rec.entry != last) {
                const uint32_t moved = L.loose.slot(last);
                L.loose.moveLastTo(rec.entry);
                records[moved].entry = rec.entry;
            }
            L.loose.resize(last);
        } else {
            // NaN never passes the overlap test; the hole goes at the next rebuild.
            L.packed.kill(rec.entry);
            ++L.deadPacked;
        }
        if (--L.live == 0) filledLayers &= ~(uint32_t{1} << rec.layer);
        rec.layer = -1;
        rec.entry = kNone;
    }

    void fileLoose(uint32_t s) {
        Record& rec = records[s];
        if (layerOf[s] < 0) return;
        Layer& L = layers[layerOf[s]];
        rec.layer = layerOf[s];
        rec.loose = true;
        rec.entry = L.loose.size();
        L.loose.push(cx[s], cy[s], cr[s], s);
        ++L.live;
        filledLayers |= uint32_t{1} << rec.layer;
    }

    // A changed collider between rebuilds: in place when it stays in its cell, else loose.
    void refile(uint32_t s) {
        Record& rec = records[s];
        if (rec.layer >= 0 && rec.layer == layerOf[s]) {
            Layer& L = layers[rec.layer];
            if (rec.loose) {
                L.loose.place(rec.entry, cx[s], cy[s], cr[s]);
                return;
            }
            if (L.cellOf(cx[s], cy[s]) == cellOfSlot[s]) {
                L.packed.place(rec.entry, cx[s], cy[s], cr[s]);
                if (cr[s] > L.maxRadius) L.maxRadius = cr[s];
                return;
            }
        }
        unfile(s);
        fileLoose(s);
    }

    // Lays every indexed collider out anew, layer by layer, sorted by cell (a counting sort). The
    // per-layer boxes were gathered by the change scan just before.
    void rebuild() {
        rebuildDue = false;
        filledLayers = 0;
        for (int l = 0; l < kLayerCount; ++l) {
            Layer& L = layers[l];
            L.packed.clear();
            L.loose.clear();
            L.live = box[l].n;
            L.deadPacked = 0;
            L.maxRadius = box[l].maxR;
            if (box[l].n == 0) {
                L.w = L.h = 1;
                L.start.assign(2, 0);
                continue;
            }
            filledLayers |= uint32_t{1} << l;
            shape(L, box[l], l);
        }
        const uint32_t n = static_cast<uint32_t>(records.size());
        for (uint32_t s = 0; s < n; ++s) {
            const int l = layerOf[s];
            if (l < 0) continue;
            Layer& L = layers[l];
            const uint32_t cell = L.cellOf(cx[s], cy[s]);
            cellOfSlot[s] = cell;
            ++L.start[cell + 1];
        }
        for (uint32_t m = filledLayers; m; m &= m - 1) {
            Layer& L = layers[std::countr_zero(m)];
            for (size_t i = 1; i < L.start.size(); ++i) L.start[i] += L.start[i - 1];
            L.packed.resize(L.live);
        }
        for (uint32_t s = 0; s < n; ++s) {
            const int l = layerOf[s];
            Record& rec = records[s];
            if (l < 0) {
                rec.layer = -1;
                rec.entry = kNone;
                continue;
            }
            Layer& L = layers[l];
            const uint32_t e = L.start[cellOfSlot[s]]++;
            L.packed.set(e, cx[s], cy[s], cr[s], s);
            rec.layer = l;
            rec.loose = false;
            rec.entry = e;
        }
        // The placing pass advanced every start to its cell's end; shift back by one cell.
        for (uint32_t m = filledLayers; m; m &= m - 1) {
            Layer& L = layers[std::countr_zero(m)];
            for (size_t i = L.start.size() - 1; i > 0; --i) L.start[i] = L.start[i - 1];
            L.start[0] = 0;
        }
    }

    // Chooses a layer's grid region and cell size. The region covers the entries' centres; an
    // entry outside it (or a far outlier left out of it) is filed in the nearest border cell, which
    // every query reaching past that border also visits, so results stay exact.
    void shape(Layer& L, Box b, int layerNumber) {
        if (b.x0 > b.x1) b.x0 = b.x1 = b.y0 = b.y1 = 0;  // no finite centre at all
        const double maxCells = std::max<double>(1024.0, 4.0 * b.n);
        float cell = cellSize;
        auto cellsFor = [&](float c) {
            return (std::floor((double(b.x1) - b.x0) / c) + 1) * (std::floor((double(b.y1) - b.y0) / c) + 1);
        };
        if (cellsFor(cell) > maxCells) {
            // Outliers should not stretch the grid over empty space: keep the central 98 %.
            std::vector<float> xs, ys;
            xs.reserve(b.n);
            ys.reserve(b.n);
            for (uint32_t s = 0; s < records.size(); ++s)
                if (layerOf[s] == layerNumber && std::isfinite(cx[s]) && std::isfinite(cy[s])) {
                    xs.push_back(cx[s]);
                    ys.push_back(cy[s]);
                }
            const size_t lo = xs.size() / 100, hi = xs.size() - 1 - xs.size() / 100;
            std::nth_element(xs.begin(), xs.begin() + lo, xs.end());
            b.x0 = xs[lo];
            std::nth_element(xs.begin(), xs.begin() + hi, xs.end());
            b.x1 = xs[hi];
            std::nth_element(ys.begin(), ys.begin() + lo, ys.end());
            b.y0 = ys[lo];
            std::nth_element(ys.begin(), ys.begin() + hi, ys.end());
            b.y1 = ys[hi];
            // Still too wide (few colliders spread far apart): coarser cells.
            while (cellsFor(cell) > maxCells) cell *= 2.f;
        }
        L.cell = cell;
        L.invCell = 1.f / cell;
        L.originX = b.x0;
        L.originY = b.y0;
        L.w = static_cast<int>(std::floor((double(b.x1) - b.x0) / cell)) + 1;
        L.h = static_cast<int>(std::floor((double(b.y1) - b.y0) / cell)) + 1;
        L.start.assign(static_cast<size_t>(L.w) * static_cast<size_t>(L.h) + 1, 0);
    }

    // What the change scan gathers over one stretch of slots: the slots re-read or left for the
    // world's thread (kDeferBit), in slot order, and the layers' boxes of the slots read.
    struct Scan {
        std::vector<uint32_t> changed;
        Box box[kLayerCount];
    };
    std::vector<Scan> scans;
    static constexpr uint32_t kScanChunk = 2048;  // slots a worker scans at a time
    static constexpr uint32_t kDeferBit = 0x80000000u;

    static void addToBox(Box& b, float x, float y, float r) {
        ++b.n;
        if (std::isfinite(x) && std::isfinite(y)) {
            b.x0 = std::min(b.x0, x);
            b.x1 = std::max(b.x1, x);
            b.y0 = std::min(b.y0, y);
            b.y1 = std::max(b.y1, y);
        }
        if (r > b.maxR) b.maxR = r;
    }

    // Writes only the slots of [begin, end) (their watch, circle, detail and layer).
    void scan(uint32_t begin, uint32_t end, bool force, Scan& out) {
        out.changed.clear();
        for (Box& b : out.box) b.reset();
        for (uint32_t s = begin; s < end; ++s) {
            // The transforms lie scattered over the heap; asking for them a few records ahead
            // overlaps the cache misses instead of waiting on each in turn. Their first line holds
            // all that read() looks at: local placement, change count and the object's layer.
            if (s + kAhead < end && watch[s + kAhead].active) __builtin_prefetch(watch[s + kAhead].transform);
            if (!watch[s].active) continue;
            const ReadResult r = read(s, force, true);
            if (r == kDeferred) {
                out.changed.push_back(s | kDeferBit);
                continue;
            }
            if (r == kRead) out.changed.push_back(s);
            const int l = layerOf[s];
            if (l >= 0) addToBox(out.box[l], cx[s], cy[s], cr[s]);
        }
    }

    // Brings the grid up to date with the world; cheap when nothing moved. The change scan (a
    // cache line per watched transform) is split over the world's worker threads in stretches
    // of slots: each stretch writes only its own slots, what needs more is read here, and the
    // stretches' findings are joined in slot order, so the grid is the same as from one thread.
    void refresh(uint64_t epoch, Workers& workers) {
        if (epoch == seenEpoch && !anyFresh && !rebuildDue && !rereadAll) return;
        seenEpoch = epoch;
        anyFresh = false;
        if (freeSlots > 64 && freeSlots > records.size() / 2) compact();
        const bool force = rereadAll;
        rereadAll = false;
        const uint32_t n = static_cast<uint32_t>(records.size());
        const size_t stretches = std::max<size_t>(1, (n + kScanChunk - 1) / kScanChunk);
        if (scans.size() < stretches) scans.resize(stretches);
        workers.run(stretches, 1, [&](size_t b, size_t e, int) {
            for (size_t k = b; k < e; ++k) {
                const uint32_t from = static_cast<uint32_t>(k) * kScanChunk;
                scan(from, std::min(n, from + kScanChunk), force, scans[k]);
            }
        });
        changed.clear();
        for (Box& b : box) b.reset();
        for (size_t k = 0; k < stretches; ++k) {
            Scan& sc = scans[k];
            for (int l = 0; l < kLayerCount; ++l) {
                const Box& from = sc.box[l];
                if (from.n == 0) continue;
                Box& to = box[l];
                to.n += from.n;
                to.x0 = std::min(to.x0, from.x0);
                to.x1 = std::max(to.x1, from.x1);
                to.y0 = std::min(to.y0, from.y0);
                to.y1 = std::max(to.y1, from.y1);
                to.maxR = std::max(to.maxR, from.maxR);
            }
            for (uint32_t c : sc.changed) {
                const uint32_t s = c & ~kDeferBit;
                if (c & kDeferBit) {
                    read(s, force);
                    if (layerOf[s] >= 0) addToBox(box[layerOf[s]], cx[s], cy[s], cr[s]);
                }
                if (layerOf[s] < 0) reportUnfindable(s);
                changed.push_back(s);
            }
        }
        if (rebuildDue || changed.size() > activeCount / 4 + 16) {
            rebuild();
            return;
        }
        for (uint32_t s : changed) refile(s);
        size_t dead = 0, packed = 0, loose = 0;
        for (uint32_t m = filledLayers; m; m &= m - 1) {
            const Layer& L = layers[std::countr_zero(m)];
            dead += L.deadPacked;
            packed += L.packed.size();
            loose += L.loose.size();
        }
        if (loose > activeCount / 16 + 32 || dead > packed / 4 + 32) rebuild();
    }

    // --- queries -------------------------------------------------------------------------------

    // Tests every entry that may overlap the circle on the mask (see testBlocks). No slot is filed
    // twice and no block is tested twice, so no collider is counted twice.
    template <bool kMark>
    Found find(float qx, float qy, float r, uint32_t mask, uint64_t* marks) const {
        Found f;
        const F4 qx4 = {qx, qx, qx, qx}, qy4 = {qy, qy, qy, qy}, r4 = {r, r, r, r};
        for (uint32_t m = mask & filledLayers; m; m &= m - 1) {
            const Layer& L = layers[std::countr_zero(m)];
            // Padded by a few rounding steps of the coordinates, so a circle the exact test
            // accepts is never in a cell just outside the visited range.
            const double pad = (r + L.maxRadius) * 1e-5 +
                               (std::fabs(qx) + std::fabs(qy) + std::fabs(L.originX) + std::fabs(L.originY) + L.cell) * 1e-6 +
                               1e-6;
            const double reach = double(r) + L.maxRadius + pad;
            const uint32_t cx0 = Layer::clampCell(static_cast<float>((qx - reach - L.originX) * L.invCell), L.w);
            const uint32_t cx1 = Layer::clampCell(static_cast<float>((qx + reach - L.originX) * L.invCell), L.w);
            const uint32_t cy0 = Layer::clampCell(static_cast<float>((qy - reach - L.originY) * L.invCell), L.h);
            const uint32_t cy1 = Layer::clampCell(static_cast<float>((qy + reach - L.originY) * L.invCell), L.h);
            const Block* blocks = L.packed.blocks.data();
            const uint32_t* st = L.start.data();
            // Rows of cells are contiguous in the packed layout: one run of entries per row, widened
            // to whole blocks. A widened run may reach into cells outside the range; their entries
            // get the same exact test, so the answer stays right, and a block two runs share is
            // tested once. (Trimming each row to the circle's chord measured slower here: the
            // per-row arithmetic cost more than the tests it saved.)
            uint32_t tested = 0;  // blocks before this one were tested already
            for (uint32_t row = cy0; row <= cy1; ++row) {
                const uint32_t base = row * static_cast<uint32_t>(L.w);
                const uint32_t first = st[base + cx0], end = st[base + cx1 + 1];
                if (first == end) continue;
                const uint32_t b = std::max(first / 4, tested);
                tested = (end + 3) / 4;
                testBlocks<kMark>(blocks, b, tested, qx4, qy4, r4, marks, f);
            }
            const Entries& lo = L.loose;
            testBlocks<kMark>(lo.blocks.data(), 0, lo.blockCount(), qx4, qy4, r4, marks, f);
        }
        return f;
    }
};

// --- the service ----------------------------------------------------------------------------------

Physics2D::Physics2D(World& world) : world_(world), index_(std::make_unique<Index>()) {
    layerNames_[kDefaultLayer] = "Default";
    layerNames_[kHeroLayer] = "hero";
    layerNames_[kSoldierLayer] = "soldier";
    layerNames_[kPkLayer] = "pk";
}

Physics2D::~Physics2D() {
    // Colliders outliving the service (a world torn down in an unusual order) must not call back.
    for (auto& rec : index_->records)
        if (rec.collider) rec.collider->physics_ = nullptr;
}

int Physics2D::nameToLayer(std::string_view name) const {
    if (name.empty()) return -1;
    for (int i = 0; i < kLayerCount; ++i)
        if (layerNames_[i] == name) return i;
    return -1;
}

std::string Physics2D::layerToName(int layer) const {
    if (layer < 0 || layer >= kLayerCount) return {};
    return layerNames_[layer];
}

int Physics2D::addLayer(std::string_view name) {
    if (name.empty()) {
        logError("physics: a collision layer needs a name");
        return -1;
    }
    if (int l = nameToLayer(name); l >= 0) return l;
    for (int i = 1; i < kLayerCount; ++i)
        if (layerNames_[i].empty()) {
            layerNames_[i] = std::string(name);
            return i;
        }
    logError("physics: all 32 collision layers are named; \"" + std::string(name) + "\" has none");
    return -1;
}

uint32_t Physics2D::getMask(std::initializer_list<std::string_view> names) const {
    uint32_t mask = 0;
    for (std::string_view n : names) {
        int l = nameToLayer(n);
        if (l < 0)
            logWarning("physics: no collision layer named \"" + std::string(n) + "\"");
        else
            mask |= maskOf(l);
    }
    return mask;
}

Workers& Physics2D::workers() {
    if (!workers_) workers_ = &world_.service<Workers>();
    return *workers_;
}

bool Physics2D::badQuery(Vec2 center, float radius) {
    if (std::isfinite(center.x) && std::isfinite(center.y) && radius >= 0.f) return false;
    if (!loggedBadQuery_) {
        loggedBadQuery_ = true;
        logError("physics: overlap query with centre (" + std::to_string(center.x) + ", " +
                 std::to_string(center.y) + ") and radius " + std::to_string(radius) +
                 " finds nothing (further such queries are not logged)");
    }
    return true;
}

// Both forms of the query: the test marks the hit slots, and reading the marks in slot order gives
// creation order without sorting. `reader(index)`, called once the index is current, gives what
// turns a slot into an element of `out`.
template <class T, class Reader>
int Physics2D::collect(Vec2 center, float radius, uint32_t layerMask, std::vector<T>& out, Reader reader) {
    if (badQuery(center, radius)) {
        out.clear();
        return 0;
    }
    index_->refresh(world_.placementEpoch(), workers());
    return readOut(center, radius, layerMask, out, reader, index_->bits.data());
}

// The query proper on a grid already current, marking in `bits` (zero before and after).
template <class T, class Reader>
int Physics2D::readOut(Vec2 center, float radius, uint32_t layerMask, std::vector<T>& out, Reader reader,
                       uint64_t* bits) const {
    const Index& ix = *index_;
    const Found f = ix.find<true>(center.x, center.y, radius, layerMask, bits);
    const uint32_t n = f.total();
    if (n == 0) {
        out.clear();
        return 0;
    }
    const uint32_t lo = static_cast<uint32_t>(f.least()), hi = static_cast<uint32_t>(f.greatest());
    // Every element is written below; resizing (rather than clearing first) only fills what grows.
    out.resize(n);
    T* dst = out.data();
    const auto make = reader(ix);
    for (uint32_t w = lo >> 6, wEnd = hi >> 6; w <= wEnd; ++w) {
        uint64_t* b = bits + w * 4;
        uint64_t word = b[0] | b[1] | b[2] | b[3];
        b[0] = b[1] = b[2] = b[3] = 0;
        while (word) {
            *dst++ = make((w << 6) + static_cast<uint32_t>(std::countr_zero(word)));
            word &= word - 1;
        }
    }
    return static_cast<int>(n);
}

int Physics2D::overlapCircleAll(Vec2 center, float radius, uint32_t layerMask, std::vector<CircleCollider2D*>& out) {
    return collect(center, radius, layerMask, out, [](const Index& ix) {
        return [bySlot = ix.bySlot.data()](uint32_t s) { return bySlot[s]; };
    });
}

namespace {
struct HitReader {
    template <class Index>
    auto operator()(const Index& ix) const {
        return [bySlot = ix.bySlot.data(), detail = ix.detail.data(), cx = ix.cx.data(), cy = ix.cy.data()](uint32_t s) {
            const auto& d = detail[s];
            // A returned collider without offset has a finite centre, equal to its position (a
            // finite scale times a zero offset adds a zero).
            return OverlapHit{bySlot[s], d.object, d.offset ? Vec2{d.x, d.y} : Vec2{cx[s], cy[s]}, d.nameKey};
        };
    }
};
}  // namespace

int Physics2D::overlapCircleAll(Vec2 center, float radius, uint32_t layerMask, std::vector<OverlapHit>& out) {
    return collect(center, radius, layerMask, out, HitReader{});
}

void Physics2D::prepareConcurrentQueries() {
    Index& ix = *index_;
    ix.refresh(world_.placementEpoch(), workers());
    preparedEpoch_ = world_.placementEpoch();
    preparedSlots_ = ix.bits.size();
}

int Physics2D::overlapCircleAll(Vec2 center, float radius, uint32_t layerMask, std::vector<OverlapHit>& out,
                                OverlapScratch& scratch) const {
    // A bad query finds nothing here too; its line comes from the next ordinary query, since this
    // form must not write the service's state.
    if (!(std::isfinite(center.x) && std::isfinite(center.y) && radius >= 0.f)) {
        out.clear();
        return 0;
    }
    assert(world_.placementEpoch() == preparedEpoch_ && "a watched transform moved since prepareConcurrentQueries");
    if (scratch.bits.size() < preparedSlots_) scratch.bits.resize(preparedSlots_, 0);
    return readOut(center, radius, layerMask, out, HitReader{}, scratch.bits.data());
}

CircleCollider2D* Physics2D::overlapCircle(Vec2 center, float radius, uint32_t layerMask) {
    if (badQuery(center, radius)) return nullptr;
    Index& ix = *index_;
    ix.refresh(world_.placementEpoch(), workers());
    const Found f = ix.find<false>(center.x, center.y, radius, layerMask, nullptr);
    const int32_t lo = f.least();
    return lo == INT32_MAX ? nullptr : ix.bySlot[static_cast<uint32_t>(lo)];
}

void Physics2D::syncColliders() {
    index_->rereadAll = true;
    index_->rebuildDue = true;
    index_->refresh(world_.placementEpoch(), workers());
}

void Physics2D::setCellSize(float size) {
    if (!(size > 0.f) || !std::isfinite(size)) {
        logError("physics: grid cell size must be a positive number, not " + std::to_string(size));
        return;
    }
    index_->cellSize = size;
    index_->rebuildDue = true;
}

float Physics2D::cellSize() const { return index_->cellSize; }

int Physics2D::indexedCount() {
    index_->refresh(world_.placementEpoch(), workers());
    int n = 0;
    for (uint32_t m = index_->filledLayers; m; m &= m - 1) n += static_cast<int>(index_->layers[std::countr_zero(m)].live);
    return n;
}

void Physics2D::colliderAwake(CircleCollider2D* c) { c->slot_ = index_->add(c); }

void Physics2D::objectRenamed(Object& object) {
    for (const auto& comp : object.components())
        if (auto* c = dynamic_cast<CircleCollider2D*>(comp.get()); c && c->slot_ < index_->detail.size())
            index_->detail[c->slot_].nameKey = object.nameKey();
}

void Physics2D::colliderEnabled(CircleCollider2D* c) {
    if (c->slot_ < index_->records.size()) index_->enable(c->slot_);
}

void Physics2D::colliderReshaped(CircleCollider2D* c) {
    if (c->slot_ < index_->records.size()) index_->reshape(c->slot_, c->offset_, c->radius_);
}

void Physics2D::colliderDisabled(CircleCollider2D* c) {
    if (c->slot_ < index_->records.size()) index_->disable(c->slot_);
}

void Physics2D::colliderDestroyed(CircleCollider2D* c) {
    if (c->slot_ < index_->records.size()) index_->remove(c->slot_);
    c->slot_ = UINT32_MAX;
}

}  // namespace engine
