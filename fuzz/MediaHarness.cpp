// Loads one fuzzed picture or sound file through the resource store and checks what comes back.
#include "fuzz/MediaHarness.h"

#include "engine/resources/Resources.h"
#include "fuzz/FuzzSupport.h"

namespace fuzz {

void LoadThroughStore(const uint8_t* data, size_t size, const std::string& extension, bool picture) {
    engine::Resources& store = Store();
    WriteFile(WorldFolders().shipped + "/Fuzz/input" + extension, data, size);
    if (picture) {
        engine::SpritePtr sprite = store.loadSprite("Fuzz/input");
        engine::TexturePtr texture = store.loadTexture("Fuzz/input");
        Check(static_cast<bool>(sprite) == static_cast<bool>(texture), "a picture loads as a sprite exactly when as a texture");
        if (texture) {
            Check(texture->width() > 0 && texture->height() > 0, "a loaded picture has a size");
            // The store only checks a picture nothing reads back; its pixels are inflated at the
            // first upload, which is where the decoder meets these bytes.
            engine::Image scratch;
            const engine::Image& pixels = texture->pixelsForUpload(scratch);
            Check(pixels.width == texture->width() && pixels.height == texture->height() &&
                      pixels.rgba.size() == static_cast<size_t>(pixels.width) * pixels.height * 4,
                  "a picture's pixels, or its transparent stand-in, fill the size its header gave");
        }
    } else {
        engine::AudioClipPtr clip = store.loadClip("Fuzz/input");
        if (clip) {
            Check(clip->channels() == 1 || clip->channels() == 2, "a clip has one or two channels");
            Check(clip->frequency() > 0, "a clip has a frequency");
            Check(clip->data().size() % static_cast<size_t>(clip->channels()) == 0, "a clip holds whole frames");
        }
    }
    store.unload("Fuzz/input");
}

}  // namespace fuzz
