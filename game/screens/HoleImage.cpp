// Drawing the cover through its material.
#include "game/screens/HoleImage.h"

#include "engine/render/SpriteBatch.h"

void HoleImage::draw(engine::SpriteBatch& batch, const engine::UiDrawContext& context) {
    if (!material) {
        UiImage::draw(batch, context);
        return;
    }
    // A hole at full size shows the whole scene; drawing it would only leave the soft edge's last
    // pixels in the corners.
    if (material->shader() == engine::ShaderKind::CircleHole && material->getFloat("_Radius") >= 1.f) return;
    engine::BatchEffect before = batch.effect();
    batch.setEffect(material->effect());
    UiImage::draw(batch, context);
    batch.setEffect(before);
}
