// The screen as game code sees it: the drawable size in pixels and the display's density. The app
// keeps it current (window resizes included); headless runs report the size they were asked for.
//
//   int h = engine::Screen::height(world);        // or world.service<engine::Screen>().height()
#pragma once

#include "engine/core/Math.h"
#include "engine/core/World.h"

namespace engine {

class Screen : public Service {
public:
    explicit Screen(World& world) : world_(world) {}

    int width() const { return width_; }
    int height() const { return height_; }
    Vec2 size() const { return {static_cast<float>(width_), static_cast<float>(height_)}; }
    // Dots per inch of the display; 0 or less is never reported (96 when unknown).
    float dpi() const { return dpi_; }

    // The display's safe area as distances in pixels from each edge: what notches, rounded corners
    // and system bars leave free. All 0 where the platform reports none (a desktop window).
    struct Insets {
        float left = 0, top = 0, right = 0, bottom = 0;
        bool operator==(const Insets&) const = default;
    };
    Insets safeArea() const { return safe_; }
    // What the drawing stands in, in pixels: the browser's page, which may be wider than a canvas
    // kept to a portrait column; elsewhere (or until the app says) the screen itself.
    Vec2 pageSize() const { return page_.x > 0 && page_.y > 0 ? page_ : size(); }
    void setPageSize(Vec2 px) { page_ = px; }
    // Set by the app (or a test); negative or non-finite distances count as 0.
    void setSafeArea(Insets insets);

    static int width(World& world) { return world.service<Screen>().width(); }
    static int height(World& world) { return world.service<Screen>().height(); }
    static float dpi(World& world) { return world.service<Screen>().dpi(); }

    // Set by the app. Also tells the renderer, so cameras follow the screen's aspect.
    void set(int width, int height, float dpi = 0);

private:
    World& world_;
    int width_ = 720, height_ = 1280;
    float dpi_ = 96.f;
    Insets safe_;
    Vec2 page_{};
};

}  // namespace engine
