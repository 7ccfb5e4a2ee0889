// A scene object: name, tag, layer, active flag, a transform and components. Objects are made and
// destroyed only through their World; everything else holds Ref<Object>.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Transform.h"

namespace engine {

class Scene;
class World;

class Object final : public Handleable {
public:
    ~Object() override;

    // Objects come from slabs of their own, handed out in creation order, so a pass over a crowd
    // walks memory at a steady stride the hardware prefetcher follows (see Object.cpp).
    static void* operator new(std::size_t size, std::align_val_t align);
    static void operator delete(void* p, std::align_val_t align) noexcept;

    World& world() const { return *world_; }
    Scene* scene() const;

    const std::string& name() const { return name_; }
    void setName(std::string name);
    // A number for the name, the same for two objects of one world exactly when their names are
    // equal: loops that compare the names of many objects (a crowd's neighbours) compare these
    // instead of visiting each object. Never ordered, never stored beyond the world.
    uint32_t nameKey() const { return nameKey_; }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    bool compareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return transform_.layer_; }
    void setLayer(int layer);

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);
    bool destroyed() const { return destroyed_; }

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    template <class T, class... Args>
    T* addComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = std::unique_ptr<T>(new T(std::forward<Args>(args)...));
        T* raw = c.get();
        attach(std::move(c), componentPhasesOf<T>());
        return raw;
    }
    template <class T>
    T* getComponent() const {
        for (auto& c : components_)
            if (!c->destroyed_)
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    T* getOrAddComponent() {
        if (T* t = getComponent<T>()) return t;
        return addComponent<T>();
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (!c->destroyed_)
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // Depth first, this object first; inactive objects are included only when asked.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (T* t = getComponent<T>()) return t;
        for (Transform* c : transform_.children())
            if (T* t = c->object().getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void getComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) {
        if (!includeInactive && !activeInHierarchy_) return;
        for (auto& c : components_)
            if (!c->destroyed_)
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (Transform* c : transform_.children())
            c->object().getComponentsInChildren<T>(out, includeInactive);
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

private:
    friend class World;
    friend class Transform;
    friend class Component;
    friend class Scene;
    Object(World* world, std::string name);

    void attach(std::unique_ptr<Component> c, unsigned phases);
    void onParentChanged();
    void refreshActive(bool parentActive);

    World* world_;
    Scene* scene_ = nullptr;  // for root objects; children report their root's scene
    std::string name_;
    std::string tag_ = "Untagged";
    size_t worldIndex_ = 0;  // place in the world's object list, renumbered at each frame's end
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyed_ = false;
    uint32_t nameKey_ = 0;
    Transform transform_{this};
    std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace engine
