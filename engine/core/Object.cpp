#include "engine/core/Object.h"

#include "engine/core/Scene.h"
#include "engine/core/World.h"

namespace engine {

Object::Object(World* world, std::string name)
    : Handleable(&world->handles()), world_(world), name_(std::move(name)) {}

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
