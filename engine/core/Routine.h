// Routines: C++20 coroutines owned by a component and resumed by the frame loop.
//
//   engine::Routine Intro() {
//       co_await engine::WaitSeconds{0.75f};
//       ShowIntro();
//       co_await engine::NextFrame{};
//   }
//   startRoutine(Intro());
//
// Starting a routine runs it at once, inside the call, up to its first wait. A routine ends when
// its body returns, when it is stopped, or with its owner (destroyed or deactivated); a stopped
// routine never resumes. Where each wait resumes in the frame:
//   NextFrame, WaitSeconds, WaitUntil, awaiting a tween or another routine: after the frame's
//     updates and tweens, before lateUpdate;
//   NextFixedStep: right after the next fixed step's fixedUpdate calls;
//   EndOfFrame: after drawing, at the very end of the frame.
// WaitSeconds ends on the first frame whose clock has reached the wake time (start + seconds),
// compared with a tolerance of 1 ns so that 45 steps of 1/60 s count as 0.75 s.
//
// Compiler caveat (gcc 12): a temporary inside a co_await expression can be destroyed twice. The
// awaiters here leave themselves empty before that happens, and lambdas capturing by reference or
// plain pointers are harmless; a lambda that captures a shared_ptr or a string by value must be
// named before the co_await:
//   auto loaded = [op] { return op->done; };
//   co_await WaitUntil{loaded};
#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Handle.h"

namespace engine {

class Component;
class Routines;
class TweenHandle;

enum class WaitKind { None, Frame, FixedStep, EndOfFrame, Seconds, Until, Routine };

class Routine {
public:
    struct promise_type {
        WaitKind wait = WaitKind::None;
        uint64_t waitFrame = 0;       // Frame / FixedStep / EndOfFrame: the counter value at suspension
        double wakeTime = 0;          // Seconds
        std::function<bool()> until;  // Until
        uint64_t waitRoutine = 0;     // Routine: id of the awaited routine
        Routines* runner = nullptr;
        Component* owner = nullptr;
        uint64_t id = 0;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    Handle release() {
        Handle h = h_;
        h_ = {};
        return h;
    }
    bool valid() const { return static_cast<bool>(h_); }

    // Awaiting a routine starts it (owned by the awaiting routine's owner) and waits for its end.
    struct ChildAwaiter;
    ChildAwaiter operator co_await() &&;

private:
    Handle h_{};
};

struct Routine::ChildAwaiter {
    Routine child;
    uint64_t childId = 0;
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Handle parent);
    void await_resume() const noexcept {}
};
inline Routine::ChildAwaiter Routine::operator co_await() && { return ChildAwaiter{std::move(*this)}; }

// A handle on a started routine: stop it, or ask whether it still runs.
class RoutineHandle {
public:
    RoutineHandle() = default;
    RoutineHandle(Routines* runner, uint64_t id) : runner_(runner), id_(id) {}
    bool running() const;
    void stop();
    uint64_t id() const { return id_; }

    bool await_ready() const { return !running(); }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}

private:
    Routines* runner_ = nullptr;
    uint64_t id_ = 0;
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

struct NextFixedStep {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

struct WaitSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Resumes on the first frame (checked after the updates) on which the predicate holds;
// a predicate that already holds lets the routine go on without waiting.
struct WaitUntil {
    // A constructor, not an aggregate: gcc 12 mishandles aggregate awaiters with members that have
    // destructors.
    template <class F>
    explicit WaitUntil(F&& f) : predicate(std::forward<F>(f)) {}
    std::function<bool()> predicate;
    bool await_ready() {
        if (!predicate || !predicate()) return false;
        predicate = nullptr;  // leave the awaiter empty (see the caveat above)
        return true;
    }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};

// The runner, one per world.
class Routines {
public:
    Routines() = default;
    ~Routines();
    Routines(const Routines&) = delete;
    Routines& operator=(const Routines&) = delete;

    RoutineHandle start(Component* owner, Routine routine);
    bool running(uint64_t id) const;
    void stop(uint64_t id);
    void stopAll(Component* owner);
    void stopEverything();
    size_t count() const;

    // Called by the frame loop.
    void setClock(double time, uint64_t frame, uint64_t fixedStep) {
        time_ = time;
        frame_ = frame;
        fixedStep_ = fixedStep;
    }
    void resumeFramePhase();
    void resumeFixedPhase();
    void resumeEndOfFramePhase();

    double time() const { return time_; }
    uint64_t frame() const { return frame_; }
    uint64_t fixedStep() const { return fixedStep_; }

private:
    friend struct Routine::ChildAwaiter;
    struct Entry {
        Routine::Handle h;
        Ref<Component> owner;
        bool ownerless = false;
        uint64_t id = 0;
        bool stopped = false;
        bool running = false;
    };
    uint64_t startEntry(Component* owner, Routine::Handle h);
    void resumeEntry(Entry& e);
    void resumeWhere(WaitKind kind);
    bool ready(const Entry& e, WaitKind phase) const;
    void compact();
    Entry* find(uint64_t id) const;

    std::vector<std::unique_ptr<Entry>> entries_;
    uint64_t nextId_ = 1;
    int depth_ = 0;
    double time_ = 0;
    uint64_t frame_ = 0;
    uint64_t fixedStep_ = 0;
};

}  // namespace engine
