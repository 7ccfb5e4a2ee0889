// The shipped art: every sheet description matches its picture, every name the game looks up is
// there, every sound is a playable Ogg Vorbis file; and the art tool refuses bad sources without touching data/.
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

// stb's decoder trips gcc 12's flow warnings when optimised; they are about its code, not ours.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

#include "engine/audio/AudioClip.h"

namespace fs = std::filesystem;

namespace {

// These tests read the data folder directly from disk and hold it against lists written out here.
// Sheets go through readSheet and sounds through readSound. Both record a failure but still return
// what they have, so tests assert on sizes and rates before relying on them. requiredSprites and
// kSounds state what must exist, and have to change along with the names they list. The art tool
// tests run the built program through a shell in a temporary folder, so they never write to this
// one.
const fs::path kData = SUITSTORM_SOURCE_DATA_DIR;

// Position and size are kept as doubles, so a fractional attribute reaches the bounds and overlap
// checks unrounded.
struct Frame {
  std::string name;
  double x, y, w, h;
};

struct Sheet {
  // Taken from the picture, not from the XML. It stays 0 when the picture cannot be opened, which
  // the frame test asserts on first.
  int width = 0, height = 0;
  std::vector<Frame> frames;
};

// Reads a sheet the way the game's loader does: any child element of TextureAtlas is a frame.
Sheet readSheet(const fs::path& xml) {
  Sheet s;
  pugi::xml_document doc;
  pugi::xml_parse_result ok = doc.load_file(xml.c_str());
  EXPECT_TRUE(ok) << xml << ": " << ok.description();
  pugi::xml_node atlas = doc.child("TextureAtlas");
  EXPECT_TRUE(atlas) << xml << ": no TextureAtlas element";
  for (pugi::xml_node n = atlas.first_child(); n; n = n.next_sibling()) {
    // Comments and other non-element nodes are skipped; they carry no attributes and would be
    // reported as broken frames.
    if (n.type() != pugi::node_element) continue;
    for (const char* a : {"name", "x", "y", "width", "height"})
      EXPECT_TRUE(n.attribute(a)) << xml << ": frame without " << a;
    // With pugixml a missing attribute reads as an empty string or 0, so a frame lacking its width
    // still lands in the list with width 0 and the size checks catch it too.
    s.frames.push_back({n.attribute("name").value(), n.attribute("x").as_double(), n.attribute("y").as_double(),
                        n.attribute("width").as_double(), n.attribute("height").as_double()});
  }
  // The picture is found by name alone: Game/game.xml must have Game/game.png beside it.
  fs::path png = xml;
  png.replace_extension(".png");
  int comp = 0;
  // stbi_info reads just the size and channel count from the header, so big sheets are cheap to
  // check here.
  EXPECT_TRUE(stbi_info(png.c_str(), &s.width, &s.height, &comp)) << png << " is missing or not a PNG";
  return s;
}

std::vector<fs::path> shippedSheets() {
  std::vector<fs::path> out;
  for (const auto& e : fs::recursive_directory_iterator(kData))
    if (e.is_regular_file() && e.path().extension() == ".xml") out.push_back(e.path());
  // Directory iteration has no fixed order; sorting makes failures appear in the same order on
  // every machine.
  std::sort(out.begin(), out.end());
  return out;
}

// Both ends are included: prefix "smoke_" from 0 to 4 gives five names, smoke_0 to smoke_4.
// Numbers are not padded, so a leading zero has to be part of the prefix.
std::vector<std::string> numbered(const std::string& prefix, int from, int to, const std::string& suffix = "") {
  std::vector<std::string> v;
  for (int i = from; i <= to; ++i) v.push_back(prefix + std::to_string(i) + suffix);
  return v;
}

// The sprite names the scenes and screens look up, sheet by sheet.
std::map<std::string, std::vector<std::string>> requiredSprites() {
  std::map<std::string, std::vector<std::string>> r;
  // This reference is used again after another sheet has been added to the map. That works because
  // inserting into a std::map does not move its existing elements; with a vector or a flat map it
  // could dangle.
  auto& game = r["Game/game.xml"];
  // The assignment replaces the whole list, so it has to come before the names that are appended.
  game = {"kuluo", "01", "02", "03", "3", "6", "9", "hole", "tutorial"};
  r["UI/intro.xml"] = numbered("intro_", 0, 5);
  for (auto& n : numbered("smoke_", 0, 4)) game.push_back(n);

  auto& soldiers = r["Game/soldiers.xml"];
  // Four soldiers with six views each, 24 names from soldier1_front to soldier4_rightdown.
  for (int s = 1; s <= 4; ++s)
    for (const char* f : {"front", "back", "leftup", "rightup", "leftdown", "rightdown"})
      soldiers.push_back("soldier" + std::to_string(s) + "_" + f);

  // A sheet per hero skin, holding that skin's frames.
  const std::map<std::string, int> frames = {{"stand", 2}, {"run", 4}, {"dead", 5}, {"fail", 4}};
  // Each skin needs 2 + 4 + 5 + 4 = 15 frames, numbered from 0: hero1_run_0 to hero1_run_3, for
  // example. A longer animation needs its count raised in the table above, or its new frames go
  // unchecked.
  for (int s = 1; s <= 6; ++s) {
    auto& heroes = r["Game/hero" + std::to_string(s) + ".xml"];
    for (const auto& [anim, n] : frames)
      for (int k = 0; k < n; ++k) heroes.push_back("hero" + std::to_string(s) + "_" + anim + "_" + std::to_string(k));
  }

  auto& ui = r["UI/gameui.xml"];
  ui = {"01", "02", "03", "kuluo", "leader_row", "bar_time", "bar_kill", "bar_countdown", "btn_pause"};
  for (auto& n : numbered("Soldier", 1, 4)) ui.push_back(n);

  auto& popup = r["UI/match.xml"];
  popup = {"01", "02", "03", "kuluo", "jiesuanban01", "jiesuanban02", "fail_card", "pause_panel", "btn_resume",
           "btn_home", "btn_music_on", "btn_music_off", "btn_sound_on", "btn_sound_off", "headline_win",
           "headline_timeout", "headline_defeat", "reward_panel", "btn_double_reward", "tap_to_continue", "medal_icon"};
  for (auto& n : numbered("Soldier", 1, 4)) popup.push_back(n);
  for (auto& n : numbered("l", 1, 4)) popup.push_back(n);

  auto& skin = r["UI/skin.xml"];
  skin = {"my hero01", "my hero02", "my guard01", "my guard02", "lock", "price_medal"};
  // The zero sits in the prefix, giving juese01 to juese06; a tenth entry would come out as
  // juese010.
  for (auto& n : numbered("juese0", 1, 6)) skin.push_back(n);
  for (auto& n : numbered("skinsoldier", 1, 4)) skin.push_back(n);
  for (auto& n : numbered("skinhero", 1, 6)) skin.push_back(n);

  r["UI/screens.xml"] = {"btn_play", "btn_skin", "btn_settings", "btn_music_on", "btn_music_off", "btn_sound_on",
                         "btn_sound_off", "btn_leaderboard", "btn_achievements", "btn_privacy", "btn_terms",
                         "settings_panel", "name_field", "medal_counter", "medal_icon", "popup_frame", "alert_frame", "quit_frame",
                         "new_skin_frame", "mask", "btn_ok", "btn_close", "loading_cover", "loading_hole", "loading_icon"};
  return r;
}

}  // namespace

