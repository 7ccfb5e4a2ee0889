// Font files through fontconfig and stb_truetype, and the glyph atlas pages.
#include "engine/ui/Font.h"

#if !defined(__EMSCRIPTEN__)
#include <fontconfig/fontconfig.h>
#endif

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <set>

#include "engine/core/Log.h"

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

namespace engine {

// Turns font files into measured glyphs and packs their bitmaps into atlas pages. createDynamic()
// finds a file for a family name, load() reads it and fromBytes() parses it; every route to a Font
// ends there. glyph() rasterises a character on its first use at a given size, place() finds room
// for it, and the result is cached. Pixels are first written to a page's image in memory, so
// uploadPages() has to run before new glyphs show up in the texture. trim() empties both cache and
// pages, after which glyphs are rasterised again on demand.
struct Font::Impl {
    // stb_truetype does not copy the data: `info` points into this buffer, which must stay
    // unchanged for as long as `info` is used.
    std::vector<uint8_t> bytes;
    stbtt_fontinfo info{};
    int ascent = 0, descent = 0, lineGap = 0;
    // 0 is the font's missing-glyph shape, which hasGlyph() takes to mean no glyph.
    int glyphIndex(char32_t cp) const { return stbtt_FindGlyphIndex(&info, static_cast<int>(cp)); }
    // `px` is the size of the em square, not the height from ascent to descent.
    float scale(float px) const { return stbtt_ScaleForMappingEmToPixels(&info, px); }
};

Font::~Font() = default;

FontPtr Font::fromBytes(std::vector<uint8_t> bytes, std::string name, int faceIndex) {
    auto impl = std::make_unique<Impl>();
    // Moved into place before stbtt_InitFont() stores a pointer to it. Handing `impl` to the font
    // later moves only the pointer, not the buffer.
    impl->bytes = std::move(bytes);
    int offset = impl->bytes.empty() ? -1 : stbtt_GetFontOffsetForIndex(impl->bytes.data(), faceIndex);
    if (offset < 0 || !stbtt_InitFont(&impl->info, impl->bytes.data(), offset)) {
        logError("Font: '" + name + "' is not a font stb_truetype can read");
        return nullptr;
    }
    stbtt_GetFontVMetrics(&impl->info, &impl->ascent, &impl->descent, &impl->lineGap);
    FontPtr f(new Font());
    f->name_ = std::move(name);
    f->impl_ = std::move(impl);
    return f;
}

FontPtr Font::load(const std::string& path, int faceIndex) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        logError("Font: cannot open '" + path + "'");
        return nullptr;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return fromBytes(std::move(bytes), path, faceIndex);
}

#if defined(__EMSCRIPTEN__)

// A browser has no font list a page may read: the browser build ships one font in its data.
namespace {
constexpr const char* kShippedFont = "/fonts/DejaVuSans.ttf";
constexpr const char* kShippedFamily = "DejaVu Sans";
}  // namespace

std::vector<std::string> Font::installedFontNames() { return {kShippedFamily}; }

std::string Font::findFontFile(std::string_view, int* faceIndex) {
    if (faceIndex) *faceIndex = 0;
    std::ifstream probe(kShippedFont, std::ios::binary);
    return probe ? std::string(kShippedFont) : std::string();
}

#else

namespace {

// The toolkit's own fontconfig configuration, loaded on first use and released at exit, so that
// nothing of it outlives the process's last user (the library's shared default would).
struct FontConfig {
    FcConfig* config = FcInitLoadConfigAndFonts();
    FontConfig() {
        if (!config) logError("Font: fontconfig could not load its configuration");
    }
    ~FontConfig() {
        if (config) FcConfigDestroy(config);
    }
};

FcConfig* fontconfig() {
    // Built once, on the first call. A failed load is not tried again; callers then get null and
    // return an empty result.
    static FontConfig fc;
    return fc.config;
}

}  // namespace

