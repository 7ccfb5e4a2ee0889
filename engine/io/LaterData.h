// Data that arrives after the program has started. The browser build downloads only what the
// first screens need before it starts and fetches the rest (the match's pictures and sounds) in
// the background, writing it into the program's files when it is in; elsewhere everything is
// there from the start.
#pragma once

namespace engine {

enum class LaterData {
    Here,      // every shipped file is readable
    Arriving,  // some are still downloading
    Failed,    // the download failed (the page says so to the player)
};

// `needed`: the caller cannot go on without the data, so a failed download is told to the player
// now (the page shows its download error over the game) rather than when it happened.
LaterData laterData(bool needed = false);
// The first screens are up and take taps: the rest may download now. Nothing where all is here.
void fetchLaterData();

}  // namespace engine
