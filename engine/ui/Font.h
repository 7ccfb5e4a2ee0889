// TrueType fonts for interface text: files found through the device's font list (fontconfig),
// read with stb_truetype, and glyphs rasterised at the size they are drawn and kept in atlas pages.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/io/Image.h"
#include "engine/render/Texture.h"

namespace engine {

class Font;
using FontPtr = std::shared_ptr<Font>;

// One rasterised glyph: where it sits in its page and where its bitmap goes relative to the pen
// (pixels, y up, the pen on the baseline).
struct Glyph {
    TexturePtr page;   // null for glyphs without ink (spaces)
    Rect uv;           // normalised, bottom-left origin
    float left = 0;    // bitmap's left edge from the pen
    float bottom = 0;  // bitmap's bottom edge from the baseline
    float width = 0, height = 0;
    float advance = 0;
    int pixelSize = 0;  // the size it was rasterised at
};

class Font {
public:
    // A font file (TrueType or OpenType; `faceIndex` picks a face of a collection). Null with an
    // error line when the file cannot be read or is no font.
    // A file already held by a live font is not read again: the fonts share its bytes.
    static FontPtr load(const std::string& path, int faceIndex = 0);
    static FontPtr fromBytes(std::vector<uint8_t> bytes, std::string name, int faceIndex = 0);
    static FontPtr fromSharedBytes(std::shared_ptr<const std::vector<uint8_t>> bytes, std::string name, int faceIndex = 0);

    // Family names of the scalable fonts installed on the device, in the order fontconfig lists
    // them, each once.
    static std::vector<std::string> installedFontNames();
    // The file that best matches a family or pattern ("sans-serif", "DejaVu Sans"); empty when the
    // device has no scalable font at all.
    static std::string findFontFile(std::string_view family, int* faceIndex = nullptr);
    // A font made from the best match for `family`; null (with an error line) when nothing loads.
    // Families that come to the same file and face share one font while it lives (its bytes and
    // its glyph pages), named after the family first asked for.
    static FontPtr createDynamic(std::string_view family);

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const std::string& name() const { return name_; }

    // Vertical metrics at a pixel size (the em size), pixels; descent is negative.
    struct Metrics {
        float ascent = 0, descent = 0, lineGap = 0;
        float lineHeight() const { return ascent - descent + lineGap; }
    };
    Metrics metrics(float pixelSize) const;
    float advance(char32_t cp, float pixelSize) const;
    float kerning(char32_t a, char32_t b, float pixelSize) const;
    bool hasGlyph(char32_t cp) const;

    // The glyph rasterised at `pixelSize` (rounded; very large sizes are rasterised at a cap and
    // drawn scaled). The reference stays valid until trim() evicts the cache.
    const Glyph& glyph(char32_t cp, int pixelSize);
    // Evicts every cached glyph once the pages hold more than `maxPages`, between frames, so a
    // long run of ever-new sizes (a scale animation) cannot grow memory without bound.
    void trim(size_t maxPages = 8);
    size_t pageCount() const { return pages_.size(); }
    size_t cachedGlyphCount() const { return glyphs_.size(); }

    static constexpr int kMaxRasterSize = 256;
    static constexpr int kPageSize = 512;

private:
    Font() = default;
    struct Impl;
    // A page's pixels live in its texture alone; a new glyph is written into them in place, and
    // the GPU copy takes the rows that changed at the next draw (many new glyphs in a frame cost
    // one update of their rows), never the whole page again.
    struct Page {
        TexturePtr texture;
        int shelfX = 0, shelfY = 0, shelfHeight = 0;
    };
    bool place(int w, int h, Page*& page, int& x, int& y);

    std::string name_;
    std::unique_ptr<Impl> impl_;
    std::vector<std::unique_ptr<Page>> pages_;
    std::map<uint64_t, Glyph> glyphs_;
};

}  // namespace engine
