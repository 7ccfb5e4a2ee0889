// Base of a process-wide component reached through T::Instance(): the first use finds an existing
// component of type T in the loaded scenes or makes a new object named after T's type. The base
// neither registers itself at creation, nor removes a second copy, nor keeps its object across
// scene changes: a derived class that needs that does it in its hooks.
#pragma once

#include <cxxabi.h>

#include <cstdlib>
#include <string>
#include <typeinfo>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/foundation/GameWorld.h"

namespace detail {
// "Supports::PlatformSDK" -> "Supports.PlatformSDK": namespace and class joined by a point.
inline std::string DottedTypeName(const std::type_info& type) {
    int status = 0;
    char* d = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = (status == 0 && d) ? d : type.name();
    std::free(d);
    // Built up a character at a time: gcc 12 warns (falsely) about an in-place replace here.
    std::string dotted;
    for (size_t i = 0; i < name.size(); ++i) {
        if (name.compare(i, 2, "::") == 0) {
            dotted += '.';
            ++i;
        } else {
            dotted += name[i];
        }
    }
    return dotted;
}
}  // namespace detail

template <class T>
class MonoSingleton : public engine::Component {
public:
    // None once the world has begun to quit: services being torn down are not brought back.
    static T* Instance() {
        if (T* t = instance_.get()) {
            if (!t->world().quitting()) return t;
            instance_ = nullptr;
        }
        engine::World* world = GameWorld::current();
        if (world && world->quitting()) return nullptr;
        if (!world) {
            engine::logError("MonoSingleton: no world to create " + detail::DottedTypeName(typeid(T)) + " in");
            return nullptr;
        }
        if (T* found = world->findObjectOfType<T>(true)) {
            instance_ = found;
            return found;
        }
        engine::Object* o = world->createObject(detail::DottedTypeName(typeid(T)));
        T* t = o->addComponent<T>();  // its awake (and so OnAwake) runs inside this call
        instance_ = t;
        return t;
    }
    // The current instance without creating one; null when there is none or the world is quitting.
    static T* Existing() {
        T* t = instance_.get();
        return (t && !t->world().quitting()) ? t : nullptr;
    }

    void awake() override { OnAwake(); }
    void start() override { OnStart(); }
    // Forgotten when destroyed: a world tears its objects down before its handle table goes, so a
    // Ref kept past that would read freed memory when the next world asks.
    void onDestroy() override {
        if (instance_.get() == this) instance_ = nullptr;
        OnRelease();
    }

protected:
    virtual void OnAwake() {}
    virtual void OnStart() {}
    virtual void OnRelease() {}

private:
    // A Ref: a destroyed instance reads as none, so the next use finds or makes a fresh one.
    static inline engine::Ref<T> instance_;
};
