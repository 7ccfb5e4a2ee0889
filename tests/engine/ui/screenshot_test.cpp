// A test screen with every kind of interface element, drawn offscreen to a PNG and checked pixel
// by pixel at known places.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "engine/io/Image.h"
#include "engine/platform/App.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/platform/GlLeakSuppressions.h"  // this executable's one include
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "ui_fixture.h"

namespace {

using engine::Color;
using engine::Vec2;
using ui_test::Place;

// The screen is half the reference resolution, so the factor is exactly 0.5: canvas units halve.
constexpr int kW = 384, kH = 568;
const Color kBackground{0.1f, 0.1f, 0.3f};

// A rectangle in canvas units from the canvas's bottom-left.
Place At(float x, float y, float w, float h) { return {{0, 0}, {0, 0}, {0, 0}, {x, y}, {w, h}}; }

engine::TexturePtr Pixels(int w, int h, auto colourAt) {
    engine::Image img;
    img.width = w;
    img.height = h;
    img.rgba.resize(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Color c = colourAt(x, h - 1 - y);  // bottom-left origin
            uint8_t* p = img.pixel(x, y);
            p[0] = engine::SpriteBatch::toByte(c.r);
            p[1] = engine::SpriteBatch::toByte(c.g);
            p[2] = engine::SpriteBatch::toByte(c.b);
            p[3] = engine::SpriteBatch::toByte(c.a);
        }
    return engine::Texture::create(std::move(img));
}

Color Mix(Color top, Color under, float a) {
    return {top.r * a + under.r * (1 - a), top.g * a + under.g * (1 - a), top.b * a + under.b * (1 - a)};
}

void BuildScreen(engine::World& world) {
    // The background has a canvas of its own at the bottom of the stack.
    engine::Canvas* back = ui_test::MakeCanvas(world, "Back", -2);
    auto* bg = ui_test::MakeGraphic(world, "background", &back->transform(), {}, kBackground);
    bg->rectTransform().stretchToParent();

    engine::Canvas* canvas = ui_test::MakeCanvas(world, "Main");
    engine::Transform* root = &canvas->transform();
    world.createObject("EventSystem")->addComponent<engine::EventSystem>();

    // Image, simple: a sprite half red, half green.
    auto* simple = ui_test::MakeGraphic<engine::UiImage>(world, "simple", root, At(40, 960, 200, 100));
    simple->setSprite(engine::Sprite::whole(Pixels(4, 2, [](int x, int) { return x < 2 ? Color{1, 0, 0} : Color{0, 1, 0}; })));

    // Image, nine-sliced: yellow 16-pixel borders round a magenta middle.
    auto* sliced = ui_test::MakeGraphic<engine::UiImage>(world, "sliced", root, At(300, 960, 400, 120));
    sliced->setSprite(engine::Sprite::whole(Pixels(48, 48, [](int x, int y) {
        bool border = x < 16 || y < 16 || x >= 32 || y >= 32;
        return border ? Color{1, 1, 0} : Color{1, 0, 1};
    })));
    sliced->setType(engine::UiImage::Type::Sliced);
    sliced->setBorder(16, 16, 16, 16);

    // Raw image at half alpha.
    ui_test::MakeGraphic(world, "halfRed", root, At(40, 800, 200, 100), {1, 0, 0, 0.5f});

    // Canvas groups: half, and half of half.
    auto* group = ui_test::MakeNode(world, "group", root, At(300, 800, 400, 100));
    group->addComponent<engine::CanvasGroup>()->setAlpha(0.5f);
    ui_test::MakeGraphic(world, "groupWhite", &group->transform(), {{0, 0}, {0.5f, 1}, {0, 0}, {0, 0}, {0, 0}});
    auto* inner = ui_test::MakeNode(world, "inner", &group->transform(), {{0.5f, 0}, {1, 1}, {0, 0}, {0, 0}, {0, 0}});
    inner->addComponent<engine::CanvasGroup>()->setAlpha(0.5f);
    ui_test::MakeGraphic(world, "innerWhite", &inner->transform(), {{0, 0}, {1, 1}, {0, 0}, {0, 0}, {0, 0}});

    // Text, centred both ways.
    auto* hi = ui_test::MakeGraphic<engine::Text>(world, "hi", root, At(40, 560, 688, 200));
    hi->setText("Hi");
    hi->setFontSize(120);
    hi->setAlignment(engine::TextAnchor::MiddleCenter);

    // Text with colour markup.
    auto* runs = ui_test::MakeGraphic<engine::Text>(world, "runs", root, At(40, 440, 688, 100));
    runs->setText("<color=#FF0000>RRR</color><color=#00FF00>GGG</color>");
    runs->setFontSize(80);
    runs->setAlignment(engine::TextAnchor::MiddleLeft);

    // Buttons: normal, and switched off (tinted grey at half alpha).
    auto* on = ui_test::MakeGraphic<engine::UiImage>(world, "button", root, At(40, 300, 200, 100), {0.2f, 0.8f, 0.2f});
    on->object().addComponent<engine::Button>();
    auto* off = ui_test::MakeGraphic<engine::UiImage>(world, "buttonOff", root, At(300, 300, 200, 100), {0.2f, 0.8f, 0.2f});
    off->object().addComponent<engine::Button>()->setInteractable(false);

    // Toggles: on shows its black mark, off hides it.
    for (bool state : {true, false}) {
        auto* box = ui_test::MakeGraphic<engine::UiImage>(world, state ? "toggleOn" : "toggleOff", root, At(state ? 40.f : 200.f, 160, 100, 100));
        auto* mark = ui_test::MakeGraphic<engine::UiImage>(world, "mark", &box->transform(), {.size = {50, 50}}, Color::black());
        auto* t = box->object().addComponent<engine::Toggle>();
        t->setGraphic(mark);
        t->setIsOnWithoutNotify(state);
    }

    // Input field with typed text (dark on light grey); its placeholder is hidden.
    auto* fieldBg = ui_test::MakeGraphic<engine::UiImage>(world, "field", root, At(360, 160, 360, 100), {0.9f, 0.9f, 0.9f});
    auto* fieldText = ui_test::MakeGraphic<engine::Text>(world, "text", &fieldBg->transform(), {.size = {340, 90}}, Color::black());
    fieldText->setFontSize(60);
    fieldText->setAlignment(engine::TextAnchor::MiddleLeft);
    auto* placeholder = ui_test::MakeGraphic<engine::Text>(world, "placeholder", &fieldBg->transform(), {.size = {340, 90}}, {1, 0, 0});
    placeholder->setText("PLACEHOLDER");
    placeholder->setFontSize(60);
    auto* field = fieldBg->object().addComponent<engine::InputField>();
    field->setTextComponent(fieldText);
    field->setPlaceholder(placeholder);
    field->setText("Zoë");

    // Canvases stacked by sorting order: green under blue under red (and all over the background).
    ui_test::MakeGraphic(world, "blue", root, At(600, 40, 120, 80), {0, 0, 1});
    engine::Canvas* upper = ui_test::MakeCanvas(world, "Upper", 1);
    ui_test::MakeGraphic(world, "red", &upper->transform(), At(630, 50, 60, 60), {1, 0, 0});
    engine::Canvas* lower = ui_test::MakeCanvas(world, "Lower", -1);
    ui_test::MakeGraphic(world, "green", &lower->transform(), At(560, 40, 60, 80), {0, 1, 0});
}

Color PixelAt(const engine::Image& img, int x, int y) {  // bottom-left origin
    const uint8_t* p = img.pixel(x, img.height - 1 - y);
    return {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f};
}

std::string Show(Color c) {
    auto b = [](float v) { return std::to_string(static_cast<int>(std::lround(v * 255))); };
    return "(" + b(c.r) + ", " + b(c.g) + ", " + b(c.b) + ")";
}

bool Near(Color a, Color b, float tol = 6.f / 255.f) {
    return std::fabs(a.r - b.r) <= tol && std::fabs(a.g - b.g) <= tol && std::fabs(a.b - b.b) <= tol;
}

// The bounding box of the pixels in a region that satisfy `ink`; empty when none do.
struct Box {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    int count = 0;
    bool empty() const { return count == 0; }
    float cx() const { return (x0 + x1 + 1) * 0.5f; }
    float cy() const { return (y0 + y1 + 1) * 0.5f; }
};
template <class F>
Box InkIn(const engine::Image& img, int x, int y, int w, int h, F ink) {
    Box b;
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i)
            if (ink(PixelAt(img, i, j))) {
                b.x0 = std::min(b.x0, i);
                b.y0 = std::min(b.y0, j);
                b.x1 = std::max(b.x1, i);
                b.y1 = std::max(b.y1, j);
                ++b.count;
            }
    return b;
}

