// A world with a screen, an overlay canvas fitted to the reference resolution and an event system,
// and small builders for the elements the interface tests place on it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace ui_test {

struct Place {
    engine::Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f}, pivot{0.5f, 0.5f};
    engine::Vec2 position{}, size{100, 100};
};

inline engine::RectTransform& PlaceRect(engine::Object& o, const Place& p) {
    auto* rt = o.getOrAddComponent<engine::RectTransform>();
    rt->set(p.anchorMin, p.anchorMax, p.pivot, p.position, p.size);
    return *rt;
}

inline engine::Canvas* MakeCanvas(engine::World& world, const std::string& name, int sortingOrder = 0,
                                  bool fitReference = true) {
    engine::Object* o = world.createObject(name);
    o->addComponent<engine::RectTransform>();
    auto* c = o->addComponent<engine::Canvas>();
    c->setSortingOrder(sortingOrder);
    if (fitReference) o->addComponent<engine::CanvasScaler>();  // 768 x 1136, the smaller ratio
    return c;
}

// An element object under `parent` with a RectTransform placed as asked.
inline engine::Object* MakeNode(engine::World& world, const std::string& name, engine::Transform* parent, const Place& p = {}) {
    engine::Object* o = world.createObject(name, parent);
    PlaceRect(*o, p);
    return o;
}

template <class G = engine::RawImage>
G* MakeGraphic(engine::World& world, const std::string& name, engine::Transform* parent, const Place& p = {},
               engine::Color color = engine::Color::white()) {
    engine::Object* o = MakeNode(world, name, parent, p);
    G* g = o->addComponent<G>();
    g->setColor(color);
    return g;
}

// Canvas units around a screen point: the reference layout at 768 x 1136 pixels has factor 1.
class UiWorld : public ::testing::Test {
protected:
    void SetUp() override {
        SetScreen(768, 1136);
        canvas = MakeCanvas(world, "Canvas");
        engine::Object* es = world.createObject("EventSystem");
        events = es->addComponent<engine::EventSystem>();
    }
    void SetScreen(int w, int h) { world.service<engine::Renderer>().setScreenSize(w, h); }
    engine::UiSystem& ui() { return world.service<engine::UiSystem>(); }
    engine::Transform* root() { return &canvas->transform(); }
    // The name of the topmost element at a screen point, "" over nothing.
    std::string TopAt(engine::Vec2 p) {
        engine::Object* o = events->topmostAt(p);
        return o ? o->name() : "";
    }
    void Click(engine::Vec2 p, int pointer = engine::PointerEventData::kMousePointer) {
        events->pointerDown(pointer, p);
        events->pointerUp(pointer, p);
    }

    engine::World world;
    engine::Canvas* canvas = nullptr;
    engine::EventSystem* events = nullptr;
};

}  // namespace ui_test
