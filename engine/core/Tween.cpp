/*
 * Runs value animations frame by frame and groups them into timelines. Tweens owns the running
 * tweens and hands out handles that hold only an id; handle calls look the tween up again and do
 * nothing once it is gone. Each frame advance() moves a tween's time on through goTo(), which
 * handles delay, start, loops and completion, while a sequence passes its time to its items
 * through seek(). Stopping a tween only sets a flag, and the end of advance() erases what is
 * flagged. setFrame() has to give a new frame number before advance(), or tweens made under the
 * old number stay held back.
 */
#include "engine/core/Tween.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace engine {

float evaluateEase(Ease ease, float t) {
    if (t <= 0.f) return 0.f;
    if (t >= 1.f) return 1.f;
    constexpr float c1 = 1.70158f;
    constexpr float c2 = c1 * 1.525f;
    constexpr float c3 = c1 + 1.f;
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return t * (2.f - t);
        case Ease::InOutQuad: return t < 0.5f ? 2.f * t * t : 1.f - std::pow(-2.f * t + 2.f, 2.f) / 2.f;
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: { float u = t - 1.f; return u * u * u + 1.f; }
        case Ease::InOutCubic: return t < 0.5f ? 4.f * t * t * t : 1.f - std::pow(-2.f * t + 2.f, 3.f) / 2.f;
        case Ease::InQuart: return t * t * t * t;
        case Ease::OutQuart: { float u = t - 1.f; return 1.f - u * u * u * u; }
        case Ease::InOutQuart: return t < 0.5f ? 8.f * t * t * t * t : 1.f - std::pow(-2.f * t + 2.f, 4.f) / 2.f;
        // The Back curves leave the 0 to 1 range on purpose: at t = 0.5 InBack gives about -0.088
        // and OutBack about 1.088, so setters must accept values beyond the end points.
        case Ease::InBack: return c3 * t * t * t - c1 * t * t;
        case Ease::OutBack: { float u = t - 1.f; return 1.f + c3 * u * u * u + c1 * u * u; }
        case Ease::InOutBack:
            return t < 0.5f ? (std::pow(2.f * t, 2.f) * ((c2 + 1.f) * 2.f * t - c2)) / 2.f
                            : (std::pow(2.f * t - 2.f, 2.f) * ((c2 + 1.f) * (t * 2.f - 2.f) + c2) + 2.f) / 2.f;
    }
    return t;
}

namespace detail {

// A loop count of 0 plays once, like 1. Delay 0.5, duration 2 and 3 loops give 6.5.
double TweenBase::totalLength() const {
    int n = loops < 0 ? 1 : std::max(1, loops);
    return static_cast<double>(delay) + static_cast<double>(duration) * n;
}

bool TweenBase::goTo(double t) {
    time = t;
    if (completed) return true;
    if (t < delay) return false;
    if (!started) {
        started = true;
        begin();
        // Must follow begin(), so the distance is measured from the value the tween really starts
        // at, after its delay.
        if (speed > 0) {
            float d = distance();
            duration = d / speed;
        }
        if (onStart) onStart();
        // onStart may have killed the tween; stop before a value is set.
        if (killed) return true;
    }
    double local = t - delay;
    if (auto* seq = dynamic_cast<SequenceTween*>(this)) {
        seq->seek(local);
        if (onUpdate) onUpdate();
        if (local >= seq->end) {
            completed = true;
            if (onComplete) onComplete();
            return true;
        }
        return false;
    }
    // Jumps straight to the end value, as the loop arithmetic below would divide by zero.
    if (duration <= 0.f) {
        finish(true);
        if (onUpdate) onUpdate();
        completed = true;
        if (onComplete) onComplete();
        return true;
    }
    double d = duration;
    double loopIndex = std::floor(local / d);
    if (loops >= 0 && loopIndex >= std::max(1, loops)) {
        int n = std::max(1, loops);
        // An even number of Yoyo loops ends back at the start value, an odd number at the end
        // value.
        bool atEnd = loopType == LoopType::Restart || (n % 2 == 1);
        finish(atEnd);
        if (onUpdate) onUpdate();
        // Set before onComplete, so a kill() from inside that callback returns early and cannot
        // complete the tween twice.
        completed = true;
        if (onComplete) onComplete();
        return true;
    }
    // With delay 1 and duration 2, t = 3.5 gives local 2.5, loop 1 and frac 0.25. Yoyo turns that
    // into 0.75 before easing, so the way back retraces the same curve.
    float frac = static_cast<float>((local - loopIndex * d) / d);
    if (loopType == LoopType::Yoyo && static_cast<int64_t>(loopIndex) % 2 == 1) frac = 1.f - frac;
    apply(evaluateEase(ease, frac));
    if (onUpdate) onUpdate();
    return false;
}

void SequenceTween::seek(double local) {
    for (auto& item : items) {
        // Checked before each item because the callback of an earlier one may have killed the
        // sequence.
        if (killed) return;
        double rel = local - item.at;
        if (item.callback) {
            if (!item.fired && rel >= 0) {
                item.fired = true;
                item.callback();
            }
            continue;
        }
        if (!item.tween || rel < 0) continue;
        if (item.tween->target.gone() && item.tween->targetKey) continue;
        // Capped at the item's length so a long frame still lands on its last step. An item at 1
        // with length 0.5 gets 0.5, not 1, when local is 2. Items already completed return at
        // once.
        item.tween->goTo(std::min(rel, item.tween->totalLength()));
    }
}

}  // namespace detail

