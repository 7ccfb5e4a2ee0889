// References that know when their object is gone. Every object and component owns a slot in its
// world's handle table; a Ref remembers the slot and the slot's generation, so after destruction it
// reads "gone" instead of dangling, and a reused slot never passes for the old object.
#pragma once

#include <cstdint>
#include <cstddef>
#include <vector>

namespace engine {

class Handleable;

class HandleTable {
public:
    struct Slot {
        Handleable* ptr = nullptr;
        uint32_t generation = 1;
    };
    uint32_t add(Handleable* h);
    void remove(uint32_t index);
    Handleable* get(uint32_t index, uint32_t generation) const {
        if (index >= slots_.size()) return nullptr;
        const Slot& s = slots_[index];
        return s.generation == generation ? s.ptr : nullptr;
    }
    uint32_t generation(uint32_t index) const { return slots_[index].generation; }
    size_t liveCount() const { return slots_.size() - free_.size(); }

private:
    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;
};

// Base of everything a Ref can point at (scene objects and components).
class Handleable {
public:
    Handleable(const Handleable&) = delete;
    Handleable& operator=(const Handleable&) = delete;
    virtual ~Handleable();

    HandleTable* handleTable() const { return table_; }
    uint32_t handleIndex() const { return index_; }
    uint32_t handleGeneration() const { return generation_; }
    // False from the moment of destruction, even while the memory is still held to the frame's end.
    bool alive() const { return table_ && table_->get(index_, generation_) == this; }

protected:
    explicit Handleable(HandleTable* table);
    // Ends the handle: every Ref to this reads gone from now on.
    void releaseHandle();

private:
    friend class Object;
    friend class World;
    // Components are made before they know their world; attaching them binds the handle.
    void bindHandle(HandleTable* table);

    HandleTable* table_;
    uint32_t index_ = 0;
    uint32_t generation_ = 0;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) {  // NOLINT: implicit on purpose, a raw pointer is the usual source
        if (p) {
            const Handleable* h = p;
            table_ = h->handleTable();
            index_ = h->handleIndex();
            generation_ = h->handleGeneration();
        }
    }
    template <class U>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}

    // The object, or nullptr once it is gone.
    T* get() const {
        if (!table_) return nullptr;
        return static_cast<T*>(table_->get(index_, generation_));
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool gone() const { return get() == nullptr; }

    // Equal only when both name the same live object; a gone reference equals only null.
    template <class U>
    bool operator==(const Ref<U>& o) const {
        const void* a = get();
        const void* b = o.get();
        return a && a == b;
    }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    bool operator==(const T* p) const { return p && get() == p; }

private:
    HandleTable* table_ = nullptr;
    uint32_t index_ = 0;
    uint32_t generation_ = 0;
};

}  // namespace engine
