// The popups' shared opening and closing animations.
#include "game/screens/PopupAnim.h"

#include "game/audio/AudioManager.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "game/screens/UiKit.h"

namespace popup {

namespace {
void Play(const char* path) {
    if (AudioManager* audio = AudioManager::Instance()) audio->PlaySoundEffect(path, 1, 0, true);
}
}  // namespace

engine::Routine Open(engine::Graphic* mask, engine::RectTransform* container, engine::Object* block, bool withSound) {
    if (block) block->setActive(true);
    uikit::StopAnims(mask->object());
    // The start state is set before the first co_await, so the fade begins from clear black and
    // the body stays at zero size until its own step. Each co_await holds back the next one: about
    // 0.2 s of fade, then 0.45 s of growth, and then block is hidden.
    mask->setColor({0, 0, 0, 0});
    container->transform().setLocalScale({0, 0, 0});
    co_await uikit::FadeTo(*mask, kMaskAlpha, 0.2f);
    if (withSound) Play("Audio/popup");
    co_await uikit::ScaleTo(container->transform(), 1, 0.45f, engine::Ease::OutBack);
    if (block) block->setActive(false);
}

void Close(engine::Object& popup, engine::Graphic& mask, engine::RectTransform& container, engine::Object* block) {
    Play("Audio/button_close");
    if (block) block->setActive(true);
    uikit::StopAnims(container.object());
    uikit::StopAnims(mask.object());
    uikit::ScaleTo(container.transform(), 0, 0.4f, engine::Ease::InBack);
    engine::Object* p = &popup;
    // The fade ends at 0.3 + 0.2 = 0.5 s, after the 0.4 s shrink, so hiding the popup doesn't cut
    // the shrink short.
    uikit::FadeTo(mask, 0, 0.2f).delay(0.3f).onComplete([p] { p->setActive(false); });
}

}  // namespace popup
