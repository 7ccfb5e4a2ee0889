// The overlap-query service: layer names, the creation-ordered collider table and the per-layer
// uniform grid it keeps current.
//
// How the grid stays cheap:
//   - One grid per collision layer, so a query on "hero" never walks the soldiers, and a wide hole
//     collider on another layer does not widen every soldier query.
//   - Each layer's entries are laid out by cell, row after row, in flat columns (x, y, radius,
//     slot; a prefix-sum table gives where each cell starts), so a query reads one contiguous run
//     of each column per row of cells, with no pointer to follow.
//   - When many colliders moved (a frame of crowds), the layout is rebuilt from scratch with a
//     counting sort; a few changed colliders go to the layer's short loose list instead, tested
//     linearly, until the next rebuild.
//   - Nothing is re-read while the world's placement epoch stands still and no collider was
//     switched on; otherwise every enabled collider's transform change count tells whether it moved.
//   - Hits set bits in a bitset indexed by creation slot as they are found; reading the set bits in
//     order gives the documented result order without sorting.
#include "engine/physics/Physics2D.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace engine {

namespace {
constexpr uint32_t kAhead = 8;  // records read ahead in the change scan
// Four lanes of the overlap test (SSE on x86-64, SIMD128 or plain scalar code elsewhere).
using F4 = float __attribute__((vector_size(16)));
using I4 = int32_t __attribute__((vector_size(16)));
constexpr float kDefaultCellSize = 1.0f;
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


// Bit k set where lane k of a comparison result is true.
[[gnu::always_inline]] inline uint32_t laneBits(I4 in) {
#if defined(__SSE2__)
    return static_cast<uint32_t>(_mm_movemask_ps(reinterpret_cast<__m128>(in)));
#else
    return static_cast<uint32_t>((in[0] & 1) | (in[1] & 2) | (in[2] & 4) | (in[3] & 8));
#endif
}

// One layer's entries in cell order, a column per field (x, y, radius, creation slot), so a query's
// run of entries is a few contiguous streams read four at a time. Each column has four spare places
// past the end, so a group of four read from any entry stays inside. A place whose x is NaN never
// overlaps anything: that is how an entry is taken out between rebuilds.
struct Columns {
    std::vector<float> x, y, r;
    std::vector<uint32_t> slot;
    std::vector<float> order;  // the slot again, as a float (exact below 2^24), for four-lane min and max
    uint32_t count = 0;

    void reset(uint32_t n) {
        const size_t want = size_t{n} + 4;
        if (x.size() < want) {
            x.resize(want);
            y.resize(want);
            r.resize(want);
            slot.resize(want);
            order.resize(want);
        }
        count = n;
        for (size_t e = n; e < want; ++e) {
            x[e] = y[e] = r[e] = kNaN;
            slot[e] = 0;
            order[e] = 0;
        }
    }
    void set(uint32_t e, float px, float py, float pr, uint32_t s) {
        x[e] = px;
        y[e] = py;
        r[e] = pr;
        slot[e] = s;
        order[e] = static_cast<float>(s);
    }
    void push(float px, float py, float pr, uint32_t s) {
        const uint32_t e = count;
        reset(count + 1);
        set(e, px, py, pr, s);
    }
    void kill(uint32_t e) { x[e] = kNaN; }
};

// What testing a query's entries gathers, four lanes at a time: how many overlapped, and the least
// and greatest slot among them.
struct Found {
    I4 count = {0, 0, 0, 0};
    F4 lo = {INFINITY, INFINITY, INFINITY, INFINITY};
    F4 hi = {-1, -1, -1, -1};

