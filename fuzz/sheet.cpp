// A sprite-sheet description: any bytes as the XML beside a real picture, read by the description
// parser and by the asset loader's sheet path exactly as a scene loads a sheet.
#include <cmath>
#include <string>

#include "game/assets/ResManager.h"
#include "game/assets/SpriteSheet.h"
#include "fuzz/FuzzSupport.h"

// Reads the same XML twice, by the parser alone and through the loader, and holds the loader to
// the parser's verdict. The picture is written once; only the XML changes between inputs.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ResManager& res = [&]() -> ResManager& {
        ResManager& r = fuzz::Loader();
        fuzz::WriteFile(fuzz::WorldFolders().shipped + "/Sheets/sheet.png", fuzz::PngBytes(64, 32));
        return r;
    }();
    std::string_view xml(reinterpret_cast<const char*>(data), size);

    std::string why;
    auto frames = ParseSheetDescription(xml, &why);
    fuzz::Check(frames.has_value() || !why.empty(), "a refused description says why");

    fuzz::WriteFile(fuzz::WorldFolders().shipped + "/Sheets/sheet.xml", data, size);
    AssetPtr loaded = res.LoadAssetNow(std::make_shared<Asset>("Sheets/sheet.xml", AssetType::Sprites,
                                                               AssetPath::StreamingAssets, false));
    // The picture is a real one, so only the description may make a load fail. Past this check a
    // loaded sheet means frames has a value, which the count below dereferences.
    fuzz::Check(static_cast<bool>(loaded) == frames.has_value(), "the loader takes exactly the descriptions the parser reads");
    if (loaded) {
        fuzz::Check(loaded->sprites.has_value() && loaded->texture != nullptr, "a loaded sheet has its texture and sprites");
        fuzz::Check(loaded->sprites->size() <= frames->size(), "no more sprites than frames");
        for (const auto& [name, sprite] : *loaded->sprites)
            fuzz::Check(sprite && name.find('/') == std::string::npos, "sprite names have no slash");
        res.DisposeAsset(loaded);
    }
    // Every input uses this same address, so a failure kept from one must not answer for the next.
    res.RemoveFailedAsset("Sheets/sheet.xml", AssetPath::StreamingAssets);
    return 0;
}