TweenHandle Tweens::add(Handleable* target, std::unique_ptr<detail::TweenBase> t) {
    t->id = nextId_++;
    t->target = Ref<Handleable>(target);
    // The plain pointer is kept beside the Ref for comparison in killTarget() and to tell a target
    // that is gone from a tween that never had one.
    t->targetKey = target;
    t->createdFrame = frame_;
    uint64_t id = t->id;
    tweens_.push_back(std::move(t));
    return TweenHandle(this, id);
}

TweenHandle Tweens::move(Transform& tr, Vec3 end, float duration) {
    // The setter converts through the parent on every step, so the end stays a world position even
    // while the parent moves.
    Transform* p = &tr;
    return to<Vec3>(&tr.object(), [p] { return p->position(); }, [p](Vec3 v) { p->setPosition(v); }, end,
                    duration);
}

TweenHandle Tweens::localMove(Transform& tr, Vec3 end, float duration) {
    Transform* p = &tr;
    return to<Vec3>(&tr.object(), [p] { return p->localPosition(); }, [p](Vec3 v) { p->setLocalPosition(v); }, end,
                    duration);
}

TweenHandle Tweens::scale(Transform& tr, Vec3 end, float duration) {
    Transform* p = &tr;
    return to<Vec3>(&tr.object(), [p] { return p->localScale(); }, [p](Vec3 v) { p->setLocalScale(v); }, end,
                    duration);
}

TweenHandle Tweens::sequence(Handleable* target) {
    return add(target, std::make_unique<detail::SequenceTween>());
}

void Tweens::moveIntoSequence(TweenHandle seqHandle, TweenHandle tween, bool joinLast) {
    auto* seq = dynamic_cast<detail::SequenceTween*>(find(seqHandle.id_));
    if (!seq) return;
    // Only the top-level list is searched, so a tween already inside a sequence is left where it
    // is.
    auto it = std::find_if(tweens_.begin(), tweens_.end(), [&](auto& t) { return t->id == tween.id_; });
    if (it == tweens_.end() || it->get() == seq) return;
    std::unique_ptr<detail::TweenBase> t = std::move(*it);
    tweens_.erase(it);
    t->inSequence = true;
    if (t->speed > 0) t->duration = t->distance() / t->speed;  // the sequence needs its length now
    // With end at 1, appending a tween of length 2 puts it at 1 and moves end to 3; joining one of
    // length 3 also starts at 1 and moves end to 4. The length is taken now, so set delay and
    // loops beforehand.
    double at = joinLast ? seq->lastAppendAt : seq->end;
    if (!joinLast) seq->lastAppendAt = at;
    seq->end = std::max(seq->end, at + t->totalLength());
    seq->items.push_back({at, std::move(t), nullptr, false});
}

void Tweens::append(TweenHandle seq, TweenHandle tween) { moveIntoSequence(seq, tween, false); }
void Tweens::join(TweenHandle seq, TweenHandle tween) { moveIntoSequence(seq, tween, true); }

void Tweens::appendInterval(TweenHandle seqHandle, float seconds) {
    if (auto* seq = dynamic_cast<detail::SequenceTween*>(find(seqHandle.id_))) {
        // A join after the pause starts together with it: with end at 2 and a pause of 1, join
        // begins at 2 and the next append at 3.
        seq->lastAppendAt = seq->end;
        seq->end += std::max(0.f, seconds);
    }
}

void Tweens::appendCallback(TweenHandle seqHandle, std::function<void()> fn) {
    // Neither end nor lastAppendAt moves, so a later join still runs beside the last appended
    // tween.
    if (auto* seq = dynamic_cast<detail::SequenceTween*>(find(seqHandle.id_)))
        seq->items.push_back({seq->end, nullptr, std::move(fn), false});
}

