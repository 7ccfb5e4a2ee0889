// Sprite sheets for scene data: a PNG and its XML frame list under the shipped data folder.
#pragma once

#include <memory>
#include <string>

#include "engine/render/Sprite.h"

// "Game/soldiers" reads data/Game/soldiers.xml and .png. Each frame becomes a sprite with its
// centre as pivot at 100 pixels per unit. A missing or broken sheet is logged and gives an empty
// atlas, so the scene still builds (with invisible sprites) instead of failing.
std::shared_ptr<engine::SpriteAtlas> LoadSheet(const std::string& path);
// A standalone picture ("Game/map") as one sprite, or null with a log line.
engine::SpritePtr LoadPicture(const std::string& path, float pixelsPerUnit = 100.f);
