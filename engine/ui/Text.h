// Interface text: UTF-8 strings drawn with a TrueType font, sized, aligned both ways, wrapped at
// the rectangle's width and at line breaks, with the colour markup `<color=#RRGGBB>…</color>`.
// Glyphs are rasterised at the size they appear on screen (the font size times the canvas and
// element scales) and placed on whole pixels, so text stays crisp at any window size.
#pragma once

#include <string>
#include <vector>

#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RichText.h"

namespace engine {

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

// Text laid out in pixels inside a box whose bottom-left is the origin (y up).
struct TextLayout {
    struct Placed {
        char32_t codepoint;
        float x, baseline;  // the pen, on the baseline
        int run;            // index into the runs laid out; -1 none
    };
    struct Line {
        float x = 0, baseline = 0, width = 0;  // width without trailing spaces
        int first = 0, count = 0;              // into glyphs
    };
    std::vector<Placed> glyphs;
    std::vector<Line> lines;
    float width = 0;   // the widest line
    float height = 0;  // from the first line's ascent to the last line's descent
    float ascent = 0, descent = 0;
    int pixelSize = 0;
};

struct TextLayoutSettings {
    int pixelSize = 14;
    Vec2 box{};  // pixels
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;        // break lines at the box's width (at spaces, else inside a word)
    bool truncate = false;   // drop lines that do not fit the box's height
    float lineSpacing = 1;
};

// Lays runs out; newline characters break lines. Pure: the same input gives the same layout.
TextLayout layoutText(Font& font, const std::vector<TextRun>& runs, const TextLayoutSettings& settings);

class Text : public Graphic {
public:
    enum class HorizontalOverflow { Wrap, Overflow };
    enum class VerticalOverflow { Truncate, Overflow };

    const std::string& text() const { return text_; }
    void setText(std::string t) { text_ = std::move(t); }
    // Null uses the toolkit's default font (the device's sans-serif).
    const FontPtr& font() const { return font_; }
    void setFont(FontPtr f) { font_ = std::move(f); }
    int fontSize() const { return fontSize_; }
    void setFontSize(int size) { fontSize_ = size > 0 ? size : 1; }
    TextAnchor alignment() const { return alignment_; }
    void setAlignment(TextAnchor a) { alignment_ = a; }
    // With rich text off, markup is shown as typed (what an input field wants).
    bool richText() const { return richText_; }
    void setRichText(bool on) { richText_ = on; }
    HorizontalOverflow horizontalOverflow() const { return hOverflow_; }
    void setHorizontalOverflow(HorizontalOverflow o) { hOverflow_ = o; }
    VerticalOverflow verticalOverflow() const { return vOverflow_; }
    void setVerticalOverflow(VerticalOverflow o) { vOverflow_ = o; }
    float lineSpacing() const { return lineSpacing_; }
    void setLineSpacing(float s) { lineSpacing_ = s; }
    // Above 0: the text stays on one line (line breaks still break it) and a line wider than the
    // box is drawn at a smaller size, down to this font size, so it fits instead of wrapping or
    // running over (a name field holding its longest name in its widest letters).
    int shrinkToFitMinimum() const { return shrinkMin_; }
    void setShrinkToFit(int minimumFontSize) { shrinkMin_ = minimumFontSize > 0 ? minimumFontSize : 0; }
    // A bar after the last character (the input field's caret).
    void setCaretVisible(bool on) { caret_ = on; }
    bool caretVisible() const { return caret_; }

    // The runs the text draws as (one uncoloured run when rich text is off).
    std::vector<TextRun> runs() const;
    // The size the text needs at its font size without wrapping, in canvas units.
    float preferredWidth();
    float preferredHeight();
    // The layout of the last draw (pixels, rectangle bottom-left origin).
    const TextLayout& lastLayout() const { return layout_; }

    void draw(SpriteBatch& batch, const UiDrawContext& context) override;

private:
    FontPtr resolvedFont();

    std::string text_;
    FontPtr font_;
    int fontSize_ = 14;
    TextAnchor alignment_ = TextAnchor::UpperLeft;
    bool richText_ = true;
    HorizontalOverflow hOverflow_ = HorizontalOverflow::Wrap;
    VerticalOverflow vOverflow_ = VerticalOverflow::Overflow;
    float lineSpacing_ = 1;
    int shrinkMin_ = 0;
    bool caret_ = false;

    // The last layout and what it was made from.
    TextLayout layout_;
    std::vector<TextRun> layoutRuns_;
    struct Key {
        std::string text;
        const Font* font = nullptr;
        bool rich = true;
        int shrinkMin = 0;
        TextLayoutSettings settings;
        bool operator==(const Key& o) const {
            return text == o.text && font == o.font && rich == o.rich && shrinkMin == o.shrinkMin &&
                   settings.pixelSize == o.settings.pixelSize &&
                   settings.box == o.settings.box && settings.alignment == o.settings.alignment &&
                   settings.wrap == o.settings.wrap && settings.truncate == o.settings.truncate &&
                   settings.lineSpacing == o.settings.lineSpacing;
        }
    } key_;
    bool hasLayout_ = false;
};

}  // namespace engine
