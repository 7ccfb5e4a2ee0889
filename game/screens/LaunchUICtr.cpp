// The launch routine.
#include "game/screens/LaunchUICtr.h"

#include <cstdio>

#include "game/assets/ResManager.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/ui/Graphic.h"
#include "game/foundation/GameUtil.h"
#include "game/screens/UiKit.h"

namespace {

// The configuration files read now, for a load that the loader has not finished in time: the
// same files, variants and override as the group load.
void LoadConfigurationNow() {
    ResManager* res = ResManager::Instance();
    AssetPtr json, names;
    // With no resource manager both pointers stay null, and ApplyConfiguration below is given two
    // empty optionals instead of file contents.
    if (res) {
        json = res->LoadAssetNow(std::make_shared<Asset>("GameConfig.json", AssetType::Text, AssetPath::StreamingAssets, false));
        names = res->LoadAssetNow(std::make_shared<Asset>("aiNames.txt", AssetType::Bytes, AssetPath::StreamingAssets, false));
    }
    GameUtil::Instance().ApplyConfiguration(json ? json->text : std::nullopt, names ? names->bytes : std::nullopt);
}

}  // namespace

void LaunchUICtr::start() { startRoutine(Launch()); }

engine::Routine LaunchUICtr::Launch() {
    // The logo is made transparent before the first wait, so the fade starts from nothing; with no
    // logo or the fade off, the routine goes straight to the pauses.
    if (engine::Graphic* g = logo.get(); g && fadeLogoIn) {
        g->setColor({1, 1, 1, 0});
        co_await uikit::FadeTo(*g, 1, 0.75f, engine::Ease::OutQuad);
    }
    co_await engine::WaitSeconds{0.25f};
    GameUtil::Instance();
    co_await engine::WaitSeconds{1.2f};
    if (!GameUtil::Instance().IsLoaded()) {
        // The deadline counts from here, after the pauses: with a 10 s timeout and the 0.75 s
        // fade, the wait ends at about 12.2 s at the latest.
        const double until = world().time() + configTimeout;
        co_await engine::WaitUntil{[this, until] { return GameUtil::Instance().IsLoaded() || world().time() >= until; }};
        // The wait ends on either condition, so the state is asked again: only a load still
        // unfinished is read directly.
        if (!GameUtil::Instance().IsLoaded()) {
            char waited[32];
            std::snprintf(waited, sizeof waited, "%.1f", static_cast<double>(configTimeout));
            engine::logWarning(std::string("LaunchUICtr: the configuration is still loading after ") + waited +
                               " s; reading it now");
            LoadConfigurationNow();
        }
    }
    engine::AsyncLoad load = world().loadSceneAsync(1);
    // The lambda keeps its own copy of the load handle.
    auto loaded = [load] { return load->done; };
    co_await engine::WaitUntil{loaded};
}
