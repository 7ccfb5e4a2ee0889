// The loading cover's picture: an image drawn through a material, so the cover can show a round
// see-through hole whose size is the material's "_Radius".
#pragma once

#include "engine/render/Mesh.h"
#include "engine/ui/Graphic.h"

class HoleImage : public engine::UiImage {
public:
    engine::MaterialPtr material;

    void draw(engine::SpriteBatch& batch, const engine::UiDrawContext& context) override;
};
