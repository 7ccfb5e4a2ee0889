/*
 * Folds the match state into one 64-bit hash, and prints a shorter form of it as text. Hasher
 * carries the running value from field to field, so the order of the add calls is part of the
 * result: reordering them changes the digest of an unchanged match. Neither function alters the
 * match.
 */
#include "game/replay/MatchDigest.h"

#include <cstdio>
#include <cstring>

#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "game/crowd/Hero.h"
#include "game/crowd/Soldier.h"
#include "game/match/GameSceneMgr.h"
#include "game/replay/ReplayFile.h"

namespace {

struct Hasher {
    uint64_t h = 1469598103934665603ull;
    // Hashes raw bytes, so T must be a plain value without padding. Floats compare by bits: 0.0
    // and -0.0 give different digests.
    template <class T>
    void add(const T& v) {
        char b[sizeof(T)];
        std::memcpy(b, &v, sizeof(T));
        h = replay::Fnv1a(std::string_view(b, sizeof(T)), h);
    }
    void add(const std::string& s) {
        // A fixed width: size_t is 4 bytes in the browser build and 8 on the desktop.
        add(static_cast<uint64_t>(s.size()));
        h = replay::Fnv1a(s, h);
    }
    // Only x and y count; a change in z alone leaves the digest the same.
    void add(engine::Vec3 v) {
        add(v.x);
        add(v.y);
    }
};

}  // namespace

uint64_t MatchDigest(const GameSceneMgr& mgr) {
    Hasher d;
    d.add(GameSceneMgr::Circle);
    for (const Hero* h : mgr.heroes()) {
        if (!h) continue;
        d.add(h->heroName);
        d.add(h->isDead);
        d.add(static_cast<int>(h->deadWay));
        d.add(h->trans ? h->trans->position() : engine::Vec3{});
        d.add(h->SoldierCount());
        for (const auto& s : h->_soldiers)
            if (const Soldier* soldier = s.get()) d.add(soldier->transform().position());
    }
    for (const engine::Transform* card : mgr._pais)
        if (card && card->object().activeInHierarchy()) d.add(card->position());
    return d.h;
}

std::string MatchStateText(const GameSceneMgr& mgr) {
    std::string out;
    char line[256];
    std::snprintf(line, sizeof line, "zone %.4f\n", static_cast<double>(GameSceneMgr::Circle));
    out += line;
    for (const Hero* h : mgr.heroes()) {
        if (!h) continue;
        engine::Vec3 p = h->trans ? h->trans->position() : engine::Vec3{};
        // Four decimals can hide a difference the digest sees, and snprintf cuts lines longer than
        // the buffer.
        std::snprintf(line, sizeof line, "%s at (%.4f, %.4f), %d soldiers%s\n", h->heroName.c_str(),
                      static_cast<double>(p.x), static_cast<double>(p.y), h->SoldierCount(), h->isDead ? ", out" : "");
        out += line;
    }
    return out;
}
