// Scenes: named, numbered builders of object trees. Loading replaces the loaded scenes (keeping
// objects marked to survive) or adds a scene beside them. Loads asked for during a frame are carried
// out at the end of that frame, so no code runs in a half-torn-down scene.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class World;
class Scene;

enum class LoadSceneMode { Single, Additive };

using SceneBuilder = std::function<void(World&, Scene&)>;

class Scene {
public:
    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }
    bool isLoaded() const { return loaded_; }
    // Root objects of the scene, in creation order.
    std::vector<class Object*> rootObjects() const;

private:
    friend class World;
    friend class SceneManager;
    World* world_ = nullptr;
    std::string name_;
    int buildIndex_ = -1;
    bool loaded_ = true;
};

// The state of an asynchronous load; a routine can wait for it with `co_await WaitUntil{...}` or
// `co_await op` through AsyncLoad's awaiter.
struct AsyncLoadState {
    bool done = false;
    float progress = 0;
    std::string sceneName;
};
using AsyncLoad = std::shared_ptr<AsyncLoadState>;

}  // namespace engine
