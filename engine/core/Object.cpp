#include "engine/core/Object.h"

#include <mutex>

#include "engine/core/Scene.h"
#include "engine/core/World.h"

namespace engine {

namespace {
// A free list over slabs of object-sized places. Slabs are never given back: the pool is as large
// as the most objects alive at once, and places are reused newest-freed first. Address-sanitized
// builds use the general heap instead, so a use after free is still caught there.
class ObjectPool {
public:
    void* take() {
        std::lock_guard lock(mutex_);
        if (free_) {
            void* p = free_;
            free_ = *static_cast<void**>(free_);
            return p;
        }
        if (next_ == end_) {
            next_ = static_cast<std::byte*>(::operator new(kPlace * kPerSlab, std::align_val_t{kAlign}));
            end_ = next_ + kPlace * kPerSlab;
        }
        void* p = next_;
        next_ += kPlace;
        return p;
    }
    void give(void* p) {
        std::lock_guard lock(mutex_);
        *static_cast<void**>(p) = free_;
        free_ = p;
    }

private:
    // Object is final, so every allocation through its operator new has exactly this size.
    static constexpr std::size_t kAlign = alignof(Object);
    static constexpr std::size_t kPlace = sizeof(Object);
    static constexpr std::size_t kPerSlab = 64;
    std::mutex mutex_;
    void* free_ = nullptr;
    std::byte* next_ = nullptr;
    std::byte* end_ = nullptr;
};

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif

// Never destroyed: objects may be freed by other static destructors at exit.
ObjectPool& pool() {
    static ObjectPool* p = new ObjectPool;
    return *p;
}
}  // namespace

void* Object::operator new(std::size_t size, std::align_val_t align) {
    if constexpr (!kPooled) return ::operator new(size, align);
    return pool().take();
}

void Object::operator delete(void* p, std::align_val_t align) noexcept {
    if constexpr (!kPooled) {
        ::operator delete(p, align);
    } else if (p) {
        pool().give(p);
    }
}

Object::Object(World* world, std::string name)
    : Handleable(&world->handles()), world_(world), name_(std::move(name)), nameKey_(world->nameKey(name_)) {}

void Object::setName(std::string name) {
    name_ = std::move(name);
    nameKey_ = world_->nameKey(name_);
    world_->objectRenamed(*this);
}

Object::~Object() = default;

Scene* Object::scene() const {
    const Object* o = this;
    while (o->transform_.parent()) o = &o->transform_.parent()->object();
    return o->scene_;
}

void Object::attach(std::unique_ptr<Component> c, unsigned phases) {
    Component* raw = c.get();
    raw->object_ = this;
    raw->bindHandle(&world_->handles());
    raw->phases_ = phases;
    components_.push_back(std::move(c));
    world_->componentAttached(raw);
}

void Object::setLayer(int layer) {
    if (transform_.layer_ == layer) return;
    transform_.layer_ = layer;
    ++world_->placementEpoch_;
}

void Object::setActive(bool active) {
    if (destroyed_ || activeSelf_ == active) return;
    activeSelf_ = active;
    Transform* p = transform_.parent();
    refreshActive(p ? p->object().activeInHierarchy_ : true);
}

void Object::onParentChanged() {
    Transform* p = transform_.parent();
    if (p) scene_ = nullptr;  // children belong to their root's scene
    refreshActive(p ? p->object().activeInHierarchy_ : true);
}

void Object::refreshActive(bool parentActive) {
    bool now = parentActive && activeSelf_;
    if (now != activeInHierarchy_) {
        activeInHierarchy_ = now;
        for (size_t i = 0; i < components_.size(); ++i) {
            Component* c = components_[i].get();
            if (c->destroyed_ || !c->awoken_) continue;
            if (now) {
                if (c->enabled_) world_->activate(c);
            } else {
                world_->deactivate(c);
                // Routines live only while their owner is active.
                world_->routines().stopAll(c);
            }
        }
    }
    for (Transform* child : transform_.children()) child->object().refreshActive(activeInHierarchy_);
}

}  // namespace engine
