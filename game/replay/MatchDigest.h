// A digest of the match as it stands: every hero's place, crowd and fate, every soldier's place,
// the cards on the table and the zone. Two runs of one match agree on it bit for bit or not at all.
#pragma once

#include <cstdint>
#include <string>

class GameSceneMgr;

uint64_t MatchDigest(const GameSceneMgr& mgr);
// The same state in words, one hero a line, for saying what differs.
std::string MatchStateText(const GameSceneMgr& mgr);