TEST(UiScreenshot, EveryElementKindIsDrawnWhereAndHowItShouldBe) {
    std::filesystem::path dir = std::filesystem::path(SUITSTORM_BINARY_DIR) / "test-output";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "ui_screen.png").string();
    std::filesystem::remove(path);

    engine::World world;
    BuildScreen(world);
    engine::App app(world, {.headless = true, .frames = 3, .screenshotPath = path, .width = kW, .height = kH});
    if (app.mode() != engine::App::Mode::Offscreen)
        GTEST_SKIP() << "no offscreen GL context can be made on this machine (SDL offscreen driver over EGL); "
                        "the interface screenshot is not checked";
    ASSERT_EQ(app.run(), 0);
    std::string error;
    engine::Image img = engine::Image::load(path, &error);
    ASSERT_FALSE(img.empty()) << error;
    ASSERT_EQ(img.width, kW);
    ASSERT_EQ(img.height, kH);

    struct Probe {
        const char* what;
        int x, y;
        Color want;
    } probes[] = {
        {"background, stretched over the whole canvas", 3, 3, kBackground},
        {"background, far corner", kW - 3, kH - 3, kBackground},
        {"simple image, red half", 45, 505, {1, 0, 0}},
        {"simple image, green half", 95, 505, {0, 1, 0}},
        {"sliced image, middle", 250, 510, {1, 0, 1}},
        {"sliced image, left border (8 px wide on screen)", 153, 510, {1, 1, 0}},
        {"sliced image, corner", 153, 483, {1, 1, 0}},
        {"sliced image, stretched top edge", 250, 536, {1, 1, 0}},
        {"sliced image, clear of the border's filtering", 168, 510, {1, 0, 1}},
        {"raw image at half alpha", 70, 425, Mix({1, 0, 0}, kBackground, 0.5f)},
        {"canvas group at half alpha", 200, 425, Mix({1, 1, 1}, kBackground, 0.5f)},
        {"nested group: half of half", 300, 425, Mix({1, 1, 1}, kBackground, 0.25f)},
        {"button", 70, 175, {0.2f, 0.8f, 0.2f}},
        {"button switched off: grey tint at half alpha", 200, 175, Mix({0.2f * 0.78f, 0.8f * 0.78f, 0.2f * 0.78f}, kBackground, 0.5f)},
        {"toggle on shows its mark", 45, 105, {0, 0, 0}},
        {"toggle off hides its mark", 125, 105, {1, 1, 1}},
        {"toggle off, its box", 105, 85, {1, 1, 1}},
        {"lowest canvas", 290, 40, {0, 1, 0}},
        {"main canvas over the lowest", 305, 40, {0, 0, 1}},
        {"upper canvas over the main one", 330, 40, {1, 0, 0}},
    };
    for (const Probe& p : probes) {
        Color got = PixelAt(img, p.x, p.y);
        EXPECT_TRUE(Near(got, p.want)) << p.what << " at (" << p.x << ", " << p.y << "): got " << Show(got) << ", want " << Show(p.want);
    }

    // "Hi", centred in its box (x 20..364, y 280..380): the ink's middle is the box's middle.
    Box hi = InkIn(img, 20, 280, 344, 100, [](Color c) { return c.r > 0.6f && c.g > 0.6f && c.b > 0.6f; });
    ASSERT_FALSE(hi.empty()) << "no text drawn";
    EXPECT_NEAR(hi.cx(), 192.f, 3.f) << "horizontal centring";
    EXPECT_NEAR(hi.cy(), 330.f, 4.f) << "vertical centring";
    EXPECT_NEAR(hi.y1 - hi.y0 + 1, 44, 4) << "cap height of a 60-pixel font (120 canvas units at factor 0.5)";
    // Crisp: the stems are solid white in their middle, not a blur.
    EXPECT_TRUE(Near(PixelAt(img, hi.x0 + 3, static_cast<int>(hi.cy())), {1, 1, 1}, 0.05f));

    // The markup line: red letters, then green ones, none of the tags drawn as text.
    auto red = [](Color c) { return c.r > 0.7f && c.g < 0.3f && c.b < 0.4f; };
    auto green = [](Color c) { return c.g > 0.7f && c.r < 0.3f && c.b < 0.4f; };
    Box r = InkIn(img, 20, 220, 344, 50, red), g = InkIn(img, 20, 220, 344, 50, green);
    ASSERT_FALSE(r.empty());
    ASSERT_FALSE(g.empty());
    EXPECT_LT(r.x1, g.x0) << "red run before green run";
    EXPECT_LT(g.x1, 20 + 200) << "three and three capitals at 40 px: the tags are not drawn";

    // The field shows what was typed, dark on grey, and not its placeholder.
    Box typed = InkIn(img, 180, 80, 180, 50, [](Color c) { return c.r < 0.3f && c.g < 0.3f && c.b < 0.3f; });
    EXPECT_GT(typed.count, 30) << "typed text drawn";
    EXPECT_TRUE(InkIn(img, 180, 80, 180, 50, red).empty()) << "placeholder hidden";
}

}  // namespace