detail::TweenBase* Tweens::find(uint64_t id) const {
    for (auto& t : tweens_) {
        if (t->id == id) return t.get();
        // Items have left the top-level list, so this lookup is what keeps their handles working.
        if (auto* seq = dynamic_cast<detail::SequenceTween*>(t.get()))
            for (auto& item : seq->items)
                if (item.tween && item.tween->id == id) return item.tween.get();
    }
    return nullptr;
}

int Tweens::killTarget(const Handleable* target, bool complete) {
    int n = 0;
    // Walks by index and rereads the size, because onComplete may add tweens and make the vector
    // reallocate.
    for (size_t i = 0; i < tweens_.size(); ++i) {
        auto* t = tweens_[i].get();
        if (t->killed || t->completed || t->targetKey != target || !target) continue;
        ++n;
        if (complete) TweenHandle(this, t->id).kill(true);
        t = tweens_[i].get();
        t->killed = true;
    }
    return n;
}

void Tweens::killAll() {
    // Only flags them, which leaves the list intact if a callback calls this during advance().
    for (auto& t : tweens_) t->killed = true;
}

size_t Tweens::count() const {
    size_t n = 0;
    for (auto& t : tweens_)
        if (!t->killed && !t->completed) ++n;
    return n;
}

void Tweens::advance(float dt) {
    advancing_ = true;
    size_t n = tweens_.size();  // tweens made by callbacks start on a later frame
    for (size_t i = 0; i < n; ++i) {
        auto* t = tweens_[i].get();
        if (t->killed || t->completed) continue;
        if (t->targetKey && t->target.gone()) {
            t->killed = true;
            continue;
        }
        if (t->createdFrame == frame_) continue;
        t->goTo(t->time + dt);
    }
    advancing_ = false;
    // Erased after the loop, since removing inside it would shift the indexes still to be visited.
    tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(),
                                 [](const std::unique_ptr<detail::TweenBase>& t) { return t->killed || t->completed; }),
                  tweens_.end());
}

detail::TweenBase* TweenHandle::get() const { return tweens_ ? tweens_->find(id_) : nullptr; }

TweenHandle& TweenHandle::ease(Ease e) {
    if (auto* t = get()) t->ease = e;
    return *this;
}

TweenHandle& TweenHandle::delay(float seconds) {
    if (auto* t = get()) t->delay = std::max(0.f, seconds);
    return *this;
}

TweenHandle& TweenHandle::loops(int count, LoopType type) {
    if (auto* t = get()) {
        t->loops = count;
        t->loopType = type;
    }
    return *this;
}

TweenHandle& TweenHandle::speedBased() {
    if (auto* t = get()) {
        // A duration given as 5 becomes 5 units per second, so a distance of 10 takes 2 seconds.
        // Call it once: a second call would read the cleared duration as the speed.
        t->speed = t->duration;
        t->duration = 0;
    }
    return *this;
}

TweenHandle& TweenHandle::onStart(std::function<void()> fn) {
    if (auto* t = get()) t->onStart = std::move(fn);
    return *this;
}

TweenHandle& TweenHandle::onUpdate(std::function<void()> fn) {
    if (auto* t = get()) t->onUpdate = std::move(fn);
    return *this;
}

TweenHandle& TweenHandle::onComplete(std::function<void()> fn) {
    if (auto* t = get()) t->onComplete = std::move(fn);
    return *this;
}

void TweenHandle::kill(bool complete) {
    auto* t = get();
    if (!t || t->killed || t->completed) return;
    if (complete) {
        // A tween still waiting needs its start value read first, because an even Yoyo count
        // finishes on it. onStart is not called here.
        if (!t->started) {
            t->started = true;
            t->begin();
            if (t->speed > 0) t->duration = t->distance() / t->speed;
        }
        if (auto* seq = dynamic_cast<detail::SequenceTween*>(t)) {
            seq->seek(seq->end);
        } else {
            int n = t->loops < 0 ? 1 : std::max(1, t->loops);
            t->finish(t->loopType == LoopType::Restart || n % 2 == 1);
        }
        t->completed = true;
        if (t->onComplete) t->onComplete();
    }
    t->killed = true;
}

bool TweenHandle::active() const {
    auto* t = get();
    // A vanished target counts as inactive at once, before advance() has flagged the tween.
    return t && !t->killed && !t->completed && !(t->targetKey && t->target.gone());
}

void TweenHandle::await_suspend(Routine::Handle h) const {
    // Copied so the condition does not capture this; the awaited handle may be a temporary.
    Tweens* tw = tweens_;
    uint64_t id = id_;
    WaitUntil w{[tw, id] { return !TweenHandle(tw, id).active(); }};
    w.await_suspend(h);
}

}  // namespace engine
