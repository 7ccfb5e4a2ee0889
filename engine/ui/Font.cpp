// Font files through fontconfig and stb_truetype, and the glyph atlas pages.
#include "engine/ui/Font.h"

#if !defined(__EMSCRIPTEN__)
#include <fontconfig/fontconfig.h>
#endif

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>

#include "engine/core/Log.h"

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

namespace engine {

namespace {

// Font files by path, while some font still holds their bytes: the interface's default font and a
// font asked for by family are mostly the same file (a megabyte each).
struct FileCache {
    // Guards both maps below. It is held only around lookups and inserts, never while a file is
    // read.
    std::mutex mutex;
    std::map<std::string, std::weak_ptr<const std::vector<uint8_t>>, std::less<>> bytes;
    std::map<std::string, std::weak_ptr<Font>, std::less<>> fonts;  // "path#face" of createDynamic
};
FileCache& fileCache() {
    static FileCache cache;
    return cache;
}

}  // namespace

// The stb_truetype state of one face. `info` points into the font data without copying it, so
// `bytes` must live as long as `info`; holding it by shared pointer also lets several fonts use
// one buffer.
struct Font::Impl {
    std::shared_ptr<const std::vector<uint8_t>> bytes;
    stbtt_fontinfo info{};
    int ascent = 0, descent = 0, lineGap = 0;
    // Answers 0 when the font lacks the character, which is the index of its missing-glyph shape.
    int glyphIndex(char32_t cp) const { return stbtt_FindGlyphIndex(&info, static_cast<int>(cp)); }
    // Maps the em square to `px`, not the height from ascent to descent, so a line can come out
    // taller than `px`.
    float scale(float px) const { return stbtt_ScaleForMappingEmToPixels(&info, px); }
};

// Defined here because Impl is a complete type only in this file.
Font::~Font() = default;

FontPtr Font::fromBytes(std::vector<uint8_t> bytes, std::string name, int faceIndex) {
    return fromSharedBytes(std::make_shared<const std::vector<uint8_t>>(std::move(bytes)), std::move(name), faceIndex);
}

FontPtr Font::fromSharedBytes(std::shared_ptr<const std::vector<uint8_t>> bytes, std::string name, int faceIndex) {
    auto impl = std::make_unique<Impl>();
    impl->bytes = std::move(bytes);
    const std::vector<uint8_t>& data = *impl->bytes;
    // Empty data never reaches stb_truetype, which would read its header. For a plain font file
    // face 0 gives offset 0 and other faces give -1; a collection gives the offset of the numbered
    // face.
    int offset = data.empty() ? -1 : stbtt_GetFontOffsetForIndex(data.data(), faceIndex);
    if (offset < 0 || !stbtt_InitFont(&impl->info, data.data(), offset)) {
        logError("Font: '" + name + "' is not a font stb_truetype can read");
        return nullptr;
    }
    // These stay in unscaled font units; metrics() multiplies them by the scale of the size asked
    // for.
    stbtt_GetFontVMetrics(&impl->info, &impl->ascent, &impl->descent, &impl->lineGap);
    FontPtr f(new Font());
    f->name_ = std::move(name);
    f->impl_ = std::move(impl);
    return f;
}

// Reuses the bytes of a path while some font still holds them, and otherwise reads the file. The
// lock is not held during the read, so two threads may both read the same file; each font keeps
// its own buffer and the map remembers the later one.
FontPtr Font::load(const std::string& path, int faceIndex) {
    FileCache& cache = fileCache();
    std::shared_ptr<const std::vector<uint8_t>> bytes;
    {
        std::lock_guard<std::mutex> lock(cache.mutex);
        if (auto it = cache.bytes.find(path); it != cache.bytes.end()) bytes = it->second.lock();
    }
    if (!bytes) {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            logError("Font: cannot open '" + path + "'");
            return nullptr;
        }
        bytes = std::make_shared<const std::vector<uint8_t>>((std::istreambuf_iterator<char>(in)),
                                                             std::istreambuf_iterator<char>());
        std::lock_guard<std::mutex> lock(cache.mutex);
        // The map holds only weak pointers, so entries of released fonts are cleared here or they
        // would pile up.
        std::erase_if(cache.bytes, [](const auto& e) { return e.second.expired(); });
        cache.bytes[path] = bytes;
    }
    return fromSharedBytes(std::move(bytes), path, faceIndex);
}

