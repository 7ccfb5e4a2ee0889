// Reading sprite-sheet descriptions and cutting their frames out of a texture.
#include "game/assets/SpriteSheet.h"

#include <pugixml.hpp>

#include <charconv>
#include <cmath>

namespace {

// The result is a view into the caller's text, valid only as long as that text; blank input gives
// an empty view.
std::string_view trim(std::string_view s) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

// The whole text must be one finite number: " +12.5 " gives 12.5, while "12px" fails. `out` is
// written only on success.
bool parseNumber(std::string_view text, float& out) {
    text = trim(text);
    // std::from_chars does not accept a leading plus sign itself.
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return false;
    float v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // from_chars also reads "inf" and "nan", which would make useless rectangles, hence the finite
    // check.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

}  // namespace

// All or nothing: the first broken frame discards those already read. An atlas without frames is
// valid and gives an empty list.
std::optional<std::vector<SheetFrame>> ParseSheetDescription(std::string_view xml, std::string* why) {
    auto fail = [why](std::string reason) -> std::optional<std::vector<SheetFrame>> {
        if (why) *why = std::move(reason);
        return std::nullopt;
    };
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_buffer(xml.data(), xml.size());
    if (!parsed)
        return fail(std::string("not well-formed XML (") + parsed.description() + " at offset " +
                    std::to_string(parsed.offset) + ")");
    pugi::xml_node atlas = doc.document_element();
    if (!atlas || std::string_view(atlas.name()) != "TextureAtlas") return fail("no \"TextureAtlas\" element");

    std::vector<SheetFrame> frames;
    int index = 0;
    for (pugi::xml_node node : atlas.children()) {
        // Comments and text between frames are skipped before counting, so "frame 3" in a reason
        // means the third element.
        if (node.type() != pugi::node_element) continue;
        ++index;
        SheetFrame f;
        pugi::xml_attribute name = node.attribute("name");
        std::string which = "frame " + std::to_string(index);
        if (!name) return fail(which + " lacks \"name\"");
        f.name = name.value();
        which += " (\"" + f.name + "\")";
        // These point into `f`, so they must be filled before it is moved into the list.
        struct Field {
            const char* attribute;
            float* value;
        } fields[] = {{"x", &f.x}, {"y", &f.y}, {"width", &f.width}, {"height", &f.height}};
        for (const Field& field : fields) {
            pugi::xml_attribute a = node.attribute(field.attribute);
            if (!a) return fail(which + " lacks \"" + field.attribute + "\"");
            if (!parseNumber(a.value(), *field.value))
                return fail(which + " has \"" + field.attribute + "\" = \"" + a.value() + "\", not a number");
        }
        frames.push_back(std::move(f));
    }
    return frames;
}

std::map<std::string, engine::SpritePtr> CutSheet(const std::vector<SheetFrame>& frames,
                                                  const engine::TexturePtr& texture) {
    std::map<std::string, engine::SpritePtr> sprites;
    if (!texture) return sprites;
    const float h = static_cast<float>(texture->height());
    for (const SheetFrame& f : frames) {
        std::string name = f.name;
        for (char& c : name)
            if (c == '/') c = '_';
        // Descriptions count y downwards, the texture upwards: in a sheet 256 high, a frame at y
        // 10 and height 50 starts at 256 - 50 - 10 = 196.
        engine::Rect rect{f.x, h - f.height - f.y, f.width, f.height};
        sprites[name] = engine::Sprite::create(texture, rect, {0.5f, 0.5f}, 100.f, name);
    }
    return sprites;
}

// "ui/hero.xml" gives "ui/hero.png"; a url without ".xml" just gets ".png" appended.
std::string SheetImageUrl(const std::string& descriptionUrl) {
    size_t at = descriptionUrl.rfind(".xml");
    return (at == std::string::npos ? descriptionUrl : descriptionUrl.substr(0, at)) + ".png";
}