TEST(ShippedSheets, FramesLieInsideTheirPictureAndNeverOverlap) {
  std::vector<fs::path> sheets = shippedSheets();
  // Without this an empty or wrong folder would pass, since the loop below would have nothing to
  // check.
  ASSERT_FALSE(sheets.empty()) << "no sprite sheets under " << kData;
  for (const fs::path& xml : sheets) {
    SCOPED_TRACE(xml.string());
    Sheet s = readSheet(xml);
    // A fatal check, so a sheet without a readable picture ends the test here and the sheets after
    // it are not examined.
    ASSERT_GT(s.width, 0);
    EXPECT_FALSE(s.frames.empty());
    for (const Frame& f : s.frames) {
      EXPECT_GT(f.w, 0) << f.name;
      EXPECT_GT(f.h, 0) << f.name;
      EXPECT_GE(f.x, 0) << f.name;
      EXPECT_GE(f.y, 0) << f.name;
      EXPECT_LE(f.x + f.w, s.width) << f.name << " runs past the right edge";
      EXPECT_LE(f.y + f.h, s.height) << f.name << " runs past the bottom edge";
    }
    // Overlapping frames would bleed one sprite into another.
    for (size_t i = 0; i < s.frames.size(); ++i)
      for (size_t j = i + 1; j < s.frames.size(); ++j) {
        const Frame &a = s.frames[i], &b = s.frames[j];
        // Two rectangles are apart when one ends before the other begins on either axis. Touching
        // edges count as apart: a frame at x 0 with width 10 and one at x 10 pass, as 10 <= 10,
        // but moving the second to x 9 fails unless they are apart vertically.
        bool apart = a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
        EXPECT_TRUE(apart) << a.name << " overlaps " << b.name;
      }
  }
}

