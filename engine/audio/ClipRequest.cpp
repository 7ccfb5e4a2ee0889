// Clip decoding on the request worker.
#include "engine/audio/ClipRequest.h"

namespace engine {

// The request's address becomes the clip's name; a failed decode gives an empty std::any with the
// reason in `error`, and a good one holds the AudioClipPtr that clipOf asks for.
Requests::Decoder audioClipDecoder() {
    return [](const std::vector<uint8_t>& bytes, const std::string& url, std::string& error) -> std::any {
        AudioClipPtr clip = AudioClip::decode(bytes, url, &error);
        if (!clip) return {};
        return clip;
    };
}

RequestPtr requestAudioClip(Requests& requests, std::string url) {
    return requests.get(std::move(url), audioClipDecoder());
}

AudioClipPtr clipOf(const Request& request) { return request.decoded<AudioClip>(); }

}  // namespace engine
