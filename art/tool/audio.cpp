#include "registry.hpp"
namespace art { void addSounds(Registry&) {} }
