// UTF-8, the colour markup, fonts found on the device, text layout and the glyphs drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Text.h"
#include "ui_fixture.h"

namespace {

using engine::Color;
using engine::TextRun;

// These tests follow text from raw bytes to drawn quads. Bytes are decoded to code points, markup
// is split into coloured runs, a font supplies advances and glyphs, and layout turns the runs into
// lines of placed glyphs. The Layout tests call the layout function directly with pixel sizes,
// while the TextDrawing tests go through a Text component on a canvas. That component's last
// layout and its vertices are read only after the renderer has built a frame. The font tests
// expect DejaVu Sans to be installed on the machine.
TEST(Utf8, DecodesAndEncodesAndSurvivesBrokenBytes) {
    EXPECT_EQ(engine::decodeUtf8("aé名😀"), (std::u32string{U'a', U'é', U'名', U'😀'}));
    // Truncated, stray continuation, overlong and surrogate forms: one replacement per bad byte.
    EXPECT_EQ(engine::decodeUtf8("a\xE5\x90"), (std::u32string{U'a', 0xFFFD, 0xFFFD}));
    // A stray continuation byte uses up only itself, so the valid letter after it must survive.
    EXPECT_EQ(engine::decodeUtf8("\x80z"), (std::u32string{0xFFFD, U'z'}));
    EXPECT_EQ(engine::decodeUtf8("\xC0\xAF"), (std::u32string{0xFFFD, 0xFFFD}));
    // These three bytes would spell the surrogate U+D800. The decoder must reject each byte in
    // turn, hence three replacements and not one.
    EXPECT_EQ(engine::decodeUtf8("\xED\xA0\x80").size(), 3u);
    std::string s;
    for (char32_t c : std::u32string{U'a', U'é', U'名', U'😀'}) engine::appendUtf8(s, c);
    EXPECT_EQ(s, "aé名😀");
    // The result is the byte length left after removing the last character: "aé" is 1 + 2 bytes,
    // so 1 remains. The four-byte emoji leaves 0, and so does an empty string.
    EXPECT_EQ(engine::utf8DropLast("aé"), 1u);
    EXPECT_EQ(engine::utf8DropLast("😀"), 0u);
    EXPECT_EQ(engine::utf8DropLast(""), 0u);
    // Five bytes go in and four remain. Four continuation bytes in a row cannot belong to one
    // character, so the step back must not swallow the "a".
    EXPECT_EQ(engine::utf8DropLast("a\x80\x80\x80\x80"), 4u) << "a broken tail goes a byte at a time";
}

// The whole run list is compared, so splitting matters as well as colour: a malformed tag must
// join the plain text around it in one run. A closing tag pairs with the innermost open one. In
// the last case the single close therefore belongs to green, and the outer red tag, left unclosed,
// turns back into text.
TEST(ColorMarkup, ParsesIntoColouredRunsAndKeepsMalformedTagsAsText) {
    const Color red = Color::rgb(0xFF0000), green = Color::rgb(0x00FF00);
    // The alpha is the byte 0x80 over 255, about 0.502. A plain 0.5 would be a different number
    // from the one the markup spells.
    const Color halfBlue{0, 0, 1, 0x80 / 255.f};
    struct Case {
        const char* markup;
        std::vector<TextRun> runs;
    } cases[] = {
        {"plain", {{"plain", {}}}},
        {"", {}},
        {"You got <color=#FF0000>30</color> medals", {{"You got ", {}}, {"30", red}, {" medals", {}}}},
        {"<color=#ff0000>a</color><color=#00FF00>b</color>", {{"a", red}, {"b", green}}},
        {"<color=#0000FF80>x</color>", {{"x", halfBlue}}},
        {"<color=#FF0000>a<color=#00FF00>b</color>c</color>", {{"a", red}, {"b", green}, {"c", red}}},
        {"<color=\"#FF0000\">q</color>", {{"q", red}}},
        {"<color=#FF0000>名前</color>", {{"名前", red}}},
        // Malformed: each shown as written, the words around it kept.
        {"<color=#GG0000>x</color>", {{"<color=#GG0000>x</color>", {}}}},
        {"<color=#FF0000>never closed", {{"<color=#FF0000>never closed", {}}}},
        {"stray</color> close", {{"stray</color> close", {}}}},
        {"<color=#FF00>short</color>", {{"<color=#FF00>short</color>", {}}}},
        {"<color=#FF0000 oops", {{"<color=#FF0000 oops", {}}}},
        {"a < b > c", {{"a < b > c", {}}}},
        {"<color=#FF0000>a</color></color>", {{"a", red}, {"</color>", {}}}},
        {"<color=#FF0000><color=#00FF00>b</color>", {{"<color=#FF0000>", {}}, {"b", green}}},
    };
    for (const Case& c : cases) EXPECT_EQ(engine::parseColorMarkup(c.markup), c.runs) << c.markup;
}

TEST(Fonts, TheDeviceListIsRealAndItsFirstFontLoads) {
    std::vector<std::string> names = engine::Font::installedFontNames();
    ASSERT_FALSE(names.empty()) << "fontconfig lists no scalable font";
    EXPECT_NE(std::find(names.begin(), names.end(), "DejaVu Sans"), names.end());
    engine::FontPtr first = engine::Font::createDynamic(names.front());
    ASSERT_TRUE(first);
    EXPECT_GT(first->metrics(12).ascent, 0);
    EXPECT_TRUE(engine::Font::findFontFile("DejaVu Sans").ends_with(".ttf"));

    // The capture starts before the failing loads so that it sees their messages. A font that
    // cannot be read gives null, and the log must carry the name passed in.
    engine::LogCapture log;
    EXPECT_EQ(engine::Font::load("/nonexistent/font.ttf"), nullptr);
    EXPECT_EQ(engine::Font::fromBytes({1, 2, 3, 4}, "junk"), nullptr);
    EXPECT_TRUE(log.contains("junk"));
}

TEST(Fonts, FamiliesThatComeToTheSameFileShareOneFont) {
    const std::string file = engine::Font::findFontFile("DejaVu Sans");
    ASSERT_FALSE(file.empty());
    engine::FontPtr first = engine::Font::createDynamic("DejaVu Sans");
    ASSERT_TRUE(first);
    // Puts one glyph in the cache before the second lookup, so the checks below have an existing
    // entry to find again.
    first->glyph(U'A', 20);
    // Another way of naming the same face: the same font, its glyph pages included.
    for (const char* family : {"DejaVu Sans", "DejaVu Sans:style=Book"}) {
        SCOPED_TRACE(family);
        // Sharing goes by file, so this must hold first: if the pattern resolved to another file,
        // a separate font would be the right answer.
        ASSERT_EQ(engine::Font::findFontFile(family), file);
        engine::FontPtr again = engine::Font::createDynamic(family);
        EXPECT_EQ(again, first);
        EXPECT_EQ(again->name(), "DejaVu Sans") << "named after the family first asked for";
        EXPECT_EQ(&again->glyph(U'A', 20), &first->glyph(U'A', 20)) << "one glyph cache";
    }
    // A font loaded from the file itself is a font of its own, with its own pages.
    engine::FontPtr loaded = engine::Font::load(file);
    ASSERT_TRUE(loaded);
    EXPECT_NE(loaded, first);
    // The first font already holds an "A", so a count of zero shows that the loaded font does not
    // use its cache.
    EXPECT_EQ(loaded->cachedGlyphCount(), 0u);
    EXPECT_EQ(loaded->advance(U'A', 20), first->advance(U'A', 20));
}

class Layout : public ::testing::Test {
protected:
    void SetUp() override {
        font = engine::Font::createDynamic("DejaVu Sans");
        ASSERT_TRUE(font);
    }
    // Lays the text out as a single run without a colour of its own. The settings are passed by
    // value, so a test can alter its copy between calls.
    engine::TextLayout Lay(const std::string& text, engine::TextLayoutSettings s) {
        return engine::layoutText(*font, {{text, {}}}, s);
    }
    // The text of one line, for reading wrap results.
    std::string LineText(const engine::TextLayout& l, size_t i) {
        std::string out;
        // A line holds no text itself, only a first index and a count into the layout's shared
        // glyph list.
        for (int k = 0; k < l.lines[i].count; ++k) engine::appendUtf8(out, l.glyphs[static_cast<size_t>(l.lines[i].first + k)].codepoint);
        return out;
    }
    engine::FontPtr font;
};

// The width is measured first and the expected positions follow from it: centred text starts at
// (300 - width) / 2, right-aligned text at 300 - width. Heights run upwards from the box's bottom,
// so the top edge is at 100. Descent is negative, which is why adding it to the baseline gives the
// block's bottom.
TEST_F(Layout, AlignmentPlacesTheMeasuredBlockInTheBox) {
    engine::TextLayoutSettings s{.pixelSize = 24, .box = {300, 100}};
    const float width = Lay("Loading...", s).width;
    // The measured width is the pen's travel over the glyphs.
    float pen = 0;
    for (char32_t c : std::u32string(U"Loading..."))
        pen += font->advance(c, 24);
    EXPECT_NEAR(width, pen, 2.f) << "kerning moves it by a pixel or two at most";

    using A = engine::TextAnchor;
    struct Case {
        A anchor;
        float x;      // where the line starts
        float top;    // where the block's top lies
    } cases[] = {
        {A::UpperLeft, 0, 100}, {A::UpperCenter, (300 - width) / 2, 100}, {A::UpperRight, 300 - width, 100},
        {A::MiddleCenter, (300 - width) / 2, 50 + 0.5f}, {A::LowerRight, 300 - width, 0},
    };
    for (const Case& c : cases) {
        s.alignment = c.anchor;
        engine::TextLayout l = Lay("Loading...", s);
        SCOPED_TRACE(static_cast<int>(c.anchor));
        ASSERT_EQ(l.lines.size(), 1u);
        EXPECT_NEAR(l.lines[0].x, c.x, 1e-3f);
        float blockTop = l.lines[0].baseline + l.ascent;
        if (c.anchor == A::MiddleCenter)
            EXPECT_NEAR(blockTop - l.height / 2, 50, 1e-3f) << "centred vertically on the block's full height";
        else if (c.anchor == A::LowerRight)
            EXPECT_NEAR(l.lines[0].baseline + l.descent, 0, 1e-3f);
        else
            EXPECT_NEAR(blockTop, 100, 1e-3f);
    }
}

TEST_F(Layout, LinesBreakAtNewlinesAtSpacesAndInsideLongWords) {
    engine::TextLayoutSettings s{.pixelSize = 20, .box = {1000, 500}};
    engine::TextLayout l = Lay("one\ntwo\n\nfour", s);
    ASSERT_EQ(l.lines.size(), 4u);
    EXPECT_EQ(LineText(l, 3), "four");
    // Two newlines in a row leave a line with no glyphs that still takes its place, which makes
    // "four" the line at index 3.
    EXPECT_EQ(l.lines[2].count, 0);
    float step = l.lines[0].baseline - l.lines[1].baseline;
    EXPECT_NEAR(step, font->metrics(20).lineHeight(), 1e-3f);
    s.lineSpacing = 1.5f;
    l = Lay("one\ntwo", s);
    EXPECT_NEAR(l.lines[0].baseline - l.lines[1].baseline, 1.5f * font->metrics(20).lineHeight(), 1e-3f);

    // Starting from fresh settings also drops the 1.5 line spacing. A box width of 0 sets no
    // limit, so this measures both words on one line.
    s = {.pixelSize = 20, .box = {0, 500}};
    const float wordWidth = Lay("alpha beta", s).width;
    s.box.x = wordWidth - 1;  // just too narrow for both words
    l = Lay("alpha beta", s);
    ASSERT_EQ(l.lines.size(), 2u);
    EXPECT_EQ(LineText(l, 0), "alpha");
    EXPECT_EQ(LineText(l, 1), "beta");
    EXPECT_EQ(l.glyphs[static_cast<size_t>(l.lines[1].first)].x, 0.f) << "the moved word starts its line";

    // With no space to break at, the word has to be split between letters, and each piece must
    // still fit the 30 pixels.
    s.box.x = 30;
    l = Lay("abcdefgh", s);
    EXPECT_GT(l.lines.size(), 1u);
    for (auto& line : l.lines) EXPECT_LE(line.width, 30.f + 1e-3f);

    // Two lines at 20 pixels need more than the box's height of 30, so truncation keeps one.
    // Without it, lines may run past the box.
    s = {.pixelSize = 20, .box = {1000, 30}, .truncate = true};
    EXPECT_EQ(Lay("a\nb\nc", s).lines.size(), 1u) << "only the lines that fit";
    s.truncate = false;
    EXPECT_EQ(Lay("a\nb\nc", s).lines.size(), 3u);
}

class TextDrawing : public ui_test::UiWorld {};

// The glyph quads of a text, as drawn into the renderer's frame.
TEST_F(TextDrawing, GlyphsAreRasterisedAtTheDrawnSizeAndColouredByRun) {
    auto* t = ui_test::MakeGraphic<engine::Text>(world, "t", root(), {.size = {600, 100}});
    t->setFontSize(20);
    t->setText("ab<color=#FF0000>cd</color>");
    t->setColor({1, 1, 1, 0.5f});
    // 1536 / 768 and 2272 / 1136 are both 2. The size must be set before the frame is built,
    // because the glyphs are rasterised for the screen's factor.
    SetScreen(1536, 2272);  // factor 2
    world.service<engine::Renderer>().buildFrame();
    ASSERT_TRUE(ui().defaultFont()) << "no font on this machine";
    EXPECT_EQ(t->lastLayout().pixelSize, 40) << "20 canvas units at factor 2 are 40 pixels";
    EXPECT_EQ(t->lastLayout().glyphs.size(), 4u);

    // Vertex colours of the four glyph quads: white at half alpha, then red at half alpha.
    const auto& v = world.service<engine::Renderer>().batch().vertices();
    ASSERT_GE(v.size(), 16u);
    // Reads the first vertex of a glyph's quad, counted from the end of the batch: four glyphs of
    // four vertices are the last 16, so glyph 0 starts at size - 16 and glyph 3 at size - 4.
    auto quadColour = [&](size_t q) { const auto& x = v[v.size() - 16 + q * 4]; return std::array<int, 4>{x.r, x.g, x.b, x.a}; };
    EXPECT_EQ(quadColour(0), (std::array<int, 4>{255, 255, 255, 128}));
    EXPECT_EQ(quadColour(3), (std::array<int, 4>{255, 0, 0, 128}));

    // Bigger on screen: the same text re-rasterised, its ink taller.
    const engine::Glyph& small = ui().defaultFont()->glyph(U'b', 40);
    float smallHeight = small.height;
    // The object's scale multiplies the canvas factor: 20 x 2 x 1.5 = 60 pixels.
    t->transform().setLocalScale({1.5f, 1.5f, 1});
    world.service<engine::Renderer>().buildFrame();
    EXPECT_EQ(t->lastLayout().pixelSize, 60);
    EXPECT_NEAR(ui().defaultFont()->glyph(U'b', 60).height / smallHeight, 1.5f, 0.1f);

    // Scaled to nothing draws nothing (and does not fail).
    t->transform().setLocalScale({0, 0, 1});
    world.service<engine::Renderer>().buildFrame();

    // Preferred width is measured at the font size in canvas units, whatever the screen.
    EXPECT_NEAR(t->preferredWidth(), engine::layoutText(*ui().defaultFont(), t->runs(), {.pixelSize = 20}).width, 1e-3f);
}

// A line too wide for its box is drawn smaller instead of wrapping, down to the minimum size;
// one that fits keeps its size.
TEST_F(TextDrawing, ShrinkToFitKeepsALineInsideItsBox) {
    // The fixture's screen gives factor 1, so the box width of 286 and the font size of 34 compare
    // directly with the layout's pixels.
    auto* t = ui_test::MakeGraphic<engine::Text>(world, "t", root(), {.size = {286, 56}});
    t->setFontSize(34);
    t->setShrinkToFit(12);
    struct Case {
        std::string text;
        bool shrinks;
    };
    // The last text is sixteen full-width letters. At one em each they need 16 x 34 = 544 pixels,
    // far over 286, but only 272 at size 17, still above the minimum of 12.
    const Case cases[] = {{"Ann", false}, {std::string(16, 'W'), true}, {"ＷＷＷＷＷＷＷＷＷＷＷＷＷＷＷＷ", true}};
    for (const Case& c : cases) {
        t->setText(c.text);
        world.service<engine::Renderer>().buildFrame();
        ASSERT_TRUE(ui().defaultFont()) << "no font on this machine";
        const engine::TextLayout& l = t->lastLayout();
        EXPECT_EQ(l.lines.size(), 1u) << c.text;
        EXPECT_LE(l.width, 286.f + 1e-3f) << c.text;
        if (c.shrinks)
            EXPECT_LT(l.pixelSize, 34) << c.text;
        else
            EXPECT_EQ(l.pixelSize, 34) << c.text;
    }
    // A minimum of 0 switches shrinking off.
    t->setShrinkToFit(0);
    t->setText(std::string(16, 'W'));
    world.service<engine::Renderer>().buildFrame();
    EXPECT_GT(t->lastLayout().lines.size(), 1u) << "without it the same line wraps";
}

// Sizes 8 to 199 of 16 letters make 3072 glyphs, enough to pass the limit of two pages. Trimming
// then empties the cache completely instead of cutting it down to two pages, so glyph references
// taken earlier must not be used afterwards.
TEST(GlyphCache, TrimsItselfAfterManySizes) {
    engine::FontPtr f = engine::Font::createDynamic("DejaVu Sans");
    ASSERT_TRUE(f);
    for (int px = 8; px < 200; ++px)
        for (char32_t c : std::u32string(U"ABCDEFGHIJKLMNOP")) f->glyph(c, px);
    EXPECT_GT(f->pageCount(), 2u);
    f->trim(2);
    EXPECT_EQ(f->pageCount(), 0u);
    EXPECT_EQ(f->cachedGlyphCount(), 0u);
    // Huge sizes are drawn from a capped raster, scaled.
    const engine::Glyph& huge = f->glyph(U'H', 1000);
    // The first reference is read again after this lookup, so adding or finding a glyph must leave
    // earlier references valid.
    const engine::Glyph& cap = f->glyph(U'H', engine::Font::kMaxRasterSize);
    EXPECT_EQ(huge.page, cap.page);
    EXPECT_NEAR(huge.height, cap.height * 1000.f / engine::Font::kMaxRasterSize, 1e-3f);
}

}  // namespace