TEST(ShippedSheets, NamesAreUniqueEvenAfterTheLoadersSlashRule) {
  for (const fs::path& xml : shippedSheets()) {
    // A fresh set for each sheet, so the same sprite name may appear in different sheets, as
    // "kuluo" does.
    std::set<std::string> seen;
    for (const Frame& f : readSheet(xml).frames) {
      std::string sprite = f.name;
      // Names that differ in the file can meet after this: "a/b" and "a_b" both become "a_b", and
      // the second insert is then reported.
      std::replace(sprite.begin(), sprite.end(), '/', '_');
      EXPECT_TRUE(seen.insert(sprite).second) << xml << ": duplicate sprite " << sprite;
    }
  }
}

TEST(ShippedSheets, EveryNameTheGameLooksUpExists) {
  for (const auto& [file, names] : requiredSprites()) {
    SCOPED_TRACE(file);
    // Fatal, so one missing sheet ends the test before the later sheets are looked at.
    ASSERT_TRUE(fs::exists(kData / file)) << "missing sheet";
    std::set<std::string> have;
    for (const Frame& f : readSheet(kData / file).frames) have.insert(f.name);
    // The check runs one way: sprites in the sheet that are not in the list are allowed.
    for (const std::string& n : names) EXPECT_TRUE(have.count(n)) << "missing sprite \"" << n << "\"";
  }
}

TEST(ShippedSheets, LockedHeroLooksAreTheAvailableNamePlusOneCharacter) {
  // The skin popup turns a locked tile into an available one by dropping the last character.
  std::set<std::string> have;
  for (const Frame& f : readSheet(kData / "UI/skin.xml").frames) have.insert(f.name);
  int locked = 0;
  for (const std::string& n : have) {
    // Length tells the two looks apart: "skinhero1L" has ten characters and passes, "skinhero1"
    // has nine and is skipped. Two-digit hero numbers would break this, as "skinhero10" also has
    // ten.
    if (n.rfind("skinhero", 0) != 0 || n.size() != std::string("skinhero1L").size()) continue;
    ++locked;
    // For "skinhero1L" this looks up "skinhero1".
    EXPECT_TRUE(have.count(n.substr(0, n.size() - 1))) << n << " has no available look";
  }
  // Keeps the loop from passing by finding no locked looks at all. The number goes with the six
  // skinhero names in requiredSprites.
  EXPECT_EQ(locked, 6);
}

