// The loading overlay's creation, its closing routine, the pass through "LoadingScene" and its
// removal.
#include "game/screens/Loading.h"

#include <algorithm>

#include "game/crowd/InputUtil.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/io/LaterData.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/resources/Resources.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "game/foundation/GameWorld.h"
#include "game/screens/UiKit.h"

namespace {

constexpr const char* kRadius = "_Radius";

engine::Camera* MainCamera(engine::World& w) {
    if (engine::Object* o = w.find("Main Camera"))
        if (auto* c = o->getComponent<engine::Camera>()) return c;
    return w.findObjectOfType<engine::Camera>();
}

}  // namespace

Loading* Loading::ShowLoading(const std::string& nextScene) {
    if (current) {
        engine::logDebug("Loading: a change to \"" + current->nextScene + "\" is under way; \"" + nextScene +
                         "\" is dropped");
        return current;
    }
    engine::World* w = GameWorld::current();
    if (!w) return nullptr;
    engine::Object* o = w->instantiate("UI/Loading");
    Loading* loading = o ? o->getComponent<Loading>() : nullptr;
    if (!loading) {
        engine::logError("Loading: the template \"UI/Loading\" holds no overlay");
        if (o) w->destroy(o);
        return nullptr;
    }
    loading->nextScene = nextScene;
    // Set here as well as on creation: a request made inside a scene build sees its overlay before
    // the build's end wakes it.
    current = loading;
    InputUtil::isOnUI = true;
    engine::logDebug("Loading: to \"" + nextScene + "\"");
    return loading;
}

void Loading::awake() {
    if (engine::UiImage* img = iconImg.get()) img->transform().setLocalScale({0, 0, 0});
    world().dontDestroyOnLoad(&object());
    if (!holeMat) holeMat = engine::Material::create(engine::Material::kCircleHole);
    holeMat->setFloat(kRadius, 1);
    m_Canvas = object().getComponent<engine::Canvas>();
    SizeCover();
    if (engine::Camera* cam = MainCamera(world())) {
        engine::Vec3 p = transform().position();
        transform().setPosition({p.x, p.y, cam->transform().position().z + cam->nearClipPlane() - 100});
    }
    current = this;
    InputUtil::isOnUI = true;
}

void Loading::start() { startRoutine(Run()); }

// A resized window keeps the screen covered.
void Loading::update() { SizeCover(); }

void Loading::onDestroy() {
    if (current == this) {
        current = nullptr;
        InputUtil::isOnUI = false;
    }
}

void Loading::SizeCover() {
    engine::Screen& screen = world().service<engine::Screen>();
    float w = static_cast<float>(screen.width()), h = static_cast<float>(screen.height());
    // A square as wide as the screen is tall covers a portrait phone; the longer side also covers
    // a desktop window dragged wider than it is tall.
    float side = std::max(w, h);
    if (transform().childCount() > 0)
        if (auto* cover = transform().child(0)->object().getComponent<engine::RectTransform>())
            cover->setSizeDelta({side, side});
    if (engine::UiImage* img = iconImg.get()) {
        float k = std::min(w / uikit::kRefWidth, h / uikit::kRefHeight);
        img->rectTransform().setSizeDelta({200 * k, 200 * k});
    }
}

float Loading::Radius() const { return holeMat ? holeMat->getFloat(kRadius) : 0.f; }
void Loading::SetRadius(float r) {
    if (holeMat) holeMat->setFloat(kRadius, r);
}

engine::Routine Loading::Run() {
    engine::Camera* cam = MainCamera(world());
    if (engine::UiImage* img = iconImg.get()) img->setSprite(icon);
    if (engine::Canvas* canvas = m_Canvas.get()) canvas->setWorldCamera(cam);
    float z = cam ? cam->transform().position().z + cam->nearClipPlane() + 1 : 0;
    transform().setPosition({0, 0, z});
    co_await engine::WaitSeconds{delay};
    co_await world().tweens().to<float>(this, [this] { return Radius(); }, [this](float r) { SetRadius(r); }, 0.f, tweenTime);
    if (icon)
        if (engine::UiImage* img = iconImg.get()) {
            co_await uikit::ScaleTo(img->transform(), 1, 0.5f, engine::Ease::OutBack);
            co_await engine::WaitSeconds{0.2f};
        }
    OnLoadStart.emit(this);
    if (!nextScene.empty()) startRoutine(LoadNextScene());
}

engine::Routine Loading::LoadNextScene() {
    // In the browser the match's files may still be on their way (they download while the home
    // screen shows): the cover and its icon stay up until they are in. A failed download is told
    // by the page, over the game, with a way to try again.
    if (engine::laterData() != engine::LaterData::Here) {
        engine::logDebug("Loading: waiting for the game's files still downloading");
        co_await engine::WaitUntil{[] { return engine::laterData(true) == engine::LaterData::Here; }};
    }
    world().loadScene("LoadingScene");
    // Scene loads are carried out at the end of the frame that asks for them; one frame later the
    // intermediate scene is in place.
    co_await engine::NextFrame{};
    size_t released = world().service<engine::Resources>().unloadUnused();
    engine::logDebug("Loading: released " + std::to_string(released) + " unused assets");
    OnLoading.emit(this);
    if (!world().loadScene(nextScene)) engine::logError("Loading: there is no scene \"" + nextScene + "\"");
    co_await engine::NextFrame{};
    OnLoadEnd.emit(this);
    if (!showLoadingAlways) Remove();
}

void Loading::Remove() {
    if (removing_) return;
    removing_ = true;
    startRoutine(RemoveAnim());
}

engine::Routine Loading::RemoveAnim() {
    if (icon)
        if (engine::UiImage* img = iconImg.get()) {
            co_await uikit::ScaleTo(img->transform(), 0, 0.4f, engine::Ease::InBack);
            co_await engine::WaitSeconds{0.2f};
        }
    co_await world().tweens().to<float>(this, [this] { return Radius(); }, [this](float r) { SetRadius(r); }, 1.f, tweenTime);
    current = nullptr;
    OnRemoved.emit(this);
    world().destroy(&object());
    InputUtil::isOnUI = false;
}