std::vector<std::string> Font::installedFontNames() {
    std::vector<std::string> names;
    FcConfig* config = fontconfig();
    if (!config) return names;
    FcPattern* pattern = FcPatternCreate();
    // Restricts the list to scalable fonts, as stb_truetype works from outlines.
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* set = FcFontList(config, pattern, objects);
    std::set<std::string> seen;
    if (set) {
        for (int i = 0; i < set->nfont; ++i) {
            FcChar8* family = nullptr;
            if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch && family) {
                std::string n(reinterpret_cast<const char*>(family));
                // Several faces, such as regular and bold, share one family name. The set drops
                // the repeats while the vector keeps fontconfig's order.
                if (seen.insert(n).second) names.push_back(n);
            }
        }
        FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return names;
}

std::string Font::findFontFile(std::string_view family, int* faceIndex) {
    if (faceIndex) *faceIndex = 0;
    FcConfig* config = fontconfig();
    if (!config) return {};
    // The copy supplies the terminating zero that FcNameParse() needs and a string_view does not
    // promise.
    std::string name(family.empty() ? "sans-serif" : family);
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name.c_str()));
    if (!pattern) return {};
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Both substitutions have to be applied to the pattern before FcFontMatch(), which expects
    // them done.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // This finds the closest font, not an exact one, so an unknown family usually still yields a
    // file.
    FcPattern* match = FcFontMatch(config, pattern, &result);
    std::string file;
    if (match) {
        FcChar8* path = nullptr;
        // The path belongs to `match`, so it is copied out before the pattern is destroyed.
        if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path) file = reinterpret_cast<const char*>(path);
        int index = 0;
        if (faceIndex && FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) *faceIndex = index;
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return file;
}

#endif  // __EMSCRIPTEN__

FontPtr Font::createDynamic(std::string_view family) {
    int index = 0;
    std::string file = findFontFile(family, &index);
    if (file.empty()) {
        logError("Font: the device lists no font for '" + std::string(family) + "'");
        return nullptr;
    }
    FontPtr f = load(file, index);
    // load() named the font after its file. Pages are created only once a glyph is needed, so
    // their textures carry the family name set here.
    if (f) f->name_ = std::string(family);
    return f;
}

Font::Metrics Font::metrics(float px) const {
    float s = impl_->scale(px);
    // The descent keeps stb_truetype's sign, which is normally negative for below the baseline.
    return {impl_->ascent * s, impl_->descent * s, impl_->lineGap * s};
}

float Font::advance(char32_t cp, float px) const {
    int adv = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(&impl_->info, impl_->glyphIndex(cp), &adv, &lsb);
    return adv * impl_->scale(px);
}

float Font::kerning(char32_t a, char32_t b, float px) const {
    return stbtt_GetGlyphKernAdvance(&impl_->info, impl_->glyphIndex(a), impl_->glyphIndex(b)) * impl_->scale(px);
}

bool Font::hasGlyph(char32_t cp) const { return impl_->glyphIndex(cp) != 0; }

bool Font::place(int w, int h, Page*& page, int& x, int& y) {
    // An empty pixel on each side keeps texture filtering from picking up a neighbouring glyph.
    constexpr int pad = 1;
    int pw = w + 2 * pad, ph = h + 2 * pad;
    // Such a glyph would not fit an empty page either, so it is refused before a page is made for
    // it.
    if (pw > kPageSize || ph > kPageSize) return false;
    auto fits = [&](Page& p) {
        if (p.shelfX + pw > kPageSize) {  // next shelf
            p.shelfY += p.shelfHeight;
            p.shelfX = 0;
            p.shelfHeight = 0;
        }
        if (p.shelfY + ph > kPageSize) return false;
        x = p.shelfX + pad;
        y = p.shelfY + pad;
        p.shelfX += pw;
        // A shelf is as tall as its tallest glyph: bitmaps 10 and 14 pixels high take 12 and 16
        // with padding, so the next shelf starts 16 lower.
        p.shelfHeight = std::max(p.shelfHeight, ph);
        return true;
    };
    // Only the newest page is tried; room left on older ones is not used again.
    if (!pages_.empty() && fits(*pages_.back())) {
        page = pages_.back().get();
        return true;
    }
    auto p = std::make_unique<Page>();
    p->image.width = p->image.height = kPageSize;
    p->image.rgba.assign(static_cast<size_t>(kPageSize) * kPageSize * 4, 0);
    // Colour is white everywhere and the shape lives in alpha alone, so blending at a glyph's edge
    // brings in no dark fringe.
    for (size_t i = 0; i < p->image.rgba.size(); i += 4) p->image.rgba[i] = p->image.rgba[i + 1] = p->image.rgba[i + 2] = 255;
    p->texture = Texture::create(p->image);
    p->texture->setName("glyphs:" + name_);
    pages_.push_back(std::move(p));
    page = pages_.back().get();
    return fits(*page);
}