TEST(ShippedPictures, StandalonePicturesDecode) {
  for (const char* rel : {"Game/map.png", "UI/logo.png", "UI/home_bg.png"}) {
    int w = 0, h = 0, c = 0;
    EXPECT_TRUE(stbi_info((kData / rel).c_str(), &w, &h, &c)) << rel;
    EXPECT_GE(w, 256) << rel;
  }
}

namespace {

struct Sound {
  int rate = 0, channels = 0;
  // Channels are interleaved: in stereo, samples 0 and 1 form the first frame, 2 and 3 the second.
  // The size therefore counts frames times channels.
  std::vector<std::int16_t> samples;
};

// Decoded by the game's own decoder; empty when the file is no Ogg Vorbis stream.
Sound readSound(const fs::path& p) {
  Sound w;
  std::ifstream in(p, std::ios::binary);
  // The extra parentheses around the first iterator are needed; without them this line would
  // declare a function instead of a buffer.
  std::vector<std::uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string error;
  auto clip = engine::AudioClip::decodeOgg(b.data(), b.size(), p.filename().string(), &error);
  EXPECT_TRUE(clip) << p << ": " << error;
  // On a failed decode rate and channels stay 0, so callers must check them before dividing.
  if (clip) {
    w.channels = clip->channels();
    w.rate = clip->frequency();
    w.samples = clip->data();
  }
  return w;
}

struct SoundSpec {
  const char* name;
  double minSeconds, maxSeconds;
  // Picks the sounds whose ends are compared in the seam test.
  bool loop;
  bool music = false;  // 44.1 kHz stereo; everything else is mono, for the game to place
};

// Each entry gives the name without its extension, then the shortest and longest length in
// seconds. The walk sound loops but is not music, so it must be mono.
const SoundSpec kSounds[] = {
    {"home_bg", 20, 40, true, true}, {"bg1", 20, 40, true, true},  {"walk", 0.5, 10, true},
    {"zone_close", 0.3, 3, false},
    {"win", 0.5, 5, false},        {"timeout", 0.5, 5, false},     {"fail", 0.5, 5, false},
    {"battle_anim", 0.3, 3, false}, {"fight1", 0.05, 1, false},    {"fight2", 0.05, 1, false},
    {"pickup", 0.05, 1.5, false},  {"fall_in_hole", 0.3, 3, false}, {"kille_hero", 0.2, 2, false},
    {"cont_down", 0.05, 0.9, false}, {"button_common", 0.02, 0.5, false}, {"button_close", 0.02, 0.5, false},
    {"popup", 0.05, 1, false},     {"play", 0.1, 2, false},        {"unlock_skin", 0.3, 3, false},
};

}  // namespace

TEST(ShippedSounds, EveryPathIsAPlayableOggVorbisOfTheRightLength) {
  for (const SoundSpec& s : kSounds) {
    SCOPED_TRACE(s.name);
    fs::path p = kData / "Audio" / (std::string(s.name) + ".ogg");
    ASSERT_TRUE(fs::exists(p)) << "missing " << p;
    EXPECT_FALSE(fs::exists(kData / "Audio" / (std::string(s.name) + ".wav"))) << "a WAV would be loaded first";
    Sound w = readSound(p);
    EXPECT_EQ(w.channels, s.music ? 2 : 1);
    if (s.music)
      EXPECT_EQ(w.rate, 44100);
    else
      EXPECT_TRUE(w.rate == 22050 || w.rate == 44100) << w.rate;
    // This and the next check protect the division below from a sound that failed to decode.
    ASSERT_GT(w.rate, 0);
    ASSERT_GT(w.channels, 0);
    // Dividing by channels first turns samples into frames: 1,764,000 stereo samples at 44100 Hz
    // are 882,000 frames, or 20 seconds.
    double seconds = double(w.samples.size()) / w.channels / w.rate;
    EXPECT_GE(seconds, s.minSeconds);
    EXPECT_LE(seconds, s.maxSeconds);
    int peak = 0;
    // Widened to int before abs, because -32768 has no positive counterpart in 16 bits. It gives
    // 32768 and fails the clipping check below.
    for (std::int16_t v : w.samples) peak = std::max(peak, std::abs(int(v)));
    EXPECT_GT(peak, 3000) << "practically silent";
    EXPECT_LT(peak, 32767) << "clipped";
    if (s.music && w.channels == 2) {
      // Really two channels, not one copied twice.
      double side = 0, mid = 0;
      // Steps through left and right pairs. Identical channels give a side sum of 0 and fail. A
      // pair of 1000 and 900 adds 100 to side and 1900 to mid, and 100 is above the 57 that three
      // percent asks for.
      for (size_t i = 0; i + 1 < w.samples.size(); i += 2) {
        side += std::abs(double(w.samples[i]) - w.samples[i + 1]);
        mid += std::abs(double(w.samples[i]) + w.samples[i + 1]);
      }
      EXPECT_GT(side, 0.03 * mid);
    }
  }
}

