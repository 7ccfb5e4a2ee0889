// Sound clips through asynchronous requests: the clip is decoded on the request worker, so the
// main thread only picks up the finished clip.
#pragma once

#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/io/Requests.h"

namespace engine {

// The decoder that turns a request's bytes into an AudioClip named after the address.
Requests::Decoder audioClipDecoder();
// A request whose result is a clip; read it with clipOf once done.
RequestPtr requestAudioClip(Requests& requests, std::string url);
// The clip a finished clip request made; null while not done, on failure or for other requests.
AudioClipPtr clipOf(const Request& request);

}  // namespace engine
