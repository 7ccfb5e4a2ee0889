#include "engine/core/Routine.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"

namespace engine {

void Routine::promise_type::unhandled_exception() {
    // Game code does not throw; if something below it does, the routine ends with a log line
    // instead of taking the frame loop down.
    try {
        throw;
    } catch (const std::exception& e) {
        logError(std::string("routine ended by an exception: ") + e.what());
    } catch (...) {
        logError("routine ended by an unknown exception");
    }
}

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (h_) h_.destroy();
        h_ = o.h_;
        o.h_ = {};
    }
    return *this;
}

Routine::~Routine() {
    if (h_) h_.destroy();
}

bool Routine::ChildAwaiter::await_suspend(Handle parent) {
    Routines* runner = parent.promise().runner;
    if (!runner || !child.valid()) return false;
    childId = runner->startEntry(parent.promise().owner, child.release());
    if (!runner->running(childId)) return false;  // finished within the start: go straight on
    parent.promise().wait = WaitKind::Routine;
    parent.promise().waitRoutine = childId;
    return true;
}

bool RoutineHandle::running() const { return runner_ && runner_->running(id_); }

void RoutineHandle::stop() {
    if (runner_) runner_->stop(id_);
}

void RoutineHandle::await_suspend(Routine::Handle h) const {
    h.promise().wait = WaitKind::Routine;
    h.promise().waitRoutine = id_;
}

void NextFrame::await_suspend(Routine::Handle h) const {
    auto& p = h.promise();
    p.wait = WaitKind::Frame;
    p.waitFrame = p.runner ? p.runner->frame() : 0;
}

void NextFixedStep::await_suspend(Routine::Handle h) const {
    auto& p = h.promise();
    p.wait = WaitKind::FixedStep;
    p.waitFrame = p.runner ? p.runner->fixedStep() : 0;
}

void EndOfFrame::await_suspend(Routine::Handle h) const {
    auto& p = h.promise();
    p.wait = WaitKind::EndOfFrame;
    p.waitFrame = p.runner ? p.runner->frame() : 0;
}

void WaitSeconds::await_suspend(Routine::Handle h) const {
    auto& p = h.promise();
    p.wait = WaitKind::Seconds;
    p.wakeTime = (p.runner ? p.runner->time() : 0.0) + static_cast<double>(seconds);
    // A wait of zero or less still yields to the next frame.
    p.waitFrame = p.runner ? p.runner->frame() : 0;
}

void WaitUntil::await_suspend(Routine::Handle h) {
    auto& p = h.promise();
    p.wait = WaitKind::Until;
    // Moved out, so that the awaiter left behind holds nothing (see the caveat in Routine.h).
    p.until = std::move(predicate);
    p.waitFrame = p.runner ? p.runner->frame() : 0;
}

Routines::~Routines() { stopEverything(); compact(); }

RoutineHandle Routines::start(Component* owner, Routine routine) {
    if (!routine.valid()) return {};
    uint64_t id = startEntry(owner, routine.release());
    return RoutineHandle(this, id);
}

uint64_t Routines::startEntry(Component* owner, Routine::Handle h) {
    auto e = std::make_unique<Entry>();
    e->h = h;
    e->owner = owner;
    e->ownerless = owner == nullptr;
    if (owner) owner->ownsRoutines_ = true;
    e->id = nextId_++;
    auto& p = h.promise();
    p.runner = this;
    p.owner = owner;
    p.id = e->id;
    Entry* raw = e.get();
    entries_.push_back(std::move(e));
    ++depth_;
    resumeEntry(*raw);
    --depth_;
    uint64_t id = raw->id;
    if (depth_ == 0) compact();
    return id;
}

void Routines::resumeEntry(Entry& e) {
    if (e.stopped || e.running) return;
    e.h.promise().wait = WaitKind::None;
    e.h.promise().until = nullptr;
    e.running = true;
    e.h.resume();
    e.running = false;
    if (e.h.done()) e.stopped = true;
}

Routines::Entry* Routines::find(uint64_t id) const {
    // Entries are kept in id order, so a binary search finds one.
    auto it = std::lower_bound(entries_.begin(), entries_.end(), id,
                               [](const std::unique_ptr<Entry>& e, uint64_t v) { return e->id < v; });
    if (it == entries_.end() || (*it)->id != id) return nullptr;
    return it->get();
}

bool Routines::running(uint64_t id) const {
    Entry* e = find(id);
    return e && !e->stopped;
}

void Routines::stop(uint64_t id) {
    if (Entry* e = find(id)) e->stopped = true;
    if (depth_ == 0) compact();
}

void Routines::stopAll(Component* owner) {
    if (!owner || !owner->ownsRoutines_) return;
    for (auto& e : entries_)
        if (!e->ownerless && e->h.promise().owner == owner) e->stopped = true;
    // None of its routines is left running; a pooled object switched off again and again walks
    // the list only when it started a routine since.
    owner->ownsRoutines_ = false;
    if (depth_ == 0) compact();
}

void Routines::stopEverything() {
    for (auto& e : entries_) e->stopped = true;
}

size_t Routines::count() const {
    size_t n = 0;
    for (auto& e : entries_)
        if (!e->stopped) ++n;
    return n;
}

bool Routines::ready(const Entry& e, WaitKind phase) const {
    const auto& p = e.h.promise();
    switch (p.wait) {
        case WaitKind::Frame: return phase == WaitKind::Frame && frame_ > p.waitFrame;
        case WaitKind::Seconds:
            return phase == WaitKind::Frame && frame_ > p.waitFrame && time_ + 1e-9 >= p.wakeTime;
        case WaitKind::Until:
            return phase == WaitKind::Frame && frame_ > p.waitFrame && p.until && p.until();
        case WaitKind::Routine: return phase == WaitKind::Frame && !running(p.waitRoutine);
        case WaitKind::FixedStep: return phase == WaitKind::FixedStep && fixedStep_ > p.waitFrame;
        case WaitKind::EndOfFrame: return phase == WaitKind::EndOfFrame && frame_ >= p.waitFrame;
        case WaitKind::None: return false;
    }
    return false;
}

void Routines::resumeWhere(WaitKind phase) {
    ++depth_;
    // Routines started during the pass wait for the next one.
    size_t n = entries_.size();
    for (size_t i = 0; i < n; ++i) {
        Entry& e = *entries_[i];
        if (e.stopped || e.running) continue;
        if (!e.ownerless && !e.owner) {  // owner destroyed
            e.stopped = true;
            continue;
        }
        if (ready(e, phase)) resumeEntry(e);
    }
    --depth_;
    if (depth_ == 0) compact();
}

void Routines::resumeFramePhase() { resumeWhere(WaitKind::Frame); }
void Routines::resumeFixedPhase() { resumeWhere(WaitKind::FixedStep); }
void Routines::resumeEndOfFramePhase() { resumeWhere(WaitKind::EndOfFrame); }

void Routines::compact() {
    // Destroying a frame runs the destructors of its locals, which may stop other routines:
    // collect first, then destroy outside the vector.
    std::vector<Routine::Handle> dead;
    auto keep = std::remove_if(entries_.begin(), entries_.end(), [&](const std::unique_ptr<Entry>& e) {
        if (e->stopped && !e->running) {
            dead.push_back(e->h);
            return true;
        }
        return false;
    });
    entries_.erase(keep, entries_.end());
    ++depth_;
    for (auto h : dead) h.destroy();
    --depth_;
}

}  // namespace engine
