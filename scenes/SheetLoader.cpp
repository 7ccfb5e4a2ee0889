#include "scenes/SheetLoader.h"

#include <map>

#include <pugixml.hpp>

#include "engine/core/Log.h"
#include "engine/io/Image.h"
#include "foundation/GameWorld.h"

namespace {
// Sheets are shared by every scene that asks: a match reloads nothing it already has.
std::map<std::string, std::weak_ptr<engine::SpriteAtlas>>& cache() {
    static std::map<std::string, std::weak_ptr<engine::SpriteAtlas>> c;
    return c;
}
}  // namespace

std::shared_ptr<engine::SpriteAtlas> LoadSheet(const std::string& path) {
    if (auto hit = cache()[path].lock()) return hit;
    auto atlas = std::make_shared<engine::SpriteAtlas>(path);
    std::string base = GameWorld::dataDir() + "/" + path;
    std::string error;
    engine::Image image = engine::Image::load(base + ".png", &error);
    if (image.empty()) {
        engine::logError("sheets: " + path + ": " + error);
        return atlas;
    }
    pugi::xml_document doc;
    pugi::xml_parse_result ok = doc.load_file((base + ".xml").c_str());
    pugi::xml_node root = doc.child("TextureAtlas");
    if (!ok || !root) {
        engine::logError("sheets: " + path + ".xml: " + (ok ? "no TextureAtlas element" : ok.description()));
        return atlas;
    }
    const float h = static_cast<float>(image.height);
    auto texture = engine::Texture::create(std::move(image), false);
    texture->setName(path);
    for (pugi::xml_node f : root.children()) {
        if (f.type() != pugi::node_element) continue;
        std::string name = f.attribute("name").as_string();
        for (char& c : name)
            if (c == '/') c = '_';
        float x = f.attribute("x").as_float(), y = f.attribute("y").as_float();
        float w = f.attribute("width").as_float(), fh = f.attribute("height").as_float();
        atlas->add(engine::Sprite::create(texture, {x, h - fh - y, w, fh}, {0.5f, 0.5f}, 100.f, name));
    }
    cache()[path] = atlas;
    return atlas;
}

engine::SpritePtr LoadPicture(const std::string& path, float pixelsPerUnit) {
    std::string error;
    engine::Image image = engine::Image::load(GameWorld::dataDir() + "/" + path + ".png", &error);
    if (image.empty()) {
        engine::logError("pictures: " + path + ": " + error);
        return nullptr;
    }
    return engine::Sprite::whole(engine::Texture::create(std::move(image), false), {0.5f, 0.5f}, pixelsPerUnit, path);
}
