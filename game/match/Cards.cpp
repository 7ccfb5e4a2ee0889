// Cards lying at spawn points: spawning them and their pickup by the first hero to reach one.
#include <string>

#include "game/audio/AudioManager.h"
#include "game/crowd/Hero.h"
#include "game/crowd/MathUtil.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "game/foundation/PoolManager.h"
#include "game/match/GameSceneMgr.h"

void GameSceneMgr::CreatePai() {
    if (totalTime < 20) return;
    int soldiers = 0;
    for (const Hero* h : _heros) soldiers += h->SoldierCount();
    if (soldiers >= maxSoldier) return;
    _paisCreated = true;
    if (_pais.size() >= _paiSpawnPoints.size()) return;
    if (static_cast<int>(_pais.size()) >= maxPaiOnMap) return;

    _paiSpawnPoints = MathUtil::RandomSort(_paiSpawnPoints, world().random("cards"));
    for (engine::Transform* spawn : _paiSpawnPoints) {
        if (!spawn || spawn->childCount() > 0) continue;  // a card already lies there
        if (!PoolManager::Instance) {
            engine::logError("GameSceneMgr: no PoolManager in the scene; no card is spawned");
            return;
        }
        engine::Transform* card = PoolManager::Instance->Get(paiTemplate);
        if (!card) return;  // the pool has said why
        // The face shows what the card adds as the screen counts crowds: soldiers x 3.
        std::string face = std::to_string(paiAddSoldierCount * 3);
        engine::Transform* faceTrans = card->childCount() > 0 ? card->child(0) : nullptr;
        auto* faceRenderer = faceTrans ? faceTrans->object().getComponent<engine::SpriteRenderer>() : nullptr;
        auto sprite = gameAltas ? gameAltas->getSprite(face) : nullptr;
        if (faceRenderer && sprite) {
            faceRenderer->setSprite(sprite);
        } else if (!_loggedMissingCardFace) {
            _loggedMissingCardFace = true;
            engine::logError("GameSceneMgr: no card face \"" + face +
                             "\" (sheet sprite or the card's first child with a sprite renderer); the card keeps "
                             "the face it has");
        }
        card->setParent(spawn, false);
        card->setLocalPosition({0, 0, 0});
        card->setLocalScale({1, 1, 1});
        _pais.push_back(card);
        return;
    }
}

void GameSceneMgr::CheckPai() {
    if (!_paisCreated) return;
    for (size_t i = _pais.size(); i-- > 0;) {
        engine::Transform* card = _pais[i];
        engine::Vec2 at = card->position().xy();
        // _heros is in the last frame step's order, so the larger crowd wins a card both reach.
        for (Hero* hero : _heros) {
            if (hero->isDead) continue;
            if (engine::Vec2::distance(hero->trans->position().xy(), at) >= 1.0f) continue;
            _pais.erase(_pais.begin() + static_cast<std::ptrdiff_t>(i));
            hero->CreateSoldier(paiAddSoldierCount, "");
            if (PoolManager::Instance) PoolManager::Instance->BackToPool(card);
            if (hero == _me)
                if (AudioManager* a = AudioManager::Instance()) a->PlaySoundEffectAt("Audio/pickup", card->position(), 1, true);
            break;
        }
    }
}
