// The game's own screens where the platform has no views of its own (the desktop, the browser):
// the records screen (for the leaderboard button), the achievements screen (for the trophy
// button) and a shipped page (privacy, terms) as scrolling text. Each is a popup over the home
// screen that opens and closes like the skin popup; its close button, a tap beside it and
// ClosablePopup::CloseTop close it. What they show is read from the store when they open.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "engine/render/Sprite.h"
#include "game/screens/ClosablePopup.h"

namespace engine {
class Graphic;
class Object;
class RectTransform;
class Text;
class Transform;
class UiImage;
}  // namespace engine

class InfoPopup : public ClosablePopup {
public:
    engine::Ref<engine::Graphic> mask;
    engine::Ref<engine::RectTransform> container;
    engine::Ref<engine::Object> block;

    void start() override;

protected:
    // Fills the screen before it opens.
    virtual void Fill() {}
    void OnClose() override;

private:
    engine::Routine Open();
};

class RecordsPopCtr : public InfoPopup {
public:
    // One row per record, in order: the record's value text.
    struct Row {
        engine::Ref<engine::Text> value;
    };
    std::vector<Row> rows;  // matches, wins, kills, best place, best crowd, longest win streak
    // Room below the rows for more of the player's history (a list of replays, say): empty here.
    engine::Ref<engine::RectTransform> extraArea;

    static constexpr const char* kLabels[6] = {"Matches played", "Wins", "Heroes beaten",
                                               "Best place", "Best crowd", "Longest win streak"};
    std::vector<std::string> Values() const;

protected:
    void Fill() override;
};

class AchievementsPopCtr : public InfoPopup {
public:
    struct Row {
        engine::Ref<engine::Text> title, progress;
        engine::Ref<engine::UiImage> icon;      // a check when unlocked, a lock when not
        engine::Ref<engine::RectTransform> bar;  // the filled part of the progress bar
        engine::Ref<engine::UiImage> bg;
    };
    std::vector<Row> rows;  // one per achievement (Achievements()), in that order
    engine::SpritePtr unlockedIcon, lockedIcon;
    float barWidth = 0;

protected:
    void Fill() override;
};

// A shipped HTML page as plain text (tags dropped, blocks as paragraphs, entities decoded).
struct PageText {
    std::string title;
    std::vector<std::string> paragraphs;  // list items begin with a bullet
    std::vector<bool> headings;           // for each paragraph: whether it was a heading
};
PageText ReadPageText(const std::string& html);

class PagePopCtr : public InfoPopup {
public:
    std::string page;  // under the shipped data folder (GameConsts::PRIVACY, TERMS)
    engine::Ref<engine::Text> title;
    engine::Ref<engine::Text> body;        // shows the lines in view
    engine::Ref<engine::RectTransform> bodyArea;  // where the lines go; a drag on it scrolls
    engine::Ref<engine::RectTransform> scrollThumb;
    float trackHeight = 0;

    // The page broken into lines at the body's width; which line is at the top.
    const std::vector<std::string>& Lines() const { return lines_; }
    int FirstLine() const { return first_; }
    int VisibleLines() const { return visible_; }
    // Scrolls by whole lines, kept within the page.
    void ScrollBy(int lines);
    // The drag on the body: press, move (screen pixels, y up), release.
    void DragBegin(engine::Vec2 at);
    void DragEnd();

    void update() override;

protected:
    void Fill() override;

private:
    void ShowLines();
    std::vector<std::string> lines_;
    std::set<size_t> headingLines_;
    int first_ = 0, visible_ = 1;
    float lineHeight_ = 1;  // screen pixels
    bool dragging_ = false;
    float dragStartY_ = 0;
    int dragStartLine_ = 0;
};

// Makes the desktop services open these screens over the home screen.
void InstallLocalScreens();
