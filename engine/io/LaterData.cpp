// The browser page's web/pre.js keeps the state of its background download; elsewhere there is none.
#include "engine/io/LaterData.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>

// 0 here, 1 arriving, 2 failed; a page without the loader (under node every file is read before
// main) has it all.
EM_JS(int, suitstormLaterDataState, (int needed), {
    return typeof Module.laterDataState === 'function' ? Module.laterDataState(!!needed) : 0;
});
EM_JS(void, suitstormFetchLaterData, (), {
    if (typeof Module.fetchLaterData === 'function') Module.fetchLaterData();
});
#endif

namespace engine {

LaterData laterData(bool needed) {
#if defined(__EMSCRIPTEN__)
    switch (suitstormLaterDataState(needed ? 1 : 0)) {
        case 1: return LaterData::Arriving;
        case 2: return LaterData::Failed;
        default: return LaterData::Here;
    }
#else
    (void)needed;
    return LaterData::Here;
#endif
}

void fetchLaterData() {
#if defined(__EMSCRIPTEN__)
    suitstormFetchLaterData();
#endif
}

}  // namespace engine
