// A byte-reversed file: any bytes stored as the ".txt" variant of an asset loader file (the first
// byte picks the kind asked for), read through the loader's registry path; texts and bytes come
// back exactly as stored, pictures are turned back before decoding.
#include <algorithm>
#include <filesystem>
#include <string>

#include "game/assets/ResManager.h"
#include "fuzz/FuzzSupport.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ResManager& res = fuzz::Loader();
    if (size == 0) return 0;
    static const struct {
        AssetType type;
        const char* url;
    } kinds[] = {{AssetType::Text, "Fuzz/config.json"},   {AssetType::Bytes, "Fuzz/names.bin"},
                 {AssetType::Sprite, "Fuzz/picture.png"}, {AssetType::Texture2D, "Fuzz/texture.png"},
                 {AssetType::AudioClip, "Fuzz/sound.wav"}};
    const auto& kind = kinds[data[0] % std::size(kinds)];
    const uint8_t* body = data + 1;
    const size_t n = size - 1;
    // Half the inputs in the writable folder, which overrides the shipped one.
    const std::string& base = (data[0] / std::size(kinds)) % 2 ? fuzz::WorldFolders().writable : fuzz::WorldFolders().shipped;
    const std::string file = base + "/" + kind.url + ".txt";
    fuzz::WriteFile(file, body, n);

    AssetPtr got = res.LoadAssetNow(std::make_shared<Asset>(kind.url, kind.type, AssetPath::StreamingAssets, false));
    if (kind.type == AssetType::Text) {
        fuzz::Check(got && got->text && *got->text == std::string(reinterpret_cast<const char*>(body), n),
                    "a text from the reversed variant is its bytes as stored");
    } else if (kind.type == AssetType::Bytes) {
        fuzz::Check(got && got->bytes && *got->bytes == std::vector<uint8_t>(body, body + n),
                    "bytes from the reversed variant are as stored");
    } else if (got && kind.type != AssetType::AudioClip) {
        fuzz::Check(got->texture && got->texture->width() > 0, "a picture that loads has a size");
        if (got->texture) {
            engine::Image scratch;  // inflated as its first upload would
            const engine::Image& pixels = got->texture->pixelsForUpload(scratch);
            fuzz::Check(pixels.width == got->texture->width() && pixels.height == got->texture->height(),
                        "a picture's pixels fill the size its header gave");
        }
    }
    if (got) res.DisposeAsset(got);
    res.RemoveFailedAsset(kind.url, AssetPath::StreamingAssets);
    std::error_code ec;
    fs::remove(file, ec);
    return 0;
}
