// Text layout and the Text element.
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/render/SpriteBatch.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace engine {

// Works in two passes: the first breaks the runs into lines with the pen starting at 0, the second
// aligns those lines in the box and copies their glyphs to the result. There is at least one line
// from the start, so empty text still has the height of one line unless truncation drops it.
TextLayout layoutText(Font& font, const std::vector<TextRun>& runs, const TextLayoutSettings& s) {
    TextLayout out;
    const float px = static_cast<float>(std::max(1, s.pixelSize));
    out.pixelSize = std::max(1, s.pixelSize);
    Font::Metrics m = font.metrics(px);
    out.ascent = m.ascent;
    out.descent = m.descent;
    const float lineH = m.lineHeight() * s.lineSpacing;
    const bool wrap = s.wrap && s.box.x > 0;

    std::vector<std::vector<TextLayout::Placed>> lines(1);
    float pen = 0;
    int lastSpace = -1;  // index in the current line of the last space, where it may break
    // The break index counts within one line, so it has to be cleared together with the pen.
    auto newLine = [&] {
        lines.emplace_back();
        pen = 0;
        lastSpace = -1;
    };
    for (int ri = 0; ri < static_cast<int>(runs.size()); ++ri) {
        for (char32_t cp : decodeUtf8(runs[ri].text)) {
            if (cp == '\r') continue;
            if (cp == '\n') {
                newLine();
                continue;
            }
            auto& line = lines.back();
            // The previous glyph may belong to another run, so a colour change inside a word does
            // not alter its spacing.
            float kern = line.empty() ? 0.f : font.kerning(line.back().codepoint, cp, px);
            float adv = font.advance(cp, px);
            // Spaces never cause a break and may hang past the box edge. An empty line accepts its
            // first glyph however wide it is, so a box narrower than one glyph gets one glyph per
            // line.
            if (wrap && !line.empty() && cp != ' ' && pen + kern + adv > s.box.x) {
                if (lastSpace >= 0) {
                    // Break at the last space: the word begun after it moves down whole.
                    std::vector<TextLayout::Placed> tail(line.begin() + lastSpace + 1, line.end());
                    // Drops the space as well as the word after it, which is why the tail is
                    // copied first. In "ab cd" the space has index 2: "ab" stays and "cd" moves
                    // down.
                    line.resize(static_cast<size_t>(lastSpace));
                    float shift = tail.empty() ? 0.f : tail.front().x;
                    // Adding a line may reallocate the list, so the reference to the old line must
                    // not be used from here on.
                    newLine();
                    for (auto& g : tail) {
                        g.x -= shift;
                        lines.back().push_back(g);
                    }
                    // With no tail the glyph comes right after the space, and the pen stays at 0.
                    if (!tail.empty()) pen = tail.back().x + font.advance(tail.back().codepoint, px);
                } else {
                    newLine();  // one word wider than the box: break inside it
                }
                auto& fresh = lines.back();
                // The glyph now has a different left neighbour, or none, so the kerning found
                // above no longer applies.
                kern = fresh.empty() ? 0.f : font.kerning(fresh.back().codepoint, cp, px);
            }
            pen += kern;
            lines.back().push_back({cp, pen, 0, ri});
            if (cp == ' ') lastSpace = static_cast<int>(lines.back().size()) - 1;
            pen += adv;
        }
    }

    size_t count = lines.size();
    if (s.truncate) {
        float first = m.ascent - m.descent;
        // The first line needs ascent minus descent, each later one a full line step. With 15 and
        // 18, a box 51 high fits 1 + 36 / 18 = 3 lines. The small tolerance keeps rounding from
        // losing a line that fits exactly.
        size_t fit = s.box.y + 1e-3f >= first ? 1 + static_cast<size_t>(std::floor((s.box.y - first) / lineH + 1e-3f)) : 0;
        count = std::min(count, fit);
    }
    out.height = count ? (m.ascent - m.descent) + static_cast<float>(count - 1) * lineH : 0.f;

    // Relies on the order of TextAnchor, three columns to a row: MiddleRight is 5, so column 2 and
    // row 1.
    int col = static_cast<int>(s.alignment) % 3, row = static_cast<int>(s.alignment) / 3;
    // The y axis points up and the box starts at 0. A block 40 high centred in a box of 100 has
    // its top at 70 and its bottom at 30.
    float top = row == 0 ? s.box.y : row == 1 ? (s.box.y + out.height) * 0.5f : out.height;
    for (size_t i = 0; i < count; ++i) {
        auto& glyphs = lines[i];
        TextLayout::Line L;
        // Trailing spaces are left out of the width so that centred and right-aligned lines line
        // up by what is visible. A line of spaces alone has width 0.
        for (size_t k = glyphs.size(); k-- > 0;)
            if (glyphs[k].codepoint != ' ') {
                L.width = glyphs[k].x + font.advance(glyphs[k].codepoint, px);
                break;
            }
        // A line wider than the box gets a negative x here unless it is left-aligned, so it
        // overhangs on both sides or on the left.
        L.x = col == 0 ? 0.f : col == 1 ? (s.box.x - L.width) * 0.5f : s.box.x - L.width;
        L.baseline = top - m.ascent - static_cast<float>(i) * lineH;
        L.first = static_cast<int>(out.glyphs.size());
        L.count = static_cast<int>(glyphs.size());
        for (auto g : glyphs) {
            g.x += L.x;
            g.baseline = L.baseline;
            out.glyphs.push_back(g);
        }
        out.width = std::max(out.width, L.width);
        out.lines.push_back(L);
    }
    return out;
}

std::vector<TextRun> Text::runs() const {
    if (!richText_) return {TextRun{text_, std::nullopt}};
    return parseColorMarkup(text_);
}

// May return null when there is no default font either, so callers check before laying out.
FontPtr Text::resolvedFont() {
    if (font_) return font_;
    return world().service<UiSystem>().defaultFont();
}

float Text::preferredWidth() {
    FontPtr f = resolvedFont();
    if (!f) return 0;
    TextLayoutSettings s;
    s.pixelSize = fontSize_;
    s.wrap = false;
    s.lineSpacing = lineSpacing_;
    return layoutText(*f, runs(), s).width;
}

// Wraps at the rectangle's present width, so that width must be settled before this is asked. A
// width of 0 means no wrapping.
float Text::preferredHeight() {
    FontPtr f = resolvedFont();
    if (!f) return 0;
    TextLayoutSettings s;
    s.pixelSize = fontSize_;
    s.wrap = hOverflow_ == HorizontalOverflow::Wrap;
    s.box = {rectTransform().rect().width, 0};
    s.lineSpacing = lineSpacing_;
    return layoutText(*f, runs(), s).height;
}

void Text::draw(SpriteBatch& batch, const UiDrawContext& ctx) {
    FontPtr font = resolvedFont();
    if (!font) return;
    if (ctx.system) ctx.system->noteFontUsed(font);
    const Transform::Affine& m = transform().localToWorld();
    // The lengths of the transformed axes give the scale whatever the rotation. Both are divisors
    // further down, so a collapsed element leaves here.
    float sx = std::hypot(m.a, m.b), sy = std::hypot(m.c, m.d);
    if (sx < 1e-6f || sy < 1e-6f) return;
    Rect r = rectTransform().rect();

    // Holds what the layout depends on. Element colour and caret are read afresh on each draw, so
    // changing them does not cost a new layout. A new setting that affects layout must be added
    // here and to the comparison.
    Key key;
    key.text = text_;
    key.font = font.get();
    key.rich = richText_;
    // Font size 14 at a vertical scale of 1.5 is laid out at 21 pixels.
    key.settings.pixelSize = static_cast<int>(std::lround(static_cast<float>(fontSize_) * sy));
    key.settings.box = {r.width * sx, r.height * sy};
    key.settings.alignment = alignment_;
    // Wrapped lines would hide the excess width that triggers shrinking, so the two exclude each
    // other.
    key.settings.wrap = hOverflow_ == HorizontalOverflow::Wrap && shrinkMin_ == 0;
    key.settings.truncate = vOverflow_ == VerticalOverflow::Truncate;
    key.settings.lineSpacing = lineSpacing_;
    key.shrinkMin = shrinkMin_;
    if (key.settings.pixelSize < 1) return;  // scaled to nothing (a popup starting to grow)
    if (!hasLayout_ || !(key == key_)) {
        // Placed glyphs refer to these runs by index, so runs and layout are replaced together.
        layoutRuns_ = runs();
        layout_ = layoutText(*font, layoutRuns_, key.settings);
        if (shrinkMin_ > 0 && layout_.width > key.settings.box.x && key.settings.box.x > 0) {
            // Glyph advances grow about in proportion to the size: aim there, then step down to
            // whatever hinting left over.
            TextLayoutSettings smaller = key.settings;
            const int least = std::max(1, static_cast<int>(std::lround(static_cast<float>(shrinkMin_) * sy)));
            // Size 40 with a line of 160 in a box of 100 starts at 25. The loop below stops at the
            // minimum even if the line is still too wide.
            smaller.pixelSize = std::max(least, static_cast<int>(static_cast<float>(smaller.pixelSize) *
                                                                 key.settings.box.x / layout_.width));
            layout_ = layoutText(*font, layoutRuns_, smaller);
            while (layout_.width > smaller.box.x && smaller.pixelSize > least) {
                --smaller.pixelSize;
                layout_ = layoutText(*font, layoutRuns_, smaller);
            }
        }
        // The key keeps the size before shrinking, so the next frame matches it. The size really
        // used is in layout_.pixelSize, which the drawing below must use.
        key_ = std::move(key);
        hasLayout_ = true;
    }

    // The layout is already in screen pixels, so the axes are reduced to unit length or the scale
    // would count twice.
    Vec2 ex{m.a / sx, m.b / sx}, ey{m.c / sy, m.d / sy};
    Vec2 origin{m.a * r.x + m.c * r.y + m.tx, m.b * r.x + m.d * r.y + m.ty};
    const bool axisAligned = std::fabs(m.b) < 1e-6f && std::fabs(m.c) < 1e-6f && m.a > 0 && m.d > 0;
    auto emitQuad = [&](const TexturePtr& tex, float u, float v, float w, float h, Rect uv, Color c) {
        if (axisAligned) {
            // Whole pixels: a glyph rasterised at the drawn size then maps texel to pixel.
            float x0 = std::round(origin.x + u), y0 = std::round(origin.y + v);
            const Vec2 q[4] = {{x0, y0}, {x0 + w, y0}, {x0 + w, y0 + h}, {x0, y0 + h}};
            batch.drawQuad(tex, q, uv, c);
            return;
        }
        auto at = [&](float a, float b) { return origin + ex * a + ey * b; };
        const Vec2 q[4] = {at(u, v), at(u + w, v), at(u + w, v + h), at(u, v + h)};
        batch.drawQuad(tex, q, uv, c);
    };

    const Color base = color();
    for (const auto& g : layout_.glyphs) {
        const Glyph& gl = font->glyph(g.codepoint, layout_.pixelSize);
        if (!gl.page) continue;
        Color c = base;
        if (g.run >= 0 && g.run < static_cast<int>(layoutRuns_.size()) && layoutRuns_[g.run].color) {
            c = *layoutRuns_[g.run].color;
            c.a *= base.a;  // fading the text fades its coloured words too
        }
        c = drawColor(c, ctx);
        if (c.a <= 0) continue;
        emitQuad(gl.page, g.x + gl.left, g.baseline + gl.bottom, gl.width, gl.height, gl.uv, c);
    }

    // Trailing spaces are kept among the glyphs, so the caret moves as they are typed. If
    // truncation dropped all lines there is no caret.
    if (caret_ && !layout_.lines.empty()) {
        const auto& L = layout_.lines.back();
        float x = L.x;
        if (L.count > 0) {
            const auto& last = layout_.glyphs[static_cast<size_t>(L.first + L.count - 1)];
            x = last.x + font->advance(last.codepoint, static_cast<float>(layout_.pixelSize));
        } else {
            int col = static_cast<int>(alignment_) % 3;
            x = col == 0 ? 0.f : col == 1 ? key_.settings.box.x * 0.5f : key_.settings.box.x;
        }
        float w = std::max(1.f, std::round(static_cast<float>(layout_.pixelSize) / 12.f));
        // Descent lies below the baseline as a negative number, so adding it gives the bar's lower
        // end.
        emitQuad(nullptr, x, L.baseline + layout_.descent, w, layout_.ascent - layout_.descent, {0, 0, 1, 1}, drawColor(base, ctx));
    }
}

}  // namespace engine