const Glyph& Font::glyph(char32_t cp, int px) {
    px = std::max(px, 1);
    // The size fills the low 16 bits and the character the bits above: 'A' (65) at 20 px gives 65
    // * 65536 + 20 = 4259860. The cap keeps a large size from spilling into the character's bits.
    uint64_t key = (static_cast<uint64_t>(cp) << 16) | static_cast<uint64_t>(std::min(px, 0xFFFF));
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;

    if (px > kMaxRasterSize) {
        // Drawn scaled from the largest raster: sharp enough at such sizes, and bounded memory.
        Glyph g = glyph(cp, kMaxRasterSize);
        // At twice the largest raster size, k is 2: the rectangle doubles while page and texture
        // coordinates stay those of the shared raster. `g` is a copy, so the cached original keeps
        // its own size. The advance is measured afresh, not scaled.
        float k = static_cast<float>(px) / kMaxRasterSize;
        g.left *= k;
        g.bottom *= k;
        g.width *= k;
        g.height *= k;
        g.advance = advance(cp, static_cast<float>(px));
        g.pixelSize = px;
        return glyphs_.emplace(key, g).first->second;
    }

    Glyph g;
    g.pixelSize = px;
    g.advance = advance(cp, static_cast<float>(px));
    int index = impl_->glyphIndex(cp);
    float s = impl_->scale(static_cast<float>(px));
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(&impl_->info, index, s, s, &x0, &y0, &x1, &y1);
    int w = x1 - x0, h = y1 - y0;
    Page* page = nullptr;
    int px0 = 0, py0 = 0;
    // A glyph with no outline, such as a space, or one too large for a page skips this block. It
    // is cached all the same, with its advance but no page.
    if (w > 0 && h > 0 && place(w, h, page, px0, py0)) {
        std::vector<unsigned char> bitmap(static_cast<size_t>(w) * h);
        stbtt_MakeGlyphBitmap(&impl_->info, bitmap.data(), w, h, w, s, s, index);
        for (int row = 0; row < h; ++row)
            for (int col = 0; col < w; ++col) page->image.pixel(px0 + col, py0 + row)[3] = bitmap[static_cast<size_t>(row) * w + col];
        // The upload is left to uploadPages(), so many new glyphs on one page cost a single
        // upload.
        page->dirty = true;
        g.page = page->texture;
        float inv = 1.f / kPageSize;
        // Image rows run from the top; texture coordinates from the bottom.
        g.uv = {px0 * inv, (kPageSize - (py0 + h)) * inv, w * inv, h * inv};
        g.left = static_cast<float>(x0);
        // stb_truetype counts y downwards from the baseline: a descender reaching y1 = 3 gives a
        // bottom of -3.
        g.bottom = static_cast<float>(-y1);
        g.width = static_cast<float>(w);
        g.height = static_cast<float>(h);
    }
    return glyphs_.emplace(key, g).first->second;
}

void Font::uploadPages() {
    for (auto& p : pages_)
        if (p->dirty) {
            p->texture->setPixels(p->image);
            p->dirty = false;
        }
}

void Font::trim(size_t maxPages) {
    if (pages_.size() <= maxPages) return;
    // Over the limit everything goes, not just the surplus, since cached glyphs refer to places on
    // the pages. References returned earlier by glyph() are invalid from here on.
    glyphs_.clear();
    pages_.clear();
}

}  // namespace engine
