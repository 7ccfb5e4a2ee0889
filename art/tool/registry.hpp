// Generators: the named drawing and synthesis routines that source lines call.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "canvas.hpp"
#include "manifest.hpp"

namespace art {

struct Context {
  const Font& bold;
  const Font& regular;
  std::string sourceDir;  // the art/ folder, for files a source line names
  std::string displayDir;  // how to name that folder in messages
};

struct Sound {
  int rate = 22050;
  int channels = 1;              // 2: samples are interleaved left, right
  std::vector<float> samples;
  bool loop = false;
  size_t frames() const { return samples.size() / size_t(channels); }
};

using SpriteGen = std::function<Image(const Params&, const Context&)>;
using SoundGen = std::function<Sound(const Params&, const Context&)>;

struct Registry {
  std::map<std::string, SpriteGen> sprites;
  std::map<std::string, SoundGen> sounds;
};

void addWorldSprites(Registry& r);  // map, cards, crowds, effects
void addUiSprites(Registry& r);     // screens, popups, buttons
void addSounds(Registry& r);

}  // namespace art