TEST(ShippedSounds, LoopsJoinWithoutAClick) {
  // At the seam a loop must step no further than it does elsewhere in the file.
  for (const SoundSpec& s : kSounds) {
    if (!s.loop) continue;
    SCOPED_TRACE(s.name);
    Sound w = readSound(kData / "Audio" / (std::string(s.name) + ".ogg"));
    // A sound that failed to decode has 0 channels; counting it as one keeps the step size valid,
    // and the next check then stops on its empty samples.
    const size_t ch = size_t(std::max(w.channels, 1));
    // More than two frames are needed so that there are steps inside the file to measure the seam
    // against.
    ASSERT_GT(w.samples.size(), 2 * ch);
    for (size_t c = 0; c < ch; ++c) {
      SCOPED_TRACE(c);
      int biggestStep = 0;
      // Starts at the second frame and looks back one whole frame, so a sample is compared with
      // its own channel and not with its neighbour in the pair.
      for (size_t i = c + ch; i < w.samples.size(); i += ch)
        biggestStep = std::max(biggestStep, std::abs(int(w.samples[i]) - int(w.samples[i - ch])));
      // The jump from the last frame back to the first in channel c. With 10 stereo samples and c
      // = 1 it compares sample 1 with sample 10 - 2 + 1 = 9.
      int seam = std::abs(int(w.samples[c]) - int(w.samples[w.samples.size() - ch + c]));
      EXPECT_LE(seam, biggestStep);
    }
  }
}

TEST(ShippedData, StaysSmall) {
  std::uintmax_t total = 0;
  for (const auto& e : fs::recursive_directory_iterator(kData))
    if (e.is_regular_file()) total += e.file_size();
  // Counts every regular file in the folder, not just sheets and sounds, and must stay under 20
  // million bytes.
  EXPECT_LT(total, 20u * 1000u * 1000u);
}

// ---------------------------------------------------------------------------------------------
// The art tool itself, run on broken sources in a scratch folder.

namespace {

// The tool is a separate build target and may be absent, so both tests that use it skip when this
// path does not exist.
const fs::path kTool = fs::path(SUITSTORM_BINARY_DIR) / "art" / "suitstorm_art";

struct ToolRun {
  // The raw result of std::system, which on POSIX is a wait status and not the exit code itself.
  // Compare it with 0 and nothing else.
  int status;
  std::string errors;
};

// The art folder must exist before the call, because the shell opens the log inside it. Single
// quotes keep spaces in paths intact, but a path containing a single quote would end the quoting
// early.
ToolRun runTool(const fs::path& art, const fs::path& data) {
  fs::path log = art / "stderr.txt";
  std::string cmd = "'" + kTool.string() + "' --art '" + art.string() + "' --data '" + data.string() + "' >/dev/null 2>'" +
                    log.string() + "'";
  int status = std::system(cmd.c_str());
  std::ifstream in(log);
  return {status, std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>())};
}

void writeFile(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // tool starts.
  std::ofstream(p) << text;
}

}  // namespace

