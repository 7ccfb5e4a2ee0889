// Schedules: run an operation once after a delay, or repeatedly at a period. Each belongs to an
// owner (a component) and dies with it; a schedule can be cancelled through its handle or with
// every other schedule of its owner.
//
// Due schedules run after the frame's updates (with the routines), and once more at the very end of
// the frame, so a schedule with no delay made anywhere in a frame still runs within that frame.
// A repeating schedule keeps its own beat: the next run is due one period after the previous due
// time, not after the frame that ran it.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Handle.h"

namespace engine {

class Component;
class Schedules;

class ScheduleHandle {
public:
    ScheduleHandle() = default;
    ScheduleHandle(Schedules* owner, uint64_t id) : schedules_(owner), id_(id) {}
    void cancel();
    bool pending() const;

private:
    Schedules* schedules_ = nullptr;
    uint64_t id_ = 0;
};

class Schedules {
public:
    ScheduleHandle once(Component* owner, float delay, std::function<void()> fn);
    // A period of zero or less is refused with a log line; the operation then runs only once.
    ScheduleHandle repeat(Component* owner, float firstDelay, float period, std::function<void()> fn);
    void cancel(uint64_t id);
    void cancelAll(const Component* owner);
    bool pending(uint64_t id) const;
    size_t count() const;

    void setTime(double now) { now_ = now; }
    // Runs everything due at the current time, earliest first (ties in order of creation).
    void runDue();

private:
    struct Entry {
        uint64_t id;
        Ref<Component> owner;
        const Component* ownerKey;
        bool ownerless;
        double due;
        double period;  // <= 0: once
        std::function<void()> fn;
        bool cancelled = false;
    };
    std::vector<Entry> entries_;
    uint64_t nextId_ = 1;
    double now_ = 0;
    bool running_ = false;
};

}  // namespace engine