#if defined(__EMSCRIPTEN__)

// A browser has no font list a page may read: the browser build ships one font in its data.
namespace {
constexpr const char* kShippedFont = "/fonts/DejaVuSans.ttf";
constexpr const char* kShippedFamily = "DejaVu Sans";
}  // namespace

std::vector<std::string> Font::installedFontNames() { return {kShippedFamily}; }

// The family is ignored, as there is one file to offer. Opening it first makes the answer an empty
// string when it is absent, which createDynamic() reports as no font.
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
    // The initialiser runs before the constructor body, so the check there sees the result of the
    // load.
    FcConfig* config = FcInitLoadConfigAndFonts();
    FontConfig() {
        if (!config) logError("Font: fontconfig could not load its configuration");
    }
    ~FontConfig() {
        if (config) FcConfigDestroy(config);
    }
};

FcConfig* fontconfig() {
    static FontConfig fc;
    return fc.config;
}

}  // namespace

std::vector<std::string> Font::installedFontNames() {
    std::vector<std::string> names;
    FcConfig* config = fontconfig();
    if (!config) return names;
    FcPattern* pattern = FcPatternCreate();
    // Bitmap-only fonts are left out because stb_truetype reads outlines.
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* set = FcFontList(config, pattern, objects);
    std::set<std::string> seen;
    if (set) {
        for (int i = 0; i < set->nfont; ++i) {
            FcChar8* family = nullptr;
            if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch && family) {
                std::string n(reinterpret_cast<const char*>(family));
                // One family has an entry per style, so the set lets each name through once, in
                // the order fontconfig lists them. The name was copied into a string because
                // `family` belongs to the font set destroyed below.
                if (seen.insert(n).second) names.push_back(n);
            }
        }
        FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return names;
}

// Answers the closest match, not an exact one: an unknown family still gives some installed font's
// file. The name is parsed as a fontconfig pattern, so a suffix such as ":bold" selects a style.
std::string Font::findFontFile(std::string_view family, int* faceIndex) {
    if (faceIndex) *faceIndex = 0;
    FcConfig* config = fontconfig();
    if (!config) return {};
    std::string name(family.empty() ? "sans-serif" : family);
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name.c_str()));
    if (!pattern) return {};
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Both substitutions must come before FcFontMatch, which expects a pattern already completed
    // by the configuration's rules and the defaults.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    std::string file;
    if (match) {
        FcChar8* path = nullptr;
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
    // Keyed by the file found, not by the family: two families that resolve to the same file and
    // face share one Font, which keeps the name it was first asked for.
    const std::string key = file + "#" + std::to_string(index);
    FileCache& cache = fileCache();
    {
        // The lock ends with this block because load() takes the same mutex, which is not
        // recursive; holding it across that call would deadlock.
        std::lock_guard<std::mutex> lock(cache.mutex);
        if (auto it = cache.fonts.find(key); it != cache.fonts.end())
            if (FontPtr shared = it->second.lock()) return shared;
    }
    FontPtr f = load(file, index);
    if (!f) return f;
    f->name_ = std::string(family);
    std::lock_guard<std::mutex> lock(cache.mutex);
    std::erase_if(cache.fonts, [](const auto& e) { return e.second.expired(); });
    cache.fonts[key] = f;
    return f;
}

