// The audio manager: clip loading by load mode, effects, tracked loops, the background channel and
// the volume switches.
#include "game/audio/AudioManager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <utility>

#include "engine/audio/Audio.h"
#include "engine/audio/ClipRequest.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/io/Files.h"
#include "engine/io/Paths.h"
#include "engine/io/Requests.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/resources/Resources.h"
#include "game/foundation/GameWorld.h"

using engine::AudioClipPtr;
using engine::AudioSource;

namespace {

// Below this master volume nothing would be heard, so effects are not even made.
constexpr float kAudibleMasterVolume = 0.01f;

// The length is compared first because the subtraction is unsigned and would wrap for a string
// shorter than the tail.
bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

const char* SoundKindName(AudioManager::SoundKind kind) {
    switch (kind) {
        case AudioManager::SoundKind::Effect: return "effect";
        case AudioManager::SoundKind::BgMusic: return "bg";
        case AudioManager::SoundKind::Music: return "music";
    }
    // Reached only by a value outside the enumeration.
    return "?";
}

// --- the one instance -------------------------------------------------------------------------

AudioManager* AudioManager::Instance() {
    // During quitting even an existing manager is withheld, so callers must check for null each
    // time.
    if (m_instance) return m_instance->world().quitting() ? nullptr : m_instance;
    engine::World* w = GameWorld::current();
    if (!w || w->quitting()) return nullptr;
    engine::Object* o = w->createObject("[AudioManager]");
    AudioManager* made = o->addComponent<AudioManager>();
    // Set up at once: inside a scene build awake comes only when the build ends, and every use until
    // then must reach this same manager, its background channel included.
    if (!m_instance) made->becomeInstance();
    return m_instance;
}

// Keeps the manager single: a second one removes itself. The registered one may pass through
// becomeInstance again after Instance() set it up early; that repeat finds the existing channel
// and keeps its volume.
void AudioManager::awake() {
    if (m_instance && m_instance != this) {
        // A copy that shares the first one's object must not take that object down with it.
        if (&m_instance->object() == &object())
            world().destroy(this);
        else
            world().destroy(&object());
        return;
    }
    becomeInstance();
}

// May run twice on the same manager, so each step reuses what is there: the channel is added only
// when the object has none, and the duck table is filled only while empty. A source already on the
// object keeps its own loop setting.
void AudioManager::becomeInstance() {
    object().setName("[AudioManager]");
    m_instance = this;
    AudioSource* channel = object().getComponent<AudioSource>();
    if (!channel) {
        channel = object().addComponent<AudioSource>();
        channel->setLoop(true);
    }
    m_musicAS = channel;
    // The switch starts from the channel's own volume, so the first applyBgVolume does not change
    // how loud the music is.
    bgSwitch_ = channel->volume();
    world().dontDestroyOnLoad(&object());
    // The moments a player must not miss: the music makes room for them.
    if (duckLevels_.empty())
        duckLevels_ = {{"Audio/kille_hero", 0.3f}, {"Audio/fall_in_hole", 0.3f}, {"Audio/zone_close", 0.35f}};
}

// A rejected copy is destroyed too, and must not clear the pointer to the manager that stays.
void AudioManager::onDestroy() {
    if (m_instance == this) m_instance = nullptr;
}

// --- volumes ----------------------------------------------------------------------------------

float AudioManager::volume() const { return world().service<engine::Audio>().masterVolume(); }

// No copy is kept here: volume() reads the same service, and the effect methods compare that value
// with kAudibleMasterVolume.
void AudioManager::setVolume(float value) { world().service<engine::Audio>().setMasterVolume(value); }

// Applies to everything makeSource made, tracked loops as well as effects. The background channel
// has its own switch and is passed over.
void AudioManager::setSoundVolume(float value) {
    _soundVolume = value;
    // Entries of destroyed sources are dropped first, so the search below meets only living ones.
    std::erase_if(voices_, [](const Voice& v) { return v.source.gone(); });
    std::vector<AudioSource*> sources;
    object().getComponentsInChildren<AudioSource>(sources, true);
    for (AudioSource* s : sources) {
        if (s == m_musicAS.get()) continue;
        // Each source keeps the volume it was started with, scaled by the switch: a quiet effect
        // switched off and on again comes back quiet, not at full volume.
        float own = 1;
        for (const Voice& v : voices_)
            if (v.source.get() == s) own = v.volume;
        // With the switch at 0.5, a source started at 0.4 plays at 0.2; back at 1 it returns to
        // 0.4.
        s->setVolume(value * own);
    }
}

// Gives the switch and not the source's momentary volume, so a dip under an effect does not show
// up as a changed setting.
float AudioManager::bgMusicVolume() const { return m_musicAS ? bgSwitch_ : 0.f; }

void AudioManager::setBgMusicVolume(float value) {
    bgSwitch_ = value >= 0 ? std::min(value, 1.f) : 0.f;  // as a source keeps it; NaN is silence
    applyBgVolume();
}

// The switch and the dip are kept apart and multiplied only here: a switch of 0.8 during a dip to
// 0.3 gives 0.24, and the switch is intact when the dip ends.
void AudioManager::applyBgVolume() {
    if (AudioSource* bg = m_musicAS.get()) bg->setVolume(bgSwitch_ * duck_);
}

// --- the music making room for effects --------------------------------------------------------

void AudioManager::SetDuckLevel(const std::string& resourcePath, float level) {
    // A level of 1 or more means no dip, so the entry is removed. The negated test also sends NaN,
    // along with negative levels, this way. Zero is kept and silences the music.
    if (level >= 1 || !(level >= 0))
        duckLevels_.erase(resourcePath);
    else
        duckLevels_[resourcePath] = level;
}

float AudioManager::DuckLevel(const std::string& resourcePath) const {
    auto it = duckLevels_.find(resourcePath);
    return it == duckLevels_.end() ? 1.f : it->second;
}

// Called when an effect really starts, not when it is requested. The name must equal a key of
// duckLevels_ exactly; effects requested by path pass that path without the search path.
void AudioManager::effectStarted(const std::string& name, float length) {
    auto it = duckLevels_.find(name);
    if (it == duckLevels_.end()) return;
    const double now = world().time();
    // Overlapping effects: the deepest dip, held until the last of them ends.
    duckLevel_ = now < duckUntil_ ? std::min(duckLevel_, it->second) : it->second;
    // The later end wins: a 2 second effect started at 10 holds until 12, and a half-second one
    // started at 11 does not shorten that.
    duckUntil_ = std::max(duckUntil_, now + static_cast<double>(length));
}

// Does two separate jobs each frame: starts the track waiting in followPath_ once the channel
// falls silent, then moves the dip towards its target.
void AudioManager::update() {
    if (!followPath_.empty()) {
        AudioSource* bg = m_musicAS.get();
        if (!bg || !bg->isPlaying()) {
            // Taken into a local first, because PlayBgMusic receives its path by reference and
            // clears followPath_ before reading it.
            std::string path = std::move(followPath_);
            followPath_.clear();
            PlayBgMusic(path, true, true, followUseSearchPath_);
        }
    }
    // Nothing to do at full level with no effect holding it down. The exact comparison works
    // because std::min below ends the upward ramp on exactly 1.
    if (duck_ == 1 && world().time() >= duckUntil_) return;
    const float dt = world().deltaTime();
    const bool held = world().time() < duckUntil_;
    // With the hold over the target returns to full, and the ramp below starts climbing.
    if (!held) duckLevel_ = 1;
    // Straight ramps, fixed in length whatever the depth: down fast enough to clear the effect's
    // attack, up slowly enough not to be heard as a jump.
    if (duck_ > duckLevel_)
        duck_ = std::max(duckLevel_, duck_ - dt / kDuckAttack);
    else if (duck_ < duckLevel_)
        duck_ = std::min(duckLevel_, duck_ + dt / kDuckRelease);
    applyBgVolume();
}

// --- loading ----------------------------------------------------------------------------------

std::string AudioManager::clipName(const std::string& resourcePath, bool useSearchPath) const {
    // Plain joining, so searchPath must end with its own slash if it names a folder.
    return useSearchPath ? searchPath + resourcePath : resourcePath;
}

// Returns null quietly for a missing sound; the callers then write a warning with the path as they
// were asked for it, without the search path.
AudioClipPtr AudioManager::loadFromStore(const std::string& name) {
    auto& store = world().service<engine::Resources>();
    // The store logs a missing file as an error; a missing sound is for the caller to report (an
    // effect) or to pass over (music). A refused address is still the store's to report.
    if (engine::isSafeRelativePath(name) && !store.isLoaded(name, engine::ResourceKind::AudioClip) &&
        !store.findFile(name, engine::ResourceKind::AudioClip))
        return nullptr;
    return store.loadClip(name);
}

// `then` runs later, from the LoadFile routine, and only when a clip was obtained. After a refusal
// or failure it is never called and just a warning is written, so work that depends on the clip
// belongs inside it.
void AudioManager::loadFromFiles(const std::string& name, std::function<void(const AudioClipPtr&)> then) {
    std::string why;
    if (!engine::isSafeRelativePath(name, &why)) {
        engine::logWarning("Sound not found: refused address \"" + name + "\": " + why);
        return;
    }
    // A name that already has a known ending is looked up as it is; otherwise "hit" is tried as
    // "hit.wav" and then "hit.ogg".
    std::vector<std::string> files;
    if (endsWith(name, ".wav") || endsWith(name, ".ogg"))
        files = {name};
    else
        files = {name + ".wav", name + ".ogg"};
    auto& paths = world().service<engine::Paths>();
    // A file in the writable folder overrides the shipped one of the same name.
    std::string found;
    // The folder is the outer loop, so a writable "hit.ogg" wins over a shipped "hit.wav".
    for (const std::string& dir : {paths.writableDataDir(), paths.shippedDataDir()}) {
        for (const std::string& f : files)
            if (engine::fileExists(dir + "/" + f)) {
                found = dir + "/" + f;
                break;
            }
        // The break inside leaves only the loop over endings; this one stops the search before the
        // shipped folder can replace the find.
        if (!found.empty()) break;
    }
    // Nothing anywhere: the request of the shipped name fails and says why.
    if (found.empty()) found = paths.shippedDataDir() + "/" + files.front();
    startRoutine(LoadFile(engine::fileUrl(found), std::move(then)));
}

// The url and callback are held by value, since the caller has returned by the time the request
// completes.
engine::Routine AudioManager::LoadFile(std::string url, std::function<void(const AudioClipPtr&)> then) {
    engine::RequestPtr request = engine::requestAudioClip(world().service<engine::Requests>(), url);
    co_await *request;
    if (!request->error().empty()) {
        engine::logWarning("Sound not found: " + request->error());
        co_return;
    }
    if (AudioClipPtr clip = engine::clipOf(*request)) then(clip);
}

// --- sources ----------------------------------------------------------------------------------

AudioSource* AudioManager::makeSource(const std::string& objectName, const AudioClipPtr& clip, float volume,
                                      bool loop) {
    // Made as a child of the manager: setSoundVolume, StopSoundEffect and StopAll find their
    // sources by walking these children.
    engine::Object* o = world().createObject(objectName, &transform());
    o->transform().setPosition({0, 0, 0});
    AudioSource* s = o->addComponent<AudioSource>();
    s->setLoop(loop);
    s->setVolume(_soundVolume * volume);
    s->setClip(clip);
    // Tidied at each new source, so the list does not keep growing with effects long finished.
    std::erase_if(voices_, [](const Voice& v) { return v.source.gone(); });
    // The volume is stored without the switch, which setSoundVolume needs to scale it afresh.
    voices_.push_back({s, volume});
    return s;
}

// The background channel sits on the manager's own object, which must not be destroyed along with
// a source.
void AudioManager::destroySourceObject(AudioSource* source) {
    if (source && &source->object() != &object()) world().destroy(&source->object());
}

std::string AudioManager::newGuid() {
    engine::Random& r = world().random("audio");
    // Braced initialisers are evaluated from left to right, so the draws fill the words in a fixed
    // order.
    uint32_t w[4] = {r.nextU32(), r.nextU32(), r.nextU32(), r.nextU32()};
    // Puts a 4 at the head of the third group: 0x12345678 becomes 0x12344678 and prints as
    // "1234-4678".
    w[1] = (w[1] & 0xFFFF0FFFu) | 0x00004000u;  // a random (version 4) GUID
    // Sets the top two bits to 10, so the fourth group begins with 8, 9, a or b.
    w[2] = (w[2] & 0x3FFFFFFFu) | 0x80000000u;  // of the standard variant
    char text[40];
    // 32 digits and 4 dashes with the closing zero take 37 characters, within the 40 reserved.
    std::snprintf(text, sizeof text, "%08x-%04x-%04x-%04x-%04x%08x", w[0], w[1] >> 16, w[1] & 0xFFFFu, w[2] >> 16,
                  w[2] & 0xFFFFu, w[3]);
    return text;
}

// --- effects ----------------------------------------------------------------------------------

void AudioManager::PlaySoundEffect(const std::string& resourcePath, float volume, float delay, bool useSearchPath) {
    // Checked before any loading, so a muted game does not read files for effects.
    if (this->volume() < kAudibleMasterVolume) return;
    std::string name = clipName(resourcePath, useSearchPath);
    if (loadPath == LoadPath::StreamingAssets) {
        // The path as asked is captured, not `name`: ducking and the started signal go by it.
        loadFromFiles(name, [this, resourcePath, volume, delay](const AudioClipPtr& clip) {
            playEffect(clip, resourcePath, volume, delay);
        });
        return;
    }
    AudioClipPtr clip = loadFromStore(name);
    if (!clip) {
        engine::logWarning("Sound not found: " + resourcePath);
        return;
    }
    // The effect is named after the path it was asked by; the store's shared clip keeps its own name.
    playEffect(clip, resourcePath, volume, delay);
}

// Here the clip's own name stands in for the path, so ducking applies only if that name is in the
// table.
void AudioManager::PlaySoundEffect(const AudioClipPtr& clip, float volume, float delay) {
    if (clip) playEffect(clip, clip->name(), volume, delay);
}

void AudioManager::PlaySoundEffectAt(const std::string& resourcePath, engine::Vec3 where, float volume,
                                     bool useSearchPath) {
    if (this->volume() < kAudibleMasterVolume) return;
    // The position is judged at the request; a clip that arrives some frames later still uses this
    // pan and gain, even if the camera has moved.
    const Placement at = PlaceOnScreen(where);
    std::string name = clipName(resourcePath, useSearchPath);
    if (loadPath == LoadPath::StreamingAssets) {
        loadFromFiles(name, [this, resourcePath, volume, at](const AudioClipPtr& clip) {
            // The gain goes into the source's own volume, so later changes of the sound switch
            // keep the effect of distance.
            playEffect(clip, resourcePath, volume * at.gain, 0, at.pan);
        });
        return;
    }
    AudioClipPtr clip = loadFromStore(name);
    if (!clip) {
        engine::logWarning("Sound not found: " + resourcePath);
        return;
    }
    playEffect(clip, resourcePath, volume * at.gain, 0, at.pan);
}

// Turns a world position into pan and gain relative to the main camera's view. Without a camera,
// with an empty view or with a position that is not finite, the default Placement is returned
// unchanged.
AudioManager::Placement AudioManager::PlaceOnScreen(engine::Vec3 where) const {
    Placement at;
    const engine::Renderer* renderer = world().findService<engine::Renderer>();
    const engine::Camera* camera = renderer ? renderer->mainCamera() : nullptr;
    if (!camera) return at;
    const engine::Rect view = camera->viewRect();
    // Written as negated tests so that NaN sizes are turned away as well as zero, which would
    // divide by zero below.
    if (!(view.width > 0) || !(view.height > 0)) return at;
    // -1..1 across the screen, beyond that off it.
    const float x = (where.x - (view.x + view.width / 2)) / (view.width / 2);
    const float y = (where.y - (view.y + view.height / 2)) / (view.height / 2);
    if (!std::isfinite(x) || !std::isfinite(y)) return at;
    // The pan stops at the screen's edge; farther out only the gain goes on changing.
    at.pan = engine::clampf(x, -1, 1) * kPanSpread;
    // Off the screen, half as loud one screen's half-width away, and so on.
    const float offX = std::max(0.f, std::fabs(x) - 1), offY = std::max(0.f, std::fabs(y) - 1);
    // For a view from 0 to 20, a sound at x 30 and mid-height has x = (30 - 10) / 10 = 2. That is
    // 1 beyond the edge, so the gain is 1 / (1 + 1) = 0.5.
    at.gain = 1 / (1 + std::sqrt(offX * offX + offY * offY));
    return at;
}

void AudioManager::playEffect(const AudioClipPtr& clip, const std::string& name, float volume, float delay,
                              float pan) {
    // Asked again here because a clip loaded from files arrives later, when the master volume may
    // have changed.
    if (!clip || this->volume() < kAudibleMasterVolume) return;
    AudioSource* s = makeSource(name, clip, volume, false);
    s->setPan(pan);
    if (delay > 0) {
        // The volume 0 is a placeholder that PlayDelayed fills in when the sound starts.
        startRoutine(PlayDelayed(s, delay, SoundStarted{SoundKind::Effect, name, 0, s->pan()}));
        return;
    }
    s->play();
    // The object is removed once the clip's length has passed, so an effect needs no tracking to
    // clean up after itself.
    world().destroy(&s->object(), clip->length());
    effectStarted(name, clip->length());
    soundStarted_.emit(SoundStarted{SoundKind::Effect, name, s->volume(), s->pan()});
}

// Takes over a delayed effect's whole life. The source is held by a Ref and looked up again after
// each wait, because StopAll or StopSoundEffect may destroy it meanwhile.
engine::Routine AudioManager::PlayDelayed(engine::Ref<AudioSource> source, float delay, SoundStarted started) {
    co_await engine::WaitSeconds{delay};
    AudioSource* s = source.get();
    if (!s) co_return;
    s->play();
    // Read only now, since the sound switch may have moved during the delay.
    started.volume = s->volume();
    float length = s->clip() ? s->clip()->length() : 0.f;
    effectStarted(started.path, length);
    soundStarted_.emit(started);
    co_await engine::WaitSeconds{length};
    if (AudioSource* still = source.get()) world().destroy(&still->object());
}

// Stops one effect at most, the first whose object name contains the given text: "Audio/hit" also
// matches "Audio/hit_big". An effect still waiting for its delay can be stopped too, as its object
// already exists.
void AudioManager::StopSoundEffect(const std::string& resourcePath) {
    std::vector<AudioSource*> sources;
    object().getComponentsInChildren<AudioSource>(sources, false);
    for (AudioSource* s : sources) {
        // Passes over the background channel, which is on the manager's object, and every looping
        // source.
        if (&s->object() == &object() || s->loop()) continue;
        if (s->object().name().find(resourcePath) == std::string::npos) continue;
        world().destroy(&s->object());
        return;
    }
}

// --- tracked music loops ----------------------------------------------------------------------

std::optional<std::string> AudioManager::PlayMusic(const std::string& resourcePath, float volume, bool isLoop,
                                                   bool dontDestroy, bool useSearchPath) {
    // One source per path: a living one is reused, and `volume` is then ignored. It is restarted
    // only if it had stopped, and a new `isLoop` takes effect only in that case. A dead entry
    // falls through to a new load.
    if (auto it = m_musicPathAudio.find(resourcePath); it != m_musicPathAudio.end() && it->second) {
        AudioSource* s = it->second.get();
        if (!s->isPlaying()) {
            s->setLoop(isLoop);
            s->play();
            soundStarted_.emit(SoundStarted{SoundKind::Music, resourcePath, s->volume()});
        }
        // The path table holds no id, so the id is found by looking for the same source in the
        // other table.
        for (const auto& [id, source] : m_musicAudio)
            if (source.get() == s) return id;
        return std::nullopt;
    }
    std::string name = clipName(resourcePath, useSearchPath);
    if (loadPath == LoadPath::StreamingAssets) {
        loadFromFiles(name, [this, resourcePath, volume, isLoop, dontDestroy](const AudioClipPtr& clip) {
            // The path is registered only when the clip arrives, so until then GetMusicByPath does
            // not find this loop.
            if (auto id = startMusic(clip, resourcePath, volume, isLoop, dontDestroy))
                m_musicPathAudio[resourcePath] = m_musicAudio[*id];
        });
        // No id exists yet; the caller can reach the loop later through its path.
        return std::nullopt;
    }
    AudioClipPtr clip = loadFromStore(name);
    if (!clip) {
        // Said as for an effect: a missing loop would otherwise leave a silent match unexplained.
        engine::logWarning("Sound not found: " + resourcePath);
        return std::nullopt;
    }
    auto id = startMusic(clip, resourcePath, volume, isLoop, dontDestroy);
    if (id) m_musicPathAudio[resourcePath] = m_musicAudio[*id];
    return id;
}

// Registers no path, so each call starts another source, which only the returned id can find or
// stop.
std::optional<std::string> AudioManager::PlayMusic(const AudioClipPtr& clip, float volume, bool isLoop,
                                                   bool dontDestroy) {
    if (!clip) return std::nullopt;
    return startMusic(clip, clip->name(), volume, isLoop, dontDestroy);
}

// Every loop is a child of the manager, whose object is kept across scene changes; that keeps the
// loop too, with or without `dontDestroy`.
std::optional<std::string> AudioManager::startMusic(const AudioClipPtr& clip, const std::string& path, float volume,
                                                    bool isLoop, bool /*dontDestroy*/) {
    if (!clip) return std::nullopt;
    // The id serves both as the key in m_musicAudio and as part of the object's name.
    std::string id = newGuid();
    AudioSource* s = makeSource("Music_" + id, clip, volume, isLoop);
    s->play();
    m_musicAudio[id] = s;
    soundStarted_.emit(SoundStarted{SoundKind::Music, path, s->volume()});
    return id;
}

// Clears away one-shot music that has ended and entries whose source was destroyed elsewhere. A
// looping source stays tracked even while it is not playing.
void AudioManager::fixedUpdate() {
    if (m_musicAudio.empty()) return;
    m_removeGuids.clear();
    for (const auto& [id, source] : m_musicAudio) {
        const AudioSource* s = source.get();
        if (!s || (!s->loop() && !s->isPlaying())) m_removeGuids.push_back(id);
    }
    // Done after the walk, because StopMusicByGUID erases from the very map being walked.
    for (const std::string& id : m_removeGuids) StopMusicByGUID(id);
    m_removeGuids.clear();
}

// Keeps the two tables in step: the source's path entry goes along with its id. An unknown id does
// nothing.
void AudioManager::StopMusicByGUID(const std::string& guid) {
    auto it = m_musicAudio.find(guid);
    if (it == m_musicAudio.end()) return;
    if (AudioSource* s = it->second.get()) {
        s->stop();
        for (auto p = m_musicPathAudio.begin(); p != m_musicPathAudio.end(); ++p)
            if (p->second.get() == s) {
                // The erase invalidates the iterator, so the loop must be left at once.
                m_musicPathAudio.erase(p);
                break;
            }
        destroySourceObject(s);
    }
    m_musicAudio.erase(it);
    // A loop whose object was removed by someone else leaves a dead entry under its path too.
    std::erase_if(m_musicPathAudio, [](const auto& entry) { return entry.second.gone(); });
}

// The mirror of StopMusicByGUID, starting from the path and removing the matching id.
void AudioManager::StopMusicByPath(const std::string& path) {
    auto it = m_musicPathAudio.find(path);
    if (it == m_musicPathAudio.end()) return;
    if (AudioSource* s = it->second.get()) {
        s->stop();
        for (auto g = m_musicAudio.begin(); g != m_musicAudio.end(); ++g)
            if (g->second.get() == s) {
                m_musicAudio.erase(g);
                break;
            }
        destroySourceObject(s);
    }
    m_musicPathAudio.erase(it);
    // When the source was already gone the search above was skipped, so its id entry is swept out
    // here.
    std::erase_if(m_musicAudio, [](const auto& entry) { return entry.second.gone(); });
}

// Null both for an unknown id and for a source that has been destroyed.
AudioSource* AudioManager::GetMusicByGUID(const std::string& guid) const {
    auto it = m_musicAudio.find(guid);
    return it == m_musicAudio.end() ? nullptr : it->second.get();
}

AudioSource* AudioManager::GetMusicByPath(const std::string& path) const {
    auto it = m_musicPathAudio.find(path);
    return it == m_musicPathAudio.end() ? nullptr : it->second.get();
}

// --- background channel -----------------------------------------------------------------------

void AudioManager::FollowBgMusic(const std::string& resourcePath, bool useSearchPath) {
    // Only remembered here; update() starts it once the channel stops playing. A later call
    // replaces the waiting track, and PlayBgMusic or StopBgMusic cancels it. A looping track does
    // not end by itself, so the follower waits until something stops it.
    followPath_ = resourcePath;
    followUseSearchPath_ = useSearchPath;
}

void AudioManager::PlayBgMusic(const std::string& resourcePath, bool isLoop, bool isContinue, bool useSearchPath) {
    // A direct request replaces a waiting follower, even if its own clip turns out to be missing.
    followPath_.clear();
    std::string name = clipName(resourcePath, useSearchPath);
    if (loadPath == LoadPath::StreamingAssets) {
        loadFromFiles(name, [this, resourcePath, isLoop, isContinue](const AudioClipPtr& clip) {
            playBg(clip, resourcePath, isLoop, isContinue, true);
        });
        return;
    }
    if (AudioClipPtr clip = loadFromStore(name))
        playBg(clip, resourcePath, isLoop, isContinue, true);
    else
        engine::logWarning("Sound not found: " + resourcePath);
}

void AudioManager::PlayBgMusic(const AudioClipPtr& clip, bool isLoop, bool isContinue) {
    followPath_.clear();
    if (clip) playBg(clip, clip->name(), isLoop, isContinue, false);
}

// Changes clip and loop but not the volume, so new music starts under the current switch and any
// dip in progress.
void AudioManager::playBg(const AudioClipPtr& clip, const std::string& path, bool isLoop, bool isContinue,
                          bool setLoopWhenContinuing) {
    AudioSource* bg = m_musicAS.get();
    if (!bg || !clip) return;
    // Comes before the early return so that a track allowed to continue still takes the new loop
    // setting; the overload taking a clip leaves it alone.
    if (setLoopWhenContinuing) bg->setLoop(isLoop);
    // The same clip already playing goes on without a restart and without a started signal.
    if (isContinue && bg->clip() == clip && bg->isPlaying()) return;
    bg->setClip(clip);
    bg->setLoop(isLoop);
    bg->play();
    soundStarted_.emit(SoundStarted{SoundKind::BgMusic, path, bg->volume()});
}

void AudioManager::StopBgMusic() {
    // Cleared as well, or update() would see the silent channel and start the waiting track.
    followPath_.clear();
    if (AudioSource* bg = m_musicAS.get()) bg->stop();
}

void AudioManager::StopAll(bool stopBgMusic) {
    // Only objects are destroyed during the walk; the tables are emptied afterwards, so the
    // iteration stays valid.
    for (const auto& [id, source] : m_musicAudio)
        if (AudioSource* s = source.get()) {
            s->stop();
            destroySourceObject(s);
        }
    m_musicAudio.clear();
    m_musicPathAudio.clear();
    // Effects too, playing or waiting for their delay, active or not.
    std::vector<engine::Transform*> children = transform().children();
    // Destroying the object is enough for a delayed effect: PlayDelayed finds its Ref empty after
    // the wait and ends.
    for (engine::Transform* c : children) world().destroy(&c->object());
    voices_.clear();
    if (stopBgMusic) StopBgMusic();
}
