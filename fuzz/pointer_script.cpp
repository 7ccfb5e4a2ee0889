// A pointer script: any bytes as the text form, read by the script parser and played through the
// input room over a few frames, as a headless run plays it.
#include <cmath>
#include <string>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (fuzz::QuietLogs(), true);
    (void)quiet;
    // A world of its own for every input: the input room keeps what a script leaves behind (fingers
    // of any number held down, events waiting in its queue), which would carry into later inputs,
    // slow them as it piles up and keep a fault from replaying alone.
    engine::World world;
    engine::Input& input = world.service<engine::Input>();
    std::string_view text(reinterpret_cast<const char*>(data), size);

    engine::PointerScript script;
    std::string error;
    const bool ok = engine::PointerScript::parse(text, script, error);
    fuzz::Check(ok == error.empty(), "parse answers ok exactly when it names no error");
    engine::PointerScript lenient = engine::PointerScript::parse(text);
    fuzz::Check(lenient.events().size() == script.events().size(), "both readings keep the same entries");
    uint64_t last = 0;
    for (const auto& e : script.events()) {
        fuzz::Check(e.frame >= last, "events are in frame order");
        last = e.frame;
        fuzz::Check(std::isfinite(e.position.x) && std::isfinite(e.position.y), "positions are finite");
    }

    input.setScript(std::move(script));
    for (int i = 0; i < 12; ++i) {
        world.step(1.f / 60.f);
        for (int t = 0; t < input.touchCount(); ++t) (void)input.getTouch(t);
        fuzz::Check(std::isfinite(input.mousePosition().x) && std::isfinite(input.mousePosition().y),
                    "the pointer stays finite");
    }
    return 0;
}