Font::Metrics Font::metrics(float px) const {
    float s = impl_->scale(px);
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

// Packs glyphs left to right on shelves as tall as their tallest glyph, trying only the newest
// page before adding another. With shelfX at 40, a 10 by 12 glyph takes 12 by 14, is drawn from x
// = 41 and moves shelfX to 52. The padding keeps filtered sampling from picking up a neighbour.
// False means the glyph is larger than a page.
bool Font::place(int w, int h, Page*& page, int& x, int& y) {
    constexpr int pad = 1;
    int pw = w + 2 * pad, ph = h + 2 * pad;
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
        p.shelfHeight = std::max(p.shelfHeight, ph);
        return true;
    };
    if (!pages_.empty() && fits(*pages_.back())) {
        page = pages_.back().get();
        return true;
    }
    auto p = std::make_unique<Page>();
    // White ink everywhere, the glyphs' coverage in alpha: drawn tinted by the text's colour.
    Image blank;
    blank.width = blank.height = kPageSize;
    blank.rgba.assign(static_cast<size_t>(kPageSize) * kPageSize * 4, 0);
    for (size_t i = 0; i < blank.rgba.size(); i += 4) blank.rgba[i] = blank.rgba[i + 1] = blank.rgba[i + 2] = 255;
    p->texture = Texture::create(std::move(blank));
    p->texture->setName("glyphs:" + name_);
    // Glyphs are rasterised at the size they are drawn (larger ones drawn enlarged): mipmaps would
    // go unread, and would be made again at every new glyph.
    p->texture->setMipmaps(false);
    pages_.push_back(std::move(p));
    page = pages_.back().get();
    return fits(*page);
}

// The key puts the code point above 16 bits of size: 'A' (0x41) at 32 pixels is 0x410020. The
// returned reference is good until trim() empties the cache.
const Glyph& Font::glyph(char32_t cp, int px) {
    px = std::max(px, 1);
    uint64_t key = (static_cast<uint64_t>(cp) << 16) | static_cast<uint64_t>(std::min(px, 0xFFFF));
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;

    if (px > kMaxRasterSize) {
        // Drawn scaled from the largest raster: sharp enough at such sizes, and bounded memory.
        Glyph g = glyph(cp, kMaxRasterSize);
        float k = static_cast<float>(px) / kMaxRasterSize;
        g.left *= k;
        // Only the drawn box grows; page and uv still name the smaller raster. At twice
        // kMaxRasterSize k is 2 and the box doubles. The recursion goes one level deep, and both
        // sizes end up cached.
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
    // The box is relative to the baseline with y pointing down. With y0 = -20 and y1 = 4 the glyph
    // is 24 high and `bottom` becomes -4, four pixels below the baseline.
    stbtt_GetGlyphBitmapBox(&impl_->info, index, s, s, &x0, &y0, &x1, &y1);
    int w = x1 - x0, h = y1 - y0;
    Page* page = nullptr;
    int px0 = 0, py0 = 0;
    // A space has an empty box: it takes no room on a page but is still cached with its advance. A
    // glyph too large for a page ends the same way.
    if (w > 0 && h > 0 && place(w, h, page, px0, py0)) {
        std::vector<unsigned char> bitmap(static_cast<size_t>(w) * h);
        stbtt_MakeGlyphBitmap(&impl_->info, bitmap.data(), w, h, w, s, s, index);
        std::vector<uint8_t> block(static_cast<size_t>(w) * h * 4, 255);
        for (size_t i = 0; i < bitmap.size(); ++i) block[i * 4 + 3] = bitmap[i];
        page->texture->updateRegion(px0, py0, w, h, block.data());
        g.page = page->texture;
        float inv = 1.f / kPageSize;
        // Image rows run from the top; texture coordinates from the bottom.
        g.uv = {px0 * inv, (kPageSize - (py0 + h)) * inv, w * inv, h * inv};
        g.left = static_cast<float>(x0);
        g.bottom = static_cast<float>(-y1);
        g.width = static_cast<float>(w);
        g.height = static_cast<float>(h);
    }
    return glyphs_.emplace(key, g).first->second;
}

// Drops everything once there are more than `maxPages` pages, not just the excess. Glyphs and
// pages must go together, since cached glyphs refer to places on those pages; later glyph() calls
// rasterise afresh.
void Font::trim(size_t maxPages) {
    if (pages_.size() <= maxPages) return;
    glyphs_.clear();
    pages_.clear();
}

}  // namespace engine
