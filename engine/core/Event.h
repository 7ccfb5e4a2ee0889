// A list of listeners called in the order they subscribed. A listener may belong to an owner;
// it is skipped and dropped once the owner is gone.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Handle.h"

namespace engine {

template <class... Args>
class Event {
public:
    uint64_t subscribe(std::function<void(Args...)> fn, Handleable* owner = nullptr) {
        uint64_t id = nextId_++;
        listeners_.push_back({id, std::move(fn), Ref<Handleable>(owner), owner != nullptr});
        return id;
    }
    void unsubscribe(uint64_t id) {
        for (auto& l : listeners_)
            if (l.id == id) l.fn = nullptr;
    }
    void emit(Args... args) {
        size_t n = listeners_.size();  // listeners added during the call wait for the next one
        for (size_t i = 0; i < n; ++i) {
            auto fn = listeners_[i].fn;
            if (!fn || (listeners_[i].owned && listeners_[i].owner.gone())) {
                listeners_[i].fn = nullptr;
                continue;
            }
            fn(args...);
        }
        std::erase_if(listeners_, [](const Listener& l) { return !l.fn; });
    }
    size_t size() const { return listeners_.size(); }
    void clear() { listeners_.clear(); }

private:
    struct Listener {
        uint64_t id;
        std::function<void(Args...)> fn;
        Ref<Handleable> owner;
        bool owned;
    };
    std::vector<Listener> listeners_;
    uint64_t nextId_ = 1;
};

}  // namespace engine