    uint32_t total() const { return static_cast<uint32_t>(count[0] + count[1] + count[2] + count[3]); }
    // The least hit slot; INT32_MAX when nothing was hit.
    int32_t least() const {
        const float m = std::min(std::min(lo[0], lo[1]), std::min(lo[2], lo[3]));
        return m == INFINITY ? INT32_MAX : static_cast<int32_t>(m);
    }
    int32_t greatest() const { return static_cast<int32_t>(std::max(std::max(hi[0], hi[1]), std::max(hi[2], hi[3]))); }
};

constexpr F4 kInf4 = {INFINITY, INFINITY, INFINITY, INFINITY};

[[gnu::always_inline]] inline F4 minF4(F4 a, F4 b) {
#if defined(__SSE2__)
    return reinterpret_cast<F4>(_mm_min_ps(reinterpret_cast<__m128>(a), reinterpret_cast<__m128>(b)));
#else
    return a < b ? a : b;
#endif
}
[[gnu::always_inline]] inline F4 maxF4(F4 a, F4 b) {
#if defined(__SSE2__)
    return reinterpret_cast<F4>(_mm_max_ps(reinterpret_cast<__m128>(a), reinterpret_cast<__m128>(b)));
#else
    return a > b ? a : b;
#endif
}

template <class V, class T>
[[gnu::always_inline]] inline V load4(const T* p) {
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Tests entries [e, end) of `c` against the circle (qx, qy, r). With kMark each hit also sets its
// slot's bit in `bits` (one bit per slot). No branch depends on the test.
template <bool kMark>
[[gnu::always_inline]] inline void testRun(const Columns& c, uint32_t e, uint32_t end, F4 qx, F4 qy, F4 r,
                                           uint64_t* __restrict bits, Found& f) {
    const I4 inf = (I4)kInf4;
    const float* __restrict xs = c.x.data();
    const float* __restrict ys = c.y.data();
    const float* __restrict rs = c.r.data();
    const uint32_t* __restrict ss = c.slot.data();
    const float* __restrict os = c.order.data();
    auto group = [&](uint32_t at, I4 inRun) [[gnu::always_inline]] {
        const F4 dx = load4<F4>(xs + at) - qx, dy = load4<F4>(ys + at) - qy, rr = r + load4<F4>(rs + at);
        const I4 order = load4<I4>(os + at);
        const I4 in = (dx * dx + dy * dy <= rr * rr) & inRun;  // -1 where overlapping
        f.count -= in;
        // Slots as floats (non-negative, exact): a miss reads +inf for the least, 0 for the greatest.
        const I4 low = (order & in) | (inf & ~in), high = order & in;
        f.lo = minF4((F4)low, f.lo);
        f.hi = maxF4((F4)high, f.hi);
        if constexpr (kMark) {
            const uint32_t hit = laneBits(in);
            const uint32_t s0 = ss[at], s1 = ss[at + 1], s2 = ss[at + 2], s3 = ss[at + 3];
            bits[s0 >> 6] |= uint64_t(hit & 1) << (s0 & 63);
            bits[s1 >> 6] |= uint64_t((hit >> 1) & 1) << (s1 & 63);
            bits[s2 >> 6] |= uint64_t((hit >> 2) & 1) << (s2 & 63);
            bits[s3 >> 6] |= uint64_t((hit >> 3) & 1) << (s3 & 63);
        }
    };
    const I4 all = {-1, -1, -1, -1};
    for (; e + 4 <= end; e += 4) group(e, all);
    // The last group of a run may reach past its end: those lanes do not count.
    if (e < end) {
        const I4 lane = {0, 1, 2, 3};
        group(e, lane < static_cast<int32_t>(end - e));
    }
}

// --- the index ----------------------------------------------------------------------------------

struct Physics2D::Index {
    // What the change scan reads for every collider, a quarter of a cache line each: the transform
    // to watch and what the circle was last computed from. The collider's own shape sits apart
    // (Shape), kept current by its setters, so the scan never has to visit the collider.
    struct Watch {
        Transform* transform = nullptr;
        uint32_t changeCount = 0;
        int16_t layerRead = -1;
        bool active = false;  // enabled and active in the hierarchy: belongs in the grid
        bool fresh = false;   // switched on or reshaped since the last refresh: must be read
    };
    struct Shape {
        Vec2 offset;
        float radius = 0;
        bool loggedLayer = false;
    };

    struct Layer {
        float originX = 0, originY = 0, cell = 1, invCell = 1;
        int w = 1, h = 1;
        std::vector<uint32_t> start{0, 0};  // w*h + 1 cell starts into `packed`
        Columns packed;                     // every entry as of the last rebuild, in cell order
        Columns loose;                      // entries changed since, in no order, tested linearly
        float maxRadius = 0;                // largest radius among the entries (an upper bound)
        uint32_t live = 0;                  // entries that count, packed or loose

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

    // Per slot, in creation order. A destroyed collider leaves a hole (collider == nullptr) until
    // the table is compacted.
    std::vector<Watch> watch;
    std::vector<Shape> shapes;
    std::vector<CircleCollider2D*> bySlot;
    // The circle as last read; layerOf is -1 while the collider is not indexed.
    std::vector<float> cx, cy, cr;
    std::vector<int8_t> layerOf;
    // Where the slot's entry is: its layer (-1: none), whether it is loose, and its place.
    std::vector<int8_t> filedIn;
    std::vector<uint8_t> filedLoose;
    std::vector<uint32_t> entryOf;
    std::vector<uint32_t> cellCursor;  // scratch of the rebuild's scatter
    std::vector<uint64_t> bits;  // hit bits by slot, one per slot; zero between queries
    Layer layers[kLayerCount];
    Box box[kLayerCount];
    uint32_t filledLayers = 0;  // layers with live entries
    std::vector<uint32_t> changed;
    uint32_t activeCount = 0;
    uint32_t freeSlots = 0;
    uint32_t looseCount = 0;  // entries in every layer's loose list
    uint64_t seenEpoch = UINT64_MAX;
    bool anyFresh = false;
    bool rebuildDue = true;
    bool rereadAll = false;
    float cellSize = kDefaultCellSize;

    uint32_t size() const { return static_cast<uint32_t>(watch.size()); }


    // --- table --------------------------------------------------------------------------------

    uint32_t add(CircleCollider2D* c) {
        const uint32_t s = size();
        Watch w;
        w.transform = &c->transform();
        // Only watched transforms raise the placement epoch that tells refresh() to scan.
        c->transform().addWatcher();
        watch.push_back(w);
        shapes.push_back({c->offset_, c->radius_, false});
        bySlot.push_back(c);
        cx.push_back(0);
        cy.push_back(0);
        cr.push_back(0);
        layerOf.push_back(-1);
        filedIn.push_back(-1);
        filedLoose.push_back(0);
        entryOf.push_back(0);
        if (bits.size() * 64 < watch.size()) bits.resize(bits.size() * 2 + 2, 0);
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

    void reshape(uint32_t s, Vec2 offset, float radius) {
        shapes[s].offset = offset;
        shapes[s].radius = radius;
        Watch& w = watch[s];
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
        bySlot[s] = nullptr;
        ++freeSlots;
    }

    // Drops the holes left by destroyed colliders, keeping creation order.
    void compact() {
        uint32_t n = 0;
        for (uint32_t i = 0; i < size(); ++i) {
            if (!bySlot[i]) continue;
            watch[n] = watch[i];
            shapes[n] = shapes[i];
            bySlot[n] = bySlot[i];
            bySlot[n]->slot_ = n;
            cx[n] = cx[i];
            cy[n] = cy[i];
            cr[n] = cr[i];
            layerOf[n] = layerOf[i];
            ++n;
        }
        watch.resize(n);
        shapes.resize(n);
        bySlot.resize(n);
        cx.resize(n);
        cy.resize(n);
        cr.resize(n);
        layerOf.resize(n);
        filedIn.assign(n, -1);
        filedLoose.assign(n, 0);
        entryOf.assign(n, 0);
        bits.assign((n + 63) / 64 + 2, 0);
        freeSlots = 0;
        rebuildDue = true;
    }

    // --- reading colliders ---------------------------------------------------------------------

    // Re-reads the collider's circle when anything it depends on may differ; true when it did.
    bool read(uint32_t s, bool force) {
        Watch& w = watch[s];
        const Transform& t = *w.transform;
        const uint32_t cc = t.changeCount();
        const int layer = t.object().layer();
        if (!force && !w.fresh && cc == w.changeCount && layer == w.layerRead) return false;
        w.changeCount = cc;
        w.layerRead = static_cast<int16_t>(std::clamp(layer, -1, int{INT16_MAX}));
        w.fresh = false;
        const Vec2 o = shapes[s].offset;
        const float r = shapes[s].radius;
        if (!t.parent() && t.localRotation() == 0.f) {
            // A soldier's transform: a root without rotation, whose world map is its local one.
            // The same products worldCenter() and worldRadius() compute, from the local fields on
            // the transform's first line, without making it rebuild and write back its cached map.
            const Vec3 p = t.localPosition(), sc = t.localScale();
            const float a = 1.f * sc.x, b = 0.f * sc.x, c = -0.f * sc.y, d = 1.f * sc.y;
            cx[s] = a * o.x + c * o.y + p.x;
            cy[s] = b * o.x + d * o.y + p.y;
            cr[s] = !(r > 0.f) ? (r < 0.f ? 0.f : r) : r * std::max(std::fabs(sc.x), std::fabs(sc.y));
        } else {
            const Transform::Affine& m = t.localToWorld();
            cx[s] = m.a * o.x + m.c * o.y + m.tx;
            cy[s] = m.b * o.x + m.d * o.y + m.ty;
            cr[s] = bySlot[s]->worldRadius();
        }
        if (layer >= 0 && layer < kLayerCount && !std::isnan(cr[s])) {
            layerOf[s] = static_cast<int8_t>(layer);
        } else {
            layerOf[s] = -1;
            if (!shapes[s].loggedLayer) {
                shapes[s].loggedLayer = true;
                const bool badLayer = layer < 0 || layer >= kLayerCount;
                logError("physics: collider on \"" + t.object().name() + "\" has " +
                         (badLayer ? "layer " + std::to_string(layer) + ", outside 0..31" : std::string("a NaN radius")) +
                         "; no query will find it");
            }
        }
        return true;
    }

    // --- filing between rebuilds ----------------------------------------------------------------

    void unfile(uint32_t s) {
        const int l = filedIn[s];
        if (l < 0) return;
        Layer& L = layers[l];
        const uint32_t e = entryOf[s];
        if (filedLoose[s]) {
            const uint32_t last = L.loose.count - 1;
            if (e != last) {
                const uint32_t moved = L.loose.slot[last];
                L.loose.set(e, L.loose.x[last], L.loose.y[last], L.loose.r[last], moved);
                entryOf[moved] = e;
            }
            L.loose.reset(last);
            --looseCount;
        } else {
            L.packed.kill(e);  // the place stays until the next rebuild
        }
        if (--L.live == 0) filledLayers &= ~(uint32_t{1} << l);
        filedIn[s] = -1;
    }

    void fileLoose(uint32_t s) {
        const int l = layerOf[s];
        if (l < 0) return;
        Layer& L = layers[l];
        filedIn[s] = static_cast<int8_t>(l);
        filedLoose[s] = 1;
        entryOf[s] = L.loose.count;
        L.loose.push(cx[s], cy[s], cr[s], s);
        if (cr[s] > L.maxRadius) L.maxRadius = cr[s];
        ++L.live;
        ++looseCount;
        filledLayers |= uint32_t{1} << l;
    }

    // --- the rebuild ---------------------------------------------------------------------------

    // Lays every indexed collider out anew, layer by layer, sorted by cell with a counting sort
    // (count per cell, prefix sum, scatter in slot order, so a cell's entries ascend by slot). The
    // per-layer boxes were gathered by the change scan just before.
    void rebuild() {
        rebuildDue = false;
        filledLayers = 0;
        looseCount = 0;
        for (int l = 0; l < kLayerCount; ++l) {
            Layer& L = layers[l];
            L.loose.reset(0);
            L.live = box[l].n;
            L.maxRadius = box[l].maxR;
            if (box[l].n == 0) {
                L.packed.reset(0);
                L.w = L.h = 1;
                L.start.assign(2, 0);
                continue;
            }
            filledLayers |= uint32_t{1} << l;
            shape(L, box[l], l);
            L.packed.reset(L.live);
        }
        const uint32_t n = size();
        cellCursor.resize(n);
        std::fill(filedLoose.begin(), filedLoose.end(), uint8_t{0});
        // Raw pointers per layer, in a local table the stores below cannot alias, so the loops
        // keep them in registers or on the stack instead of reloading every vector per slot.
        struct Out {
            float ox, oy, inv;
            uint32_t w, h;
            uint32_t* start;
            float *x, *y, *r;
            uint32_t* slot;
            float* order;
        } out[kLayerCount];
        for (uint32_t m = filledLayers; m; m &= m - 1) {
            const int l = std::countr_zero(m);
            Layer& L = layers[l];
            out[l] = {L.originX, L.originY, L.invCell, static_cast<uint32_t>(L.w), static_cast<uint32_t>(L.h),
                      L.start.data(), L.packed.x.data(), L.packed.y.data(), L.packed.r.data(), L.packed.slot.data(),
                      L.packed.order.data()};
        }
        const int8_t* __restrict lay = layerOf.data();
        const float* __restrict xs = cx.data();
        const float* __restrict ys = cy.data();
        const float* __restrict rs = cr.data();
        uint32_t* __restrict cellAt = cellCursor.data();
        uint32_t* __restrict entries = entryOf.data();
        int8_t* __restrict filed = filedIn.data();
        for (uint32_t s = 0; s < n; ++s) {
            const int l = lay[s];
            filed[s] = static_cast<int8_t>(l);
            if (l < 0) continue;
            const Out& o = out[l];
            const uint32_t cell = Layer::clampCell((ys[s] - o.oy) * o.inv, static_cast<int>(o.h)) * o.w +
                                  Layer::clampCell((xs[s] - o.ox) * o.inv, static_cast<int>(o.w));
            cellAt[s] = cell;
            ++o.start[cell + 1];
        }
        for (uint32_t m = filledLayers; m; m &= m - 1) {
            Layer& L = layers[std::countr_zero(m)];
            uint32_t* st = L.start.data();
            for (size_t i = 1, e = L.start.size(); i < e; ++i) st[i] += st[i - 1];
        }
        for (uint32_t s = 0; s < n; ++s) {
            const int l = lay[s];
            if (l < 0) continue;
            const Out& o = out[l];
            // start[c] serves as the cursor of cell c - 1 here: it ends at cell c's start.
            const uint32_t e = o.start[cellAt[s]]++;
            o.x[e] = xs[s];
            o.y[e] = ys[s];
            o.r[e] = rs[s];
            o.slot[e] = s;
            o.order[e] = static_cast<float>(s);
            entries[s] = e;
        }
        // The scatter advanced every start to its cell's end; shift back by one cell.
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
            for (uint32_t s = 0; s < size(); ++s)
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

    // Brings the grid up to date with the world; cheap when nothing moved. A few changed colliders
    // go to the loose lists; more than that, and the whole layout is rebuilt, which costs about as
    // much as the scan that found them.
    void refresh(uint64_t epoch) {
        if (epoch == seenEpoch && !anyFresh && !rebuildDue && !rereadAll) return;
        seenEpoch = epoch;
        anyFresh = false;
        if (freeSlots > 64 && freeSlots > size() / 2) compact();
        const bool force = rereadAll;
        rereadAll = false;
        changed.clear();
        // Gathered in a local table: the stores of read() cannot alias it.
        Box boxes[kLayerCount];
        for (Box& b : boxes) b.reset();
        const uint32_t n = size();
        const Watch* ws = watch.data();
        for (uint32_t s = 0; s < n; ++s) {
            // The transforms lie scattered over the heap; asking for them a few records ahead
            // overlaps the cache misses instead of waiting on each in turn. Their first line holds
            // all that read() looks at: local placement, change count and the object's layer.
            if (s + kAhead < n && ws[s + kAhead].active) __builtin_prefetch(ws[s + kAhead].transform);
            if (!ws[s].active) continue;
            if (read(s, force)) changed.push_back(s);
            const int l = layerOf[s];
            if (l < 0) continue;
            Box& b = boxes[l];
            ++b.n;
            const float x = cx[s], y = cy[s], r = cr[s];
            if (std::isfinite(x) && std::isfinite(y)) {
                b.x0 = std::min(b.x0, x);
                b.x1 = std::max(b.x1, x);
                b.y0 = std::min(b.y0, y);
                b.y1 = std::max(b.y1, y);
            }
            if (r > b.maxR) b.maxR = r;
        }
        std::copy(std::begin(boxes), std::end(boxes), std::begin(box));
        const uint32_t looseLimit = activeCount / 64 + 16;
        if (rebuildDue || looseCount + changed.size() > looseLimit) {
            rebuild();
            return;
        }
        for (uint32_t s : changed) {
            unfile(s);
            fileLoose(s);
        }
    }

    // --- queries -------------------------------------------------------------------------------

    // Tests every entry that may overlap the circle on the mask (see testRun). No slot is filed
    // twice and no entry is tested twice in one query, so no collider is marked twice.
    template <bool kMark>
    Found find(float qx, float qy, float r, uint32_t mask) {
        Found f;
        uint64_t* marks = bits.data();
        const F4 qx4 = {qx, qx, qx, qx}, qy4 = {qy, qy, qy, qy}, r4 = {r, r, r, r};
        for (uint32_t m = mask & filledLayers; m; m &= m - 1) {
            const Layer& L = layers[std::countr_zero(m)];
            // Padded by a few rounding steps of the coordinates, so a circle the exact test
            // accepts is never in a cell just outside the visited range.
            const double pad = (r + L.maxRadius) * 1e-5 +
                               (std::fabs(qx) + std::fabs(qy) + std::fabs(L.originX) + std::fabs(L.originY) + L.cell) * 1e-6 +
                               1e-6;
            const double reach = double(r) + L.maxRadius + pad;
            const uint32_t cy0 = Layer::clampCell(static_cast<float>((qy - reach - L.originY) * L.invCell), L.h);
            const uint32_t cy1 = Layer::clampCell(static_cast<float>((qy + reach - L.originY) * L.invCell), L.h);
            const uint32_t* st = L.start.data();
            const uint32_t last = static_cast<uint32_t>(L.h - 1);
            // Single precision from here: every rounding step below is far inside the pad.
            const float reachF = static_cast<float>(reach), reach2 = reachF * reachF;
            const float band = static_cast<float>(pad) + L.cell * 1e-5f;
            const float xFrom = qx - L.originX, yFrom = qy - L.originY;
            // Rows of cells are contiguous in the packed layout: one run of entries per row, cut to
            // the cells the circle's chord over that row's band reaches. The border rows hold what
            // lies beyond the grid too, so their bands reach to infinity.
            for (uint32_t row = cy0; row <= cy1; ++row) {
                const float yLo = row == 0 ? -INFINITY : static_cast<float>(row) * L.cell - band;
                const float yHi = row == last ? INFINITY : static_cast<float>(row + 1) * L.cell + band;
                const float dy = yFrom < yLo ? yLo - yFrom : yFrom > yHi ? yFrom - yHi : 0.f;
                if (dy > reachF) continue;
                const float half = std::sqrt(reach2 - dy * dy);
                const uint32_t cx0 = Layer::clampCell((xFrom - half) * L.invCell, L.w);
                const uint32_t cx1 = Layer::clampCell((xFrom + half) * L.invCell, L.w);
                const uint32_t base = row * static_cast<uint32_t>(L.w);
                testRun<kMark>(L.packed, st[base + cx0], st[base + cx1 + 1], qx4, qy4, r4, marks, f);
            }
            testRun<kMark>(L.loose, 0, L.loose.count, qx4, qy4, r4, marks, f);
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
    for (CircleCollider2D* c : index_->bySlot)
        if (c) c->physics_ = nullptr;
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

int Physics2D::overlapCircleAll(Vec2 center, float radius, uint32_t layerMask, std::vector<CircleCollider2D*>& out) {
    if (badQuery(center, radius)) {
        out.clear();
        return 0;
    }
    Index& ix = *index_;
    ix.refresh(world_.placementEpoch());
    // Creation order without sorting: the test marked the hit slots; read the marks in slot order.
    const Found f = ix.find<true>(center.x, center.y, radius, layerMask);
    const uint32_t n = f.total();
    if (n == 0) {
        out.clear();
        return 0;
    }
    const uint32_t lo = static_cast<uint32_t>(f.least()), hi = static_cast<uint32_t>(f.greatest());
    // Every element is written below; resizing (rather than clearing first) only fills what grows,
    // and writing through a plain pointer keeps the vector's end out of the loop.
    out.resize(n);
    CircleCollider2D** dst = out.data();
    CircleCollider2D* const* bySlot = ix.bySlot.data();
    uint64_t* bits = ix.bits.data();
    for (uint32_t w = lo >> 6, wEnd = hi >> 6; w <= wEnd; ++w) {
        uint64_t word = bits[w];
        if (!word) continue;
        bits[w] = 0;
        CircleCollider2D* const* base = bySlot + (size_t{w} << 6);
        do {
            *dst++ = base[std::countr_zero(word)];
            word &= word - 1;
        } while (word);
    }
    return static_cast<int>(n);
}

CircleCollider2D* Physics2D::overlapCircle(Vec2 center, float radius, uint32_t layerMask) {
    if (badQuery(center, radius)) return nullptr;
    Index& ix = *index_;
    ix.refresh(world_.placementEpoch());
    const Found f = ix.find<false>(center.x, center.y, radius, layerMask);
    const int32_t lo = f.least();
    return lo == INT32_MAX ? nullptr : ix.bySlot[static_cast<uint32_t>(lo)];
}

void Physics2D::syncColliders() {
    index_->rereadAll = true;
    index_->rebuildDue = true;
    index_->refresh(world_.placementEpoch());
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
    index_->refresh(world_.placementEpoch());
    int n = 0;
    for (uint32_t m = index_->filledLayers; m; m &= m - 1) n += static_cast<int>(index_->layers[std::countr_zero(m)].live);
    return n;
}

void Physics2D::colliderAwake(CircleCollider2D* c) { c->slot_ = index_->add(c); }

void Physics2D::colliderEnabled(CircleCollider2D* c) {
    if (c->slot_ < index_->size()) index_->enable(c->slot_);
}

void Physics2D::colliderReshaped(CircleCollider2D* c) {
    if (c->slot_ < index_->size()) index_->reshape(c->slot_, c->offset_, c->radius_);
}

void Physics2D::colliderDisabled(CircleCollider2D* c) {
    if (c->slot_ < index_->size()) index_->disable(c->slot_);
}

void Physics2D::colliderDestroyed(CircleCollider2D* c) {
    if (c->slot_ < index_->size()) index_->remove(c->slot_);
    c->slot_ = UINT32_MAX;
}

}  // namespace engine
