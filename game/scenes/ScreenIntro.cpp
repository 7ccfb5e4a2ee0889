// The intro flipbook, drawn through the renderer's screen-space overlay.
#include "game/scenes/ScreenIntro.h"

#include <algorithm>
#include <cmath>

#include "engine/core/World.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteBatch.h"

namespace {
// Above the match, below the display's canvases (drawn at 1000), so the bars stay readable.
constexpr int kOverlayOrder = 900;
}  // namespace

int ScreenIntro::FrameAt(double seconds) const {
    if (frames.empty()) return -1;
    int last = static_cast<int>(frames.size()) - 1;
    if (!(fps > 0) || !(seconds > 0)) return 0;
    // A hair of tolerance, so a frame due on an exact frame-time boundary is not shown one late.
    double f = std::floor(seconds * fps + 1e-6);
    return f >= last ? last : static_cast<int>(f);
}

void ScreenIntro::onEnable() {
    Remove();
    played_ = true;
    startedAt_ = world().time();
    auto& renderer = world().service<engine::Renderer>();
    overlay_ = renderer.addOverlay([this](engine::SpriteBatch& b) { Draw(b); }, kOverlayOrder);
}

void ScreenIntro::onDisable() { Remove(); }

void ScreenIntro::onDestroy() {
    // Played once a match: once it has been shown, its pictures need not wait on the GPU for the
    // rest of the match (a copy made again would upload them again).
    if (engine::Renderer* renderer = played_ ? world().findService<engine::Renderer>() : nullptr)
        for (const engine::SpritePtr& f : frames)
            if (f) renderer->release(f->texture());
    Remove();
}

void ScreenIntro::Remove() {
    if (overlay_ == 0) return;
    world().service<engine::Renderer>().removeOverlay(overlay_);
    overlay_ = 0;
}

void ScreenIntro::Draw(engine::SpriteBatch& batch) const {
    int i = FrameAt(world().time() - startedAt_);
    if (i < 0 || !frames[static_cast<size_t>(i)]) return;
    const engine::Sprite& s = *frames[static_cast<size_t>(i)];
    engine::Rect screen = batch.view();
    engine::Rect r = s.rect();
    if (r.width <= 0 || r.height <= 0) return;
    float w = screen.width * widthOfScreen, h = w * r.height / r.width;
    batch.drawSprite(s, {screen.x + (screen.width - w) / 2, screen.y + (screen.height - h) / 2, w, h},
                     engine::Color::white());
}
