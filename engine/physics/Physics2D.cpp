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
//   - Hits set bits in a bitset indexed by creation slot; reading the set bits in order gives the
//     documented result order without sorting.
#include "engine/physics/Physics2D.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace engine {

namespace {
constexpr float kDefaultCellSize = 1.0f;
constexpr uint32_t kNone = UINT32_MAX;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
}  // namespace

// --- the collider and the body ------------------------------------------------------------------

Vec2 CircleCollider2D::worldCenter() const {
    const Transform::Affine& m = transform().localToWorld();
    return {m.a * offset.x + m.c * offset.y + m.tx, m.b * offset.x + m.d * offset.y + m.ty};
}

float CircleCollider2D::worldRadius() const {
    if (!(radius > 0.f)) return radius < 0.f ? 0.f : radius;  // keeps NaN visible as NaN
    Vec3 s = transform().lossyScale();
    return radius * std::max(std::fabs(s.x), std::fabs(s.y));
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

// --- the index ----------------------------------------------------------------------------------

struct Physics2D::Index {
    // One per collider ever awoken and not yet destroyed, in creation order; a destroyed collider
    // leaves a hole (collider == nullptr) until the table is compacted.
    struct Record {
        CircleCollider2D* collider = nullptr;
        const Transform* transform = nullptr;
        const Object* object = nullptr;
        // What the circle was computed from, to notice changes.
        uint32_t changeCount = 0;
        int layerRead = -1;
        Vec2 offsetRead;
        float radiusRead = 0;
        // The circle as filed.
        float x = 0, y = 0, r = 0;
        bool active = false;   // enabled and active in the hierarchy: belongs in the grid
        bool fresh = false;    // switched on since the last refresh: must be read
        bool loggedLayer = false;
        int layer = -1;        // layer grid it is filed in; -1: not filed
        bool loose = false;    // in the layer's loose list rather than the packed cells
        uint32_t entry = kNone;
        uint32_t cell = 0;     // packed cell, for in-place moves
    };

    // Entries of one layer, as structures of arrays for the query loop.
    struct Entries {
        std::vector<float> x, y, r;
        std::vector<uint32_t> slot;
        size_t size() const { return slot.size(); }
        void clear() { x.clear(); y.clear(); r.clear(); slot.clear(); }
        void push(float px, float py, float pr, uint32_t s) {
            x.push_back(px); y.push_back(py); r.push_back(pr); slot.push_back(s);
        }
        void resize(size_t n) { x.resize(n); y.resize(n); r.resize(n); slot.resize(n); }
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

        uint32_t cellX(float x) const {
            float f = (x - originX) * invCell;
            if (!(f >= 0.f)) return 0;  // also NaN
            if (f >= static_cast<float>(w)) return static_cast<uint32_t>(w - 1);
            return static_cast<uint32_t>(f);
        }
        uint32_t cellY(float y) const {
            float f = (y - originY) * invCell;
            if (!(f >= 0.f)) return 0;
            if (f >= static_cast<float>(h)) return static_cast<uint32_t>(h - 1);
            return static_cast<uint32_t>(f);
        }
        uint32_t cellOf(float x, float y) const { return cellY(y) * static_cast<uint32_t>(w) + cellX(x); }
    };

    std::vector<Record> records;
    std::vector<CircleCollider2D*> bySlot;  // dense copy of records[i].collider for result reading
    std::vector<uint64_t> bits;             // hit bitset by slot; all zero between queries
    Layer layers[kLayerCount];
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
        rec.transform = &c->transform();
        rec.object = &c->object();
        records.push_back(rec);
        bySlot.push_back(c);
        if (bits.size() * 64 < records.size()) bits.resize(bits.size() * 2 + 1, 0);
        return s;
    }

    void enable(uint32_t s) {
        Record& rec = records[s];
        if (rec.active) return;
        rec.active = true;
        rec.fresh = true;
        anyFresh = true;
        ++activeCount;
    }

    void disable(uint32_t s) {
        Record& rec = records[s];
        if (!rec.active) return;
        rec.active = false;
        rec.fresh = false;
        --activeCount;
        unfile(s);
    }

    void remove(uint32_t s) {
        disable(s);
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
            records[n].collider->slot_ = n;
            bySlot[n] = records[n].collider;
            ++n;
        }
        records.resize(n);
        bySlot.resize(n);
        bits.assign((n + 63) / 64 + 1, 0);
        freeSlots = 0;
        rebuildDue = true;
    }

    // --- reading colliders ---------------------------------------------------------------------

    // Re-reads the collider's circle; true when anything it is filed by may differ.
    bool read(Record& rec, bool force) {
        const CircleCollider2D& c = *rec.collider;
        uint32_t cc = rec.transform->changeCount();
        int layer = rec.object->layer();
        if (!force && !rec.fresh && cc == rec.changeCount && layer == rec.layerRead &&
            c.offset == rec.offsetRead && c.radius == rec.radiusRead)
            return false;
        rec.changeCount = cc;
        rec.layerRead = layer;
        rec.offsetRead = c.offset;
        rec.radiusRead = c.radius;
        rec.fresh = false;
        Vec2 p = c.worldCenter();
        rec.x = p.x;
        rec.y = p.y;
        rec.r = c.worldRadius();
        if ((layer < 0 || layer >= kLayerCount) && !rec.loggedLayer) {
            rec.loggedLayer = true;
            logError("physics: collider on \"" + rec.object->name() + "\" has layer " + std::to_string(layer) +
                     ", outside 0..31; no query will find it");
        }
        return true;
    }

    // --- filing --------------------------------------------------------------------------------

    void unfile(uint32_t s) {
        Record& rec = records[s];
        if (rec.layer < 0) return;
        Layer& L = layers[rec.layer];
        if (rec.loose) {
            uint32_t last = static_cast<uint32_t>(L.loose.size() - 1);
            if (rec.entry != last) {
                uint32_t moved = L.loose.slot[last];
                L.loose.x[rec.entry] = L.loose.x[last];
                L.loose.y[rec.entry] = L.loose.y[last];
                L.loose.r[rec.entry] = L.loose.r[last];
                L.loose.slot[rec.entry] = moved;
                records[moved].entry = rec.entry;
            }
            L.loose.resize(last);
        } else {
            // NaN never passes the overlap test; the hole goes at the next rebuild.
            L.packed.x[rec.entry] = kNaN;
            ++L.deadPacked;
        }
        if (--L.live == 0) filledLayers &= ~(uint32_t{1} << rec.layer);
        rec.layer = -1;
        rec.entry = kNone;
    }

    void fileLoose(uint32_t s) {
        Record& rec = records[s];
        if (rec.layerRead < 0 || rec.layerRead >= kLayerCount) return;
        Layer& L = layers[rec.layerRead];
        rec.layer = rec.layerRead;
        rec.loose = true;
        rec.entry = static_cast<uint32_t>(L.loose.size());
        L.loose.push(rec.x, rec.y, rec.r, s);
        ++L.live;
        filledLayers |= uint32_t{1} << rec.layer;
    }

    // A changed collider between rebuilds: in place when it stays in its cell, else loose.
    void refile(uint32_t s) {
        Record& rec = records[s];
        if (rec.layer >= 0 && rec.layer == rec.layerRead) {
            Layer& L = layers[rec.layer];
            if (rec.loose) {
                L.loose.x[rec.entry] = rec.x;
                L.loose.y[rec.entry] = rec.y;
                L.loose.r[rec.entry] = rec.r;
                return;
            }
            if (L.cellOf(rec.x, rec.y) == rec.cell) {
                L.packed.x[rec.entry] = rec.x;
                L.packed.y[rec.entry] = rec.y;
                L.packed.r[rec.entry] = rec.r;
                if (rec.r > L.maxRadius) L.maxRadius = rec.r;
                return;
            }
        }
        unfile(s);
        fileLoose(s);
    }

    size_t looseTotal() const {
        size_t n = 0;
        for (uint32_t m = filledLayers; m; m &= m - 1) n += layers[std::countr_zero(m)].loose.size();
        return n;
    }

    // Lays every active collider out anew, layer by layer, sorted by cell.
    void rebuild() {
        rebuildDue = false;
        struct Box {
            float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
            uint32_t n = 0;
            float maxR = 0;
        } box[kLayerCount];
        for (Record& rec : records) {
            rec.layer = -1;
            rec.entry = kNone;
            if (!rec.collider || !rec.active || rec.layerRead < 0 || rec.layerRead >= kLayerCount) continue;
            Box& b = box[rec.layerRead];
            ++b.n;
            if (std::isfinite(rec.x) && std::isfinite(rec.y)) {
                b.x0 = std::min(b.x0, rec.x);
                b.x1 = std::max(b.x1, rec.x);
                b.y0 = std::min(b.y0, rec.y);
                b.y1 = std::max(b.y1, rec.y);
            }
            if (rec.r > b.maxR) b.maxR = rec.r;
        }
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
            shape(L, box[l].x0, box[l].y0, box[l].x1, box[l].y1, box[l].n, l);
        }
        // Counting sort by cell: count, prefix sums, then place in slot order.
        for (Record& rec : records) {
            if (!rec.collider || !rec.active || rec.layerRead < 0 || rec.layerRead >= kLayerCount) continue;
            Layer& L = layers[rec.layerRead];
            rec.cell = L.cellOf(rec.x, rec.y);
            ++L.start[rec.cell + 1];
        }
        for (uint32_t m = filledLayers; m; m &= m - 1) {
            Layer& L = layers[std::countr_zero(m)];
            for (size_t i = 1; i < L.start.size(); ++i) L.start[i] += L.start[i - 1];
            L.packed.resize(L.live);
        }
        for (uint32_t s = 0; s < records.size(); ++s) {
            Record& rec = records[s];
            if (!rec.collider || !rec.active || rec.layerRead < 0 || rec.layerRead >= kLayerCount) continue;
            Layer& L = layers[rec.layerRead];
            uint32_t e = L.start[rec.cell]++;
            L.packed.x[e] = rec.x;
            L.packed.y[e] = rec.y;
            L.packed.r[e] = rec.r;
            L.packed.slot[e] = s;
            rec.layer = rec.layerRead;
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
    void shape(Layer& L, float x0, float y0, float x1, float y1, uint32_t n, int layerNumber) {
        if (x0 > x1) x0 = x1 = y0 = y1 = 0;  // no finite centre at all
        const double maxCells = std::max<double>(1024.0, 4.0 * n);
        float cell = cellSize;
        auto cellsFor = [&](float c) {
            return (std::floor((double(x1) - x0) / c) + 1) * (std::floor((double(y1) - y0) / c) + 1);
        };
        if (cellsFor(cell) > maxCells) {
            // Outliers should not stretch the grid over empty space: keep the central 98 %.
            std::vector<float> xs, ys;
            xs.reserve(n);
            ys.reserve(n);
            for (const Record& rec : records)
                if (rec.collider && rec.active && rec.layerRead == layerNumber && std::isfinite(rec.x) &&
                    std::isfinite(rec.y)) {
                    xs.push_back(rec.x);
                    ys.push_back(rec.y);
                }
            size_t lo = xs.size() / 100, hi = xs.size() - 1 - xs.size() / 100;
            std::nth_element(xs.begin(), xs.begin() + lo, xs.end());
            x0 = xs[lo];
            std::nth_element(xs.begin(), xs.begin() + hi, xs.end());
            x1 = xs[hi];
            std::nth_element(ys.begin(), ys.begin() + lo, ys.end());
            y0 = ys[lo];
            std::nth_element(ys.begin(), ys.begin() + hi, ys.end());
            y1 = ys[hi];
            // Still too wide (few colliders spread far apart): coarser cells.
            while (cellsFor(cell) > maxCells) cell *= 2.f;
        }
        L.cell = cell;
        L.invCell = 1.f / cell;
        L.originX = x0;
        L.originY = y0;
        L.w = static_cast<int>(std::floor((double(x1) - x0) / cell)) + 1;
        L.h = static_cast<int>(std::floor((double(y1) - y0) / cell)) + 1;
        L.start.assign(static_cast<size_t>(L.w) * static_cast<size_t>(L.h) + 1, 0);
    }

    // Brings the grid up to date with the world; cheap when nothing moved.
    void refresh(uint64_t epoch) {
        if (epoch == seenEpoch && !anyFresh && !rebuildDue && !rereadAll) return;
        seenEpoch = epoch;
        anyFresh = false;
        if (freeSlots > 64 && freeSlots > records.size() / 2) compact();
        bool force = rereadAll;
        rereadAll = false;
        changed.clear();
        for (uint32_t s = 0; s < records.size(); ++s) {
            Record& rec = records[s];
            if (!rec.active) continue;
            if (read(rec, force)) changed.push_back(s);
        }
        if (rebuildDue || changed.size() > activeCount / 4 + 16) {
            rebuild();
            return;
        }
        for (uint32_t s : changed) refile(s);
        size_t dead = 0, packed = 0;
        for (uint32_t m = filledLayers; m; m &= m - 1) {
            const Layer& L = layers[std::countr_zero(m)];
            dead += L.deadPacked;
            packed += L.packed.size();
        }
        if (looseTotal() > activeCount / 16 + 32 || dead > packed / 4 + 32) rebuild();
    }

    // --- queries -------------------------------------------------------------------------------

    // Calls hit(slot) for every entry overlapping the circle on the mask; a slot may come twice
    // only if it were filed twice, which never happens.
    template <class Hit>
    void visit(float qx, float qy, float r, uint32_t mask, Hit&& hit) const {
        for (uint32_t m = mask & filledLayers; m; m &= m - 1) {
            const Layer& L = layers[std::countr_zero(m)];
            // Padded by a few rounding steps of the coordinates, so a circle the exact test
            // accepts is never in a cell just outside the visited range.
            float reach = r + L.maxRadius;
            reach += reach * 1e-5f + (std::fabs(qx) + std::fabs(qy)) * 1e-6f + 1e-6f;
            auto clampCell = [](float f, int n) -> uint32_t {
                if (!(f >= 0.f)) return 0;
                if (f >= static_cast<float>(n)) return static_cast<uint32_t>(n - 1);
                return static_cast<uint32_t>(f);
            };
            const uint32_t cx0 = clampCell((qx - reach - L.originX) * L.invCell, L.w);
            const uint32_t cx1 = clampCell((qx + reach - L.originX) * L.invCell, L.w);
            const uint32_t cy0 = clampCell((qy - reach - L.originY) * L.invCell, L.h);
            const uint32_t cy1 = clampCell((qy + reach - L.originY) * L.invCell, L.h);
            const float* xs = L.packed.x.data();
            const float* ys = L.packed.y.data();
            const float* rs = L.packed.r.data();
            const uint32_t* ss = L.packed.slot.data();
            const uint32_t* st = L.start.data();
            for (uint32_t cy = cy0; cy <= cy1; ++cy) {
                const uint32_t row = cy * static_cast<uint32_t>(L.w);
                const uint32_t b = st[row + cx0], e = st[row + cx1 + 1];
                for (uint32_t i = b; i < e; ++i) {
                    const float dx = xs[i] - qx, dy = ys[i] - qy, rr = r + rs[i];
                    hit(dx * dx + dy * dy <= rr * rr, ss[i]);
                }
            }
            const Entries& lo = L.loose;
            for (size_t i = 0; i < lo.size(); ++i) {
                const float dx = lo.x[i] - qx, dy = lo.y[i] - qy, rr = r + lo.r[i];
                hit(dx * dx + dy * dy <= rr * rr, lo.slot[i]);
            }
        }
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
    out.clear();
    if (badQuery(center, radius)) return 0;
    Index& ix = *index_;
    ix.refresh(world_.placementEpoch());
    uint64_t* bits = ix.bits.data();
    uint32_t lo = UINT32_MAX, hi = 0;
    ix.visit(center.x, center.y, radius, layerMask, [&](bool hit, uint32_t s) {
        bits[s >> 6] |= static_cast<uint64_t>(hit) << (s & 63);
        lo = hit && s < lo ? s : lo;
        hi = hit && s > hi ? s : hi;
    });
    if (lo == UINT32_MAX) return 0;
    CircleCollider2D* const* bySlot = ix.bySlot.data();
    for (uint32_t w = lo >> 6, wEnd = hi >> 6; w <= wEnd; ++w) {
        uint64_t word = bits[w];
        bits[w] = 0;
        while (word) {
            out.push_back(bySlot[(w << 6) + static_cast<uint32_t>(std::countr_zero(word))]);
            word &= word - 1;
        }
    }
    return static_cast<int>(out.size());
}

CircleCollider2D* Physics2D::overlapCircle(Vec2 center, float radius, uint32_t layerMask) {
    if (badQuery(center, radius)) return nullptr;
    Index& ix = *index_;
    ix.refresh(world_.placementEpoch());
    uint32_t best = UINT32_MAX;
    ix.visit(center.x, center.y, radius, layerMask,
             [&](bool hit, uint32_t s) { best = hit && s < best ? s : best; });
    return best == UINT32_MAX ? nullptr : ix.bySlot[best];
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
    if (c->slot_ < index_->records.size()) index_->enable(c->slot_);
}

void Physics2D::colliderDisabled(CircleCollider2D* c) {
    if (c->slot_ < index_->records.size()) index_->disable(c->slot_);
}

void Physics2D::colliderDestroyed(CircleCollider2D* c) {
    if (c->slot_ < index_->records.size()) index_->remove(c->slot_);
    c->slot_ = UINT32_MAX;
}

}  // namespace engine
