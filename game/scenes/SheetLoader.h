// Scene data's pictures: the shipped sprite sheets and single pictures, loaded through the asset
// loader (so a copy in the player's data folder overrides them and a broken file is reported once)
// but read at once, because a scene is built in one go.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/render/Sprite.h"

// "Game/soldiers" reads Game/soldiers.xml and its Game/soldiers.png. Each frame becomes a sprite
// with its centre as pivot at 100 pixels per unit. A missing or broken sheet gives an empty atlas
// (the loader has logged it once), so a builder never has to test for null.
// When a sheet's picture goes to the GPU: at once (what the scene draws from its first frame), or
// at its first draw (a sheet only a popup or a panel shows, which may never open: until then the
// sheet holds its PNG's bytes only). The first load of a sheet in a world decides.
enum class SheetUpload { Now, WhenDrawn };
std::shared_ptr<engine::SpriteAtlas> LoadSheet(const std::string& path, SheetUpload upload = SheetUpload::Now);
// A scene about to be built asks again for the sheets that failed before (within one scene a
// failed sheet is asked for once, so it is reported once), and starts with no problems.
void BeginSceneSheets();
// Whether a picture gets mipmaps (where its size allows them): only one drawn smaller than its
// pixels needs them, and they are a third more texture.
enum class PictureMipmaps { On, Off };
// A standalone picture ("Game/map" reads Game/map.png) as one sprite, or null.
engine::SpritePtr LoadPicture(const std::string& path, float pixelsPerUnit = 100.f, PictureMipmaps mipmaps = PictureMipmaps::On);
// The same, for what a scene cannot be shown without: a failure goes into SceneAssetProblems(),
// naming the file that was read (the player's copy, when one overrides the shipped file) and why.
std::shared_ptr<engine::SpriteAtlas> RequiredSheet(const std::string& path, SheetUpload upload = SheetUpload::Now);
engine::SpritePtr RequiredPicture(const std::string& path, float pixelsPerUnit = 100.f,
                                  PictureMipmaps mipmaps = PictureMipmaps::On);

// The sheet's sprite of that name; a missing frame is an error line naming sheet and frame, once
// per sheet load, and null.
engine::SpritePtr SheetSprite(const std::shared_ptr<engine::SpriteAtlas>& sheet, const std::string& name);

// The files a match cannot be played without (table, sheets and their pictures, and the screens'
// sheet that leads to it and shows its result) that exist in neither the player's data folder nor
// the shipped one, as relative addresses.
std::vector<std::string> MissingMatchAssets();
// What the scene last built failed to load of those files (they exist but cannot be read), each
// naming its file and why; the program stops rather than showing an invisible game.
std::vector<std::string>& SceneAssetProblems();