TEST(ArtTool, RefusesBadSourcesNamingTheFileAndLeavesDataAlone) {
  if (!fs::exists(kTool)) GTEST_SKIP() << "build the suitstorm_art target to run this test";
  struct Case {
    const char* what;
    // The text for art.list, then the text for a.sheet, where an empty string means the file is
    // not written, then a piece of the expected error message.
    std::string list, sheet, expectInMessage;
  };
  const Case cases[] = {
      {"missing source", "sheets/nope.sheet\n", "", "art/sheets/nope.sheet: source file is missing"},
      {"unparsable line", "sheets/a.sheet\n", "sheet Game/t\nkuluo skull size\n", "art/sheets/a.sheet:2"},
      {"unknown generator", "sheets/a.sheet\n", "sheet Game/t\nkuluo paintbrush\n", "unknown generator paintbrush"},
      {"duplicate name", "sheets/a.sheet\n", "sheet Game/t\nkuluo skull\nkuluo skull size=30\n",
       "art/sheets/a.sheet:3: duplicate sprite name \"kuluo\""},
      {"misspelt parameter", "sheets/a.sheet\n", "sheet Game/t\nkuluo skull sise=30\n", "unknown parameter sise=30"},
      {"not a number", "sheets/a.sheet\n", "sheet Game/t\nkuluo skull size=big\n", "size=big is not a number"},
      {"missing tune file", "sheets/s.list\n", "", "art/audio/none.tune: tune file is missing"},
      {"frame too wide for any sheet", "sheets/a.sheet\n", "sheet Game/t\nwide white w=5000 h=4\n",
       "wider than the widest sheet"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The process id keeps test programs running at the same time out of each other's folders.
    // Cases share one folder, so it is emptied before each.
    fs::path root = fs::temp_directory_path() / ("suitstorm_art_test_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::path art = root / "art", data = root / "data";
    writeFile(art / "art.list", c.list);
    if (!c.sheet.empty()) writeFile(art / "sheets/a.sheet", c.sheet);
    // Written for every case but named in art.list by the tune case alone. The tune file it refers
    // to is never created, which is the error that case expects.
    writeFile(art / "sheets/s.list", "sounds Audio\nbg tune file=audio/none.tune\n");
    // A good sheet from an earlier run must survive a failed one untouched.
    writeFile(data / "Game/t.xml", "good");
    ToolRun r = runTool(art, data);
    EXPECT_NE(r.status, 0);
    // A substring search, so the message may carry the full temporary path in front of "art/".
    EXPECT_NE(r.errors.find(c.expectInMessage), std::string::npos) << r.errors;
    std::ifstream kept(data / "Game/t.xml");
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>()), "good");
    // A refused run must not leave a new picture beside the old description either.
    EXPECT_FALSE(fs::exists(data / "Game/t.png"));
    fs::remove_all(root);
  }
}

TEST(ArtTool, SameSourcesGiveTheSameBytes) {
  if (!fs::exists(kTool)) GTEST_SKIP() << "build the suitstorm_art target to run this test";
  fs::path root = fs::temp_directory_path() / ("suitstorm_art_same_" + std::to_string(::getpid()));
  fs::remove_all(root);
  writeFile(root / "art/art.list", "s.sheet\n");
  writeFile(root / "art/s.sheet", "sheet Game/t\nkuluo skull\n01 place_flag place=1\nc card value=6\n");
  // This lambda returns a value, so it has to use EXPECT; gtest's ASSERT macros work only where
  // the function returns void.
  auto build = [&](const char* out) {
    EXPECT_EQ(runTool(root / "art", root / out).status, 0);
    std::ifstream in(root / out / "Game/t.png", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  // Separate output folders, so the second build cannot simply leave the first one's picture in
  // place.
  std::string one = build("one"), two = build("two");
  // If both builds wrote nothing, two empty strings would compare equal below.
  EXPECT_FALSE(one.empty());
  EXPECT_EQ(one, two);
  fs::remove_all(root);
}
