/*
 * Keeps delayed and repeating calls in one unsorted vector and fires them from runDue, judged
 * against the clock last given to setTime. Adding a call appends an entry and returns a handle
 * that carries only its id; cancelling just marks the entry. runDue is the one place that erases
 * entries, after its last call, so callbacks may freely add or cancel while it works.
 */
#include "engine/core/Schedule.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/core/Log.h"

namespace engine {

void ScheduleHandle::cancel() {
    if (schedules_) schedules_->cancel(id_);
}

bool ScheduleHandle::pending() const { return schedules_ && schedules_->pending(id_); }

ScheduleHandle Schedules::once(Component* owner, float delay, std::function<void()> fn) {
    uint64_t id = nextId_++;
    // A negative delay counts as zero, so the entry is due at once. The ownerless flag is stored
    // because an empty owner reference alone could not tell "made without an owner" from "owner
    // destroyed since".
    entries_.push_back({id, Ref<Component>(owner), owner, owner == nullptr, now_ + std::max(0.f, delay), 0.0,
                        std::move(fn)});
    return ScheduleHandle(this, id);
}

ScheduleHandle Schedules::repeat(Component* owner, float firstDelay, float period, std::function<void()> fn) {
    if (period <= 0.f) {
        logWarning("schedule: a repeating period must be above zero; running it once");
        return once(owner, firstDelay, std::move(fn));
    }
    uint64_t id = nextId_++;
    entries_.push_back({id, Ref<Component>(owner), owner, owner == nullptr, now_ + std::max(0.f, firstDelay),
                        static_cast<double>(period), std::move(fn)});
    return ScheduleHandle(this, id);
}

void Schedules::cancel(uint64_t id) {
    for (auto& e : entries_)
        if (e.id == id) e.cancelled = true;
}

void Schedules::cancelAll(const Component* owner) {
    // ownerKey is only compared, not dereferenced. Ownerless entries are skipped, so a null owner
    // cancels nothing.
    for (auto& e : entries_)
        if (!e.ownerless && e.ownerKey == owner) e.cancelled = true;
}

bool Schedules::pending(uint64_t id) const {
    for (auto& e : entries_)
        if (e.id == id) return !e.cancelled && (e.ownerless || e.owner);
    return false;
}

size_t Schedules::count() const {
    size_t n = 0;
    for (auto& e : entries_)
        if (!e.cancelled && (e.ownerless || e.owner)) ++n;
    return n;
}

void Schedules::runDue() {
    // A callback that calls runDue gets an immediate return; the outer loop picks up whatever is
    // due.
    if (running_) return;
    running_ = true;
    constexpr double kTolerance = 1e-9;
    // A period far shorter than the frame would otherwise run without end in one frame.
    constexpr int kMaxRunsPerFrame = 64;
    for (int pass = 0; pass < kMaxRunsPerFrame; ++pass) {
        // Earliest due first; the id breaks ties so the order never depends on vector history.
        const Entry* best = nullptr;
        for (auto& e : entries_) {
            if (e.cancelled || (!e.ownerless && !e.owner)) continue;
            if (e.due > now_ + kTolerance) continue;
            if (!best || e.due < best->due || (e.due == best->due && e.id < best->id)) best = &e;
        }
        if (!best) break;
        // The search starts over on each pass and goes by id, because the previous callback may
        // have added, cancelled or orphaned entries.
        uint64_t id = best->id;
        auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.id == id; });
        std::function<void()> fn = it->fn;  // the call may add entries and move the vector
        if (it->period > 0) {
            // Rescheduled before the call, so the callback can still cancel its own entry. With
            // due 1.0, period 0.5 and a clock of 2.1, it runs for 1.0, 1.5 and 2.0 in this one
            // call and is left due at 2.5.
            it->due += it->period;
        } else {
            it->cancelled = true;
        }
        if (fn) fn();
    }
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [](const Entry& e) { return e.cancelled || (!e.ownerless && !e.owner); }),
                   entries_.end());
    running_ = false;
}

}  // namespace engine
