// Tweens: animate a value through a setter over a duration (or at a speed), with an easing curve,
// a start delay, repetition, callbacks and sequences.
//
//   tweens.to<float>(renderer, [=]{ return r->alpha(); }, [=](float a){ r->setAlpha(a); }, 0.f, 0.3f)
//         .ease(Ease::OutBack).delay(0.2f).onComplete([]{ ... });
//
// Rules that callers rely on:
// - Tweens advance in the frame step, after the components' update, by the frame's delta time. A
//   tween starts counting on the frame after the one that made it.
// - The start value is read when the tween starts (after its delay); speed-based tweens turn the
//   distance from that value into a duration then.
// - The last step sets the end value exactly (not an eased approximation); easings map 0 to 0 and
//   1 to 1 exactly.
// - A tween whose target is destroyed stops silently (no callbacks). killTarget stops every tween of
//   a target without completing it.
// - The engine's default easing is Ease::OutQuad.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"

namespace engine {

enum class Ease {
    Linear,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InBack, OutBack, InOutBack,
};
constexpr Ease kDefaultEase = Ease::OutQuad;
float evaluateEase(Ease ease, float t);

enum class LoopType { Restart, Yoyo };

class Tweens;
class Transform;

namespace detail {

struct TweenBase {
    virtual ~TweenBase() = default;
    uint64_t id = 0;
    Ref<Handleable> target;
    const Handleable* targetKey = nullptr;
    float delay = 0;
    float duration = 0;
    float speed = 0;  // > 0: speed-based; duration is worked out at the start
    Ease ease = kDefaultEase;
    int loops = 1;  // -1: endless
    LoopType loopType = LoopType::Restart;
    std::function<void()> onStart, onUpdate, onComplete;
    bool started = false, completed = false, killed = false, inSequence = false;
    uint64_t createdFrame = 0;
    double time = 0;  // since creation, delay included

    // Length from start to end, delay included; endless tweens answer their first loop.
    double totalLength() const;
    // Jumps to `t` seconds after creation; returns true once the tween has completed.
    bool goTo(double t);
    virtual void begin() {}
    virtual void apply(float eased) = 0;
    virtual void finish(bool atEnd) { apply(atEnd ? 1.f : 0.f); }
    virtual float distance() const { return 0; }
};

template <class V>
struct ValueTween final : TweenBase {
    std::function<V()> get;
    std::function<void(V)> set;
    V from{}, to{};
    void begin() override {
        if (get) from = get();
    }
    static V mix(const V& a, const V& b, float t) { return a + (b - a) * t; }
    void apply(float eased) override {
        if (set) set(mix(from, to, eased));
    }
    void finish(bool atEnd) override {
        if (set) set(atEnd ? to : from);  // exact, no rounding of the eased mix
    }
    float distance() const override;
};

template <>
inline float ValueTween<float>::distance() const {
    float d = (get ? get() : from) - to;
    return d < 0 ? -d : d;
}
template <>
inline float ValueTween<Vec2>::distance() const { return ((get ? get() : from) - to).magnitude(); }
template <>
inline float ValueTween<Vec3>::distance() const { return ((get ? get() : from) - to).magnitude(); }
template <>
inline float ValueTween<Color>::distance() const {
    Color d = (get ? get() : from) - to;
    float m = 0;
    for (float v : {d.r, d.g, d.b, d.a}) m = std::max(m, v < 0 ? -v : v);
    return m;
}

struct SequenceTween final : TweenBase {
    struct Item {
        double at = 0;
        std::unique_ptr<TweenBase> tween;
        std::function<void()> callback;
        bool fired = false;
    };
    std::vector<Item> items;
    double end = 0;
    double lastAppendAt = 0;
    void apply(float) override {}
    void finish(bool) override {}
    void seek(double local);
};

}  // namespace detail

class TweenHandle {
public:
    TweenHandle() = default;
    TweenHandle(Tweens* tweens, uint64_t id) : tweens_(tweens), id_(id) {}

    TweenHandle& ease(Ease e);
    TweenHandle& delay(float seconds);
    // count -1 repeats without end.
    TweenHandle& loops(int count, LoopType type = LoopType::Restart);
    // Treats the duration given at creation as a speed in units per second.
    TweenHandle& speedBased();
    TweenHandle& onStart(std::function<void()> fn);
    TweenHandle& onUpdate(std::function<void()> fn);
    TweenHandle& onComplete(std::function<void()> fn);

    // Stops the tween; with complete = true it first jumps to its end and calls onComplete.
    void kill(bool complete = false);
    bool active() const;
    uint64_t id() const { return id_; }

    // A routine can wait for the tween's end (completed or killed).
    bool await_ready() const { return !active(); }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}

private:
    friend class Tweens;
    detail::TweenBase* get() const;
    Tweens* tweens_ = nullptr;
    uint64_t id_ = 0;
};

class Tweens {
public:
    Tweens() = default;
    Tweens(const Tweens&) = delete;
    Tweens& operator=(const Tweens&) = delete;

    template <class V>
    TweenHandle to(Handleable* target, std::function<V()> get, std::function<void(V)> set, V end, float duration) {
        auto t = std::make_unique<detail::ValueTween<V>>();
        t->get = std::move(get);
        t->set = std::move(set);
        t->to = end;
        t->from = t->get ? t->get() : V{};
        t->duration = duration;
        return add(target, std::move(t));
    }

    // The usual transform animations (world or local position, local scale).
    TweenHandle move(Transform& t, Vec3 end, float duration);
    TweenHandle localMove(Transform& t, Vec3 end, float duration);
    TweenHandle scale(Transform& t, Vec3 end, float duration);

    // A sequence plays its parts one after another; `join` runs a tween beside the last appended one.
    TweenHandle sequence(Handleable* target = nullptr);
    void append(TweenHandle seq, TweenHandle tween);
    void join(TweenHandle seq, TweenHandle tween);
    void appendInterval(TweenHandle seq, float seconds);
    void appendCallback(TweenHandle seq, std::function<void()> fn);

    int killTarget(const Handleable* target, bool complete = false);
    void killAll();
    size_t count() const;

    void setFrame(uint64_t frame) { frame_ = frame; }
    void advance(float dt);

private:
    friend class TweenHandle;
    TweenHandle add(Handleable* target, std::unique_ptr<detail::TweenBase> t);
    detail::TweenBase* find(uint64_t id) const;
    void moveIntoSequence(TweenHandle seq, TweenHandle tween, bool joinLast);

    std::vector<std::unique_ptr<detail::TweenBase>> tweens_;
    uint64_t nextId_ = 1;
    uint64_t frame_ = 0;
    bool advancing_ = false;
};

}  // namespace engine
