// Small building blocks shared by the screens and their templates: placing interface elements,
// the screen canvas every scene uses, and the handful of animations the screens run on them.
//
// Every animation here targets the element's object, so stopping "an object's animations" is one
// call (StopAnims) whatever was animated on it.
#pragma once

#include <string>

#include "engine/core/Math.h"
#include "engine/core/Tween.h"
#include "engine/platform/Screen.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine {
class Object;
class Transform;
class World;
}  // namespace engine

namespace uikit {

// The layout every screen is made for: a portrait phone of 720 x 1280. Taller screens get more
// room at top and bottom, wider ones at the sides; the whole reference area always fits.
constexpr float kRefWidth = 720, kRefHeight = 1280;

struct Place {
    engine::Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f}, pivot{0.5f, 0.5f};
    engine::Vec2 position{}, size{100, 100};
};
// Centred on the parent's centre, offset by (x, y).
Place Center(float x, float y, float w, float h);
// Hung from the parent's top edge (y measured downwards from it), centred across.
Place Top(float x, float y, float w, float h);
// Stood on the parent's bottom edge (y measured upwards), centred across.
Place Bottom(float x, float y, float w, float h);
// Filling the parent.
Place Fill();

engine::Object* Node(engine::World& w, const std::string& name, engine::Transform* parent, const Place& p);
engine::UiImage* Image(engine::World& w, const std::string& name, engine::Transform* parent, const Place& p,
                       engine::SpritePtr sprite, engine::Color color = engine::Color::white());
engine::RawImage* Plain(engine::World& w, const std::string& name, engine::Transform* parent, const Place& p,
                        engine::Color color);
engine::Text* Label(engine::World& w, const std::string& name, engine::Transform* parent, const Place& p,
                    const std::string& text, int size, engine::Color color = engine::Color::white(),
                    engine::TextAnchor align = engine::TextAnchor::MiddleCenter);
// A root canvas fitted to the reference layout; overlay canvases are drawn over the world.
engine::Canvas* ScreenCanvas(engine::World& w, const std::string& name, int sortingOrder,
                             engine::Transform* parent = nullptr);

// Keeps its rectangle covering the parent's while keeping the picture's aspect (a background that
// fills any screen shape without stretching).
class CoverParent : public engine::Component {
public:
    float aspect = kRefWidth / kRefHeight;  // width / height of the picture
    void update() override;
    void start() override { update(); }
};

// Keeps its rectangle on the part of the screen a player can see and reach: the canvas less the
// display's safe-area insets, less `margin` (canvas units) from every edge. On a tall phone shape
// that reports no insets (a browser without them, a headless picture) the top and bottom still keep
// room for a status bar, a notch and rounded corners. Corner controls hang from it.
class SafeArea : public engine::Component {
public:
    float margin = 0;
    void start() override { lateUpdate(); }
    void lateUpdate() override;
    // The distances it keeps from each edge of its canvas now, in canvas units.
    engine::Screen::Insets edges() const;
    // The distances the rectangle keeps from each edge, in canvas units, for a screen of the given
    // pixel size and insets drawn at `scale` pixels per canvas unit.
    static engine::Screen::Insets Edges(engine::Vec2 screenPx, engine::Screen::Insets insetsPx, float scale, float margin);
};
// Places its element at `baseY` plus `share` of the height its parent has beyond the reference
// layout's, so a tall screen's extra room is spread through the layout instead of pooling in one
// gap (y as the element's placement measures it; shorter screens keep `baseY`).
class TallSpread : public engine::Component {
public:
    float baseY = 0, share = 0;
    void start() override { lateUpdate(); }
    void lateUpdate() override;
};
void Spread(engine::Object& o, float share);

// A node filling `parent` and kept on its safe area (see SafeArea).
engine::Object* SafeNode(engine::World& w, const std::string& name, engine::Transform* parent, float margin);

// --- animations --------------------------------------------------------------------------------
engine::TweenHandle FadeTo(engine::Graphic& g, float alpha, float duration, engine::Ease ease = engine::kDefaultEase);
engine::TweenHandle FadeTo(engine::CanvasGroup& g, float alpha, float duration, engine::Ease ease = engine::kDefaultEase);
// Uniform local scale.
engine::TweenHandle ScaleTo(engine::Transform& t, float scale, float duration, engine::Ease ease = engine::kDefaultEase);
engine::TweenHandle AnchoredYTo(engine::RectTransform& r, float y, float duration, engine::Ease ease = engine::kDefaultEase);
// An endless back-and-forth pulse between the present scale and `scale`, linear.
engine::TweenHandle Pulse(engine::Transform& t, float scale, float period);
// Stops every animation of the object without completing it.
void StopAnims(engine::Object& o);

}  // namespace uikit
