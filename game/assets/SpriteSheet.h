// Sprite-sheet descriptions: the XML list of named frames read into plain records, the cutting of
// those frames out of the sheet's texture, and the pairing of a description with its image.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

struct SheetFrame {
    std::string name;  // as written; "/" is turned into "_" only when the sprite is made
    float x = 0, y = 0, width = 0, height = 0;  // pixels, y from the image's top edge
};

// The frames of a description, in document order: every child element of the top element
// "TextureAtlas", each with the attributes "name", "x", "y", "width" and "height". A document that
// is not well-formed, has another top element, or has a frame lacking an attribute or holding a
// number that does not parse gives nothing, with the reason in `why`.
std::optional<std::vector<SheetFrame>> ParseSheetDescription(std::string_view xml, std::string* why = nullptr);

// One sprite per frame, by name with "/" turned into "_" (a later frame of the same name wins):
// the rectangle counted from the texture's bottom-left, pivot at its centre, 100 pixels per unit.
std::map<std::string, engine::SpritePtr> CutSheet(const std::vector<SheetFrame>& frames,
                                                  const engine::TexturePtr& texture);

// The image paired with a description: the url cut before its last ".xml", then ".png".
std::string SheetImageUrl(const std::string& descriptionUrl);
