// The records, achievements and page screens: what each shows, their opening and closing, the
// page's text and its scrolling, and the hooks that let the desktop services open them.
#include "game/screens/InfoPopups.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/io/Files.h"
#include "engine/io/Paths.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/foundation/GameWorld.h"
#include "game/foundation/PlayerRecords.h"
#include "game/platform/LocalViews.h"
#include "game/screens/HomeUICtr.h"
#include "game/screens/PopupAnim.h"

// --- every screen ---------------------------------------------------------------------------------

void InfoPopup::start() {
    // Filled before the opening animation begins, so the popup does not slide in with its
    // template's texts. Whatever Fill() reads, such as a page's name, must therefore be set before
    // start() runs.
    ClosablePopup::start();
    Fill();
    engine::Graphic* m = mask.get();
    engine::RectTransform* c = container.get();
    if (m && c) startRoutine(popup::Open(m, c, block.get(), true));
}

void InfoPopup::OnClose() {
    engine::Graphic* m = mask.get();
    engine::RectTransform* c = container.get();
    if (m && c) popup::Close(object(), *m, *c, block.get());
}

// --- records --------------------------------------------------------------------------------------

std::vector<std::string> RecordsPopCtr::Values() const {
    const PlayerRecords r = PlayerRecords::Read(GameWorld::settings());
    // The order is that of the rows on the screen, since Fill() pairs the two by index. The crowd
    // reads "x12" for 12, and "-" only while neither a place nor a crowd is on record; a place
    // with a crowd of 0 gives "x0".
    return {std::to_string(r.matches),
            std::to_string(r.wins),
            std::to_string(r.kills),
            PlaceText(r.bestPlace),
            r.bestPlace > 0 || r.bestCrowd > 0 ? "x" + std::to_string(r.bestCrowd) : "-",
            std::to_string(r.longestStreak)};
}

void RecordsPopCtr::Fill() {
    const std::vector<std::string> values = Values();
    // Stops at the shorter list, so a template with fewer rows than values works, and spare rows
    // keep their own text.
    for (size_t i = 0; i < rows.size() && i < values.size(); ++i)
        if (engine::Text* t = rows[i].value.get()) t->setText(values[i]);
}

// --- achievements ---------------------------------------------------------------------------------

void AchievementsPopCtr::Fill() {
    const std::vector<AchievementProgress> list = ReadAchievements(GameWorld::settings());
    // Rows and achievements are paired by index, up to the shorter of the two lists.
    for (size_t i = 0; i < rows.size() && i < list.size(); ++i) {
        const AchievementProgress& a = list[i];
        Row& row = rows[i];
        if (engine::Text* t = row.title.get()) t->setText(a.info.title);
        if (engine::Text* t = row.progress.get())
            t->setText(a.unlocked ? std::string("DONE") : std::to_string(a.value) + " / " + std::to_string(a.info.target));
        if (engine::UiImage* icon = row.icon.get())
            if (engine::SpritePtr s = a.unlocked ? unlockedIcon : lockedIcon) icon->setSprite(s);
        if (engine::RectTransform* bar = row.bar.get()) {
            // Divided as floats, because whole numbers would give 0 until the target is reached: 3
            // of 10 makes the bar 0.3 of barWidth. A target of 0 counts as full and avoids the
            // division by zero.
            const float part = a.info.target > 0 ? static_cast<float>(a.value) / static_cast<float>(a.info.target) : 1.f;
            bar->setSizeDelta({barWidth * part, bar->sizeDelta().y});
        }
        if (engine::UiImage* bg = row.bg.get())
            bg->setColor(a.unlocked ? engine::Color{1, 0.9f, 0.55f, 1} : engine::Color::white());
    }
}

// --- a page ---------------------------------------------------------------------------------------

namespace {

// Writes one code point as one to four bytes, with the high bits in the lead byte and six bits in
// each byte after it. The dash U+2014 takes the third branch and becomes E2 80 94. The value is
// not checked here; Decode() refuses the numbers that have no UTF-8 form.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string Lower(std::string s) {
    // The cast to unsigned char is needed: tolower is undefined for the negative values that bytes
    // above 127 have where char is signed.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Decodes the entities a page may hold; an unknown one stays as written.
std::string Decode(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '&') {
            out += s[i];
            continue;
        }
        size_t end = s.find(';', i);
        // An ampersand with no semicolon within the next ten characters is plain text, as in "salt
        // & pepper". The longest numeric form with plain digits, "&#x10FFFF;", has its semicolon
        // nine places on and still fits.
        if (end == std::string::npos || end - i > 10) {
            out += s[i];
            continue;
        }
        std::string name = s.substr(i + 1, end - i - 1);
        // Zero stands for "not recognised". That is free to use because the numeric form below
        // refuses 0 as a value.
        char32_t c = 0;
        if (name == "amp") c = '&';
        else if (name == "lt") c = '<';
        else if (name == "gt") c = '>';
        else if (name == "quot") c = '"';
        else if (name == "apos") c = '\'';
        else if (name == "nbsp") c = ' ';
        else if (name == "mdash") c = 0x2014;
        else if (name == "ndash") c = 0x2013;
        else if (name.size() > 1 && name[0] == '#') {
            const bool hexForm = name[1] == 'x' || name[1] == 'X';
            char* stop = nullptr;
            unsigned long v = std::strtoul(name.c_str() + (hexForm ? 2 : 1), &stop, hexForm ? 16 : 10);
            // The whole name must be digits, hence the test that strtoul stopped at its end.
            // Values above 0x10FFFF and the surrogates D800 to DFFF are no characters of their
            // own, so such an entity stays as written.
            if (stop && *stop == '\0' && v > 0 && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF)) c = static_cast<char32_t>(v);
        }
        if (!c) {
            // Only the ampersand is copied and i stays on it; the loop then copies the rest of the
            // entity letter by letter.
            out += s[i];
            continue;
        }
        AppendUtf8(out, c);
        // Moves to the semicolon, and the loop's own step passes it. What was decoded is not read
        // again, so "&amp;lt;" gives the text "&lt;" and not "<".
        i = end;
    }
    return out;
}

// Runs of white space become one space; none is left at either end.
std::string Collapse(const std::string& s) {
    std::string out;
    bool space = false;
    for (char c : s) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
            // The space is only noted here and written before the next visible character. That is
            // how one at the end gets lost, while the test for an empty result drops those at the
            // start: "  a \n b " becomes "a b".
            space = !out.empty();
            continue;
        }
        if (space) out += ' ';
        space = false;
        out += c;
    }
    return out;
}

}  // namespace

// Goes through the page once. Text outside tags gathers in current, and each block tag, opening or
// closing, ends the paragraph gathered so far. For example "<h1>A</h1><p>b<br>c</p>" first gives
// the paragraphs A, b and c; with no title tag the heading A becomes the title, and its paragraph
// is then removed, which leaves b and c.
PageText ReadPageText(const std::string& html) {
    PageText page;
    std::string current;
    std::string heading;  // the first heading, the page's own title when it has no <title>
    std::string titleTag;
    bool inTitle = false, inHeading = false, skip = false;
    std::string skipUntil;
    bool headingBlock = false;  // the text gathered so far is a heading's
    // Both lists grow together, so index n means the same paragraph in each. Empty text is
    // dropped, since neighbouring tags such as "</p><p>" each call this with nothing between them.
    // Entities are decoded first, so a decoded nbsp collapses like any other space.
    auto flush = [&] {
        std::string p = Collapse(Decode(current));
        if (!p.empty()) {
            page.paragraphs.push_back(p);
            page.headings.push_back(headingBlock);
        }
        current.clear();
    };
    // The loop has no step of its own: each branch must move i forward, or it would never end.
    for (size_t i = 0; i < html.size();) {
        if (html[i] != '<') {
            if (!skip) {
                if (inTitle) titleTag += html[i];
                else current += html[i];
                // A heading's text goes into current as well, so it also becomes a paragraph.
                if (inHeading && !inTitle) heading += html[i];
            }
            ++i;
            continue;
        }
        // Tested before the tags because a comment may hold a ">" that would end it too early. A
        // comment that is never closed takes the rest of the page.
        if (html.compare(i, 4, "<!--") == 0) {
            size_t end = html.find("-->", i + 4);
            i = end == std::string::npos ? html.size() : end + 3;
            continue;
        }
        size_t end = html.find('>', i);
        if (end == std::string::npos) break;  // a cut tag: the rest is not text
        std::string tag = Lower(html.substr(i + 1, end - i - 1));
        i = end + 1;
        const bool closing = !tag.empty() && tag[0] == '/';
        std::string name = tag.substr(closing ? 1 : 0);
        // Cuts off attributes and the slash of a self-closing tag, so "p class=x" gives "p" and
        // "br/" gives "br". The slash that starts a closing tag is already gone, otherwise the
        // name would come out empty.
        name = name.substr(0, name.find_first_of(" \t\r\n/"));
        // Inside a style or script only the matching closing tag counts; whatever else looks like
        // a tag there is passed over.
        if (skip) {
            if (closing && name == skipUntil) skip = false;
            continue;
        }
        if (!closing && (name == "style" || name == "script")) {
            skip = true;
            skipUntil = name;
            continue;
        }
        if (name == "title") {
            inTitle = !closing;
            continue;
        }
        const bool block = name == "p" || name == "div" || name == "li" || name == "ul" || name == "ol" || name == "br" ||
                           name == "section" || name == "article" || name == "tr" || name == "table" ||
                           (name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6');
        const bool isHeading = name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6';
        // Only the first heading with text is gathered: once heading holds something, later ones
        // no longer switch this on.
        if (isHeading) inHeading = !closing && heading.empty();
        // Inline tags such as b or a leave current running, so a sentence with a link in it stays
        // one paragraph.
        if (!block) continue;
        // Must come before headingBlock changes, because the text being stored belongs to the
        // block that ends here, not to the one that begins.
        flush();
        headingBlock = isHeading && !closing;
        if (!closing && name == "li") current = "\u2022 ";
    }
    // Text after the last block tag has no further tag to end it.
    flush();
    page.title = Collapse(Decode(titleTag));
    if (page.title.empty()) page.title = Collapse(Decode(heading));
    // The first heading repeats the title: the screen shows it once, as its title.
    if (!page.paragraphs.empty() && !page.title.empty() && page.paragraphs.front() == page.title) {
        page.paragraphs.erase(page.paragraphs.begin());
        // Removed from both lists, or each later paragraph would take its neighbour's heading
        // mark.
        page.headings.erase(page.headings.begin());
    }
    return page;
}

// Reads the page, breaks it into lines for the body's width and shows the first screenful. A page
// that cannot be read goes the same way, with its name as the title and a notice as its only
// paragraph.
void PagePopCtr::Fill() {
    // A page is a plain file name in the shipped data folder, never a path out of it.
    const bool plainName = !page.empty() && page.find_first_of("/\\") == std::string::npos && page[0] != '.';
    // This text is logged when the name is refused and no reading is tried.
    std::string error = "not a page name";
    std::optional<std::string> html;
    if (plainName)
        html = engine::readFileText((std::filesystem::path(world().service<engine::Paths>().shippedDataDir()) / page).string(), &error);
    PageText text;
    if (!html) {
        engine::logError("PagePopCtr: cannot read the page " + page + ": " + error);
        text.title = page;
        text.paragraphs.push_back("This page is missing from the game's data.");
    } else {
        text = ReadPageText(*html);
    }
    if (engine::Text* t = title.get()) t->setText(text.title);

    engine::Text* b = body.get();
    engine::RectTransform* area = bodyArea.get();
    lines_.clear();
    headingLines_.clear();
    if (!b || !area) return;
    engine::FontPtr font = b->font() ? b->font() : world().service<engine::UiSystem>().defaultFont();
    const float size = static_cast<float>(b->fontSize());
    const engine::Vec2 box = area->size();
    // Broken a little short of the width: the text is drawn without wrapping of its own, and a
    // line set at a rounded pixel size must still fit.
    engine::TextLayoutSettings settings;
    settings.pixelSize = b->fontSize();
    settings.box = {box.x * 0.96f, 1e6f};
    settings.wrap = true;
    for (size_t n = 0; n < text.paragraphs.size(); ++n) {
        const std::string& p = text.paragraphs[n];
        // The size is tested because the notice for a missing page adds a paragraph without a
        // heading mark.
        const bool heading = n < text.headings.size() && text.headings[n];
        // One empty line between paragraphs, none before the first.
        if (!lines_.empty()) lines_.emplace_back();
        if (!font) {
            lines_.push_back(p);
            continue;
        }
        engine::TextLayout layout = engine::layoutText(*font, {engine::TextRun{p, std::nullopt}}, settings);
        for (const engine::TextLayout::Line& line : layout.lines) {
            // The layout gives each line as a range of glyphs, so its text is put together again
            // from their code points. Spaces left at the end of a line are cut.
            std::string s;
            for (int g = line.first; g < line.first + line.count; ++g) AppendUtf8(s, layout.glyphs[static_cast<size_t>(g)].codepoint);
            while (!s.empty() && s.back() == ' ') s.pop_back();
            lines_.push_back(s);
            // Marked line by line, since a long heading may wrap into several. The index counts
            // through the whole page and not the visible part, so it holds while scrolling.
            if (heading) headingLines_.insert(lines_.size() - 1);
        }
    }
    const float lineHeight = font ? font->metrics(size).lineHeight() * b->lineSpacing() : size * 1.2f;
    // At least 1, because the height is divided by it below and again during a drag.
    lineHeight_ = std::max(1.f, lineHeight);
    // Whole lines only: a box 400 high with lines of 30 shows 13. Even a very low box shows one.
    visible_ = std::max(1, static_cast<int>(std::floor(box.y / lineHeight_)));
    b->setHorizontalOverflow(engine::Text::HorizontalOverflow::Overflow);
    first_ = 0;
    ShowLines();
}

void PagePopCtr::ShowLines() {
    const int total = static_cast<int>(lines_.size());
    // The one place that keeps first_ in range, so callers may set it past either end. With 40
    // lines and 13 visible it runs from 0 to 27; a page that fits stays at 0.
    first_ = std::clamp(first_, 0, std::max(0, total - visible_));
    std::string shown;
    for (int i = first_; i < std::min(total, first_ + visible_); ++i) {
        if (i > first_) shown += '\n';
        // Headings in the page's own green; the body text is the game's own, so no other markup.
        if (headingLines_.count(static_cast<size_t>(i))) shown += "<color=#14804a>" + lines_[static_cast<size_t>(i)] + "</color>";
        else shown += lines_[static_cast<size_t>(i)];
    }
    if (engine::Text* b = body.get()) b->setText(shown);
    if (engine::RectTransform* thumb = scrollThumb.get()) {
        const bool scrolls = total > visible_;
        thumb->object().setActive(scrolls);
        if (scrolls) {
            const float h = std::max(30.f, trackHeight * static_cast<float>(visible_) / static_cast<float>(total));
            const float at = static_cast<float>(first_) / static_cast<float>(total - visible_);
            thumb->setSizeDelta({thumb->sizeDelta().x, h});
            thumb->setAnchoredPosition({thumb->anchoredPosition().x, -(trackHeight - h) * at});
        }
    }
}

// May step past an end; ShowLines() brings first_ back.
void PagePopCtr::ScrollBy(int n) {
    first_ += n;
    ShowLines();
}

// Keeps the starting point and the line shown then. The update measures the whole way from here
// and not from frame to frame, so small moves are not lost to rounding.
void PagePopCtr::DragBegin(engine::Vec2 at) {
    dragging_ = true;
    dragStartY_ = at.y;
    dragStartLine_ = first_;
}

void PagePopCtr::DragEnd() { dragging_ = false; }

void PagePopCtr::update() {
    if (!dragging_) return;
    engine::Input& in = world().service<engine::Input>();
    engine::RectTransform* area = bodyArea.get();
    // The drag also ends here once the button is up, without waiting for DragEnd().
    if (!area || !in.getMouseButton(0)) {
        dragging_ = false;
        return;
    }
    // Screen pixels per canvas unit, so a drag moves the text with the finger.
    const float scale = area->size().y > 0 ? area->worldRect().height / area->size().y : 1.f;
    const float moved = in.mousePosition().y - dragStartY_;  // up: on through the page
    // Rounded to the nearest line: with lines of 30 units at 2 pixels a unit, a drag of 130 pixels
    // is 2.17 lines and moves the text by 2.
    const int lines = static_cast<int>(std::lround(moved / (lineHeight_ * scale)));
    // The text is built again only when the drag asks for another line than the one at the top.
    if (dragStartLine_ + lines != first_) {
        first_ = dragStartLine_ + lines;
        ShowLines();
    }
}

// --- the hooks ------------------------------------------------------------------------------------

namespace {

// A copy of a screen's template over the home screen; nothing where there is no home screen.
engine::Object* OpenOverHome(const char* path) {
    // There may be no world yet, and a match has no home screen; both end in the logged error and
    // a null result.
    engine::World* w = GameWorld::current();
    HomeUICtr* home = w ? w->findObjectOfType<HomeUICtr>() : nullptr;
    if (!home) {
        engine::logError(std::string("the screen ") + path + " opens only over the home screen");
        return nullptr;
    }
    engine::Object* o = w->instantiate(path, &home->transform());
    if (!o) return nullptr;
    o->transform().setLocalPosition({0, 0, 0});
    o->transform().setLocalScale({1, 1, 1});
    return o;
}

}  // namespace

// Each hook looks for the home screen when it is called and not now, so this can run before there
// is one. The leaderboard's name is ignored: the same records screen opens for each.
void InstallLocalScreens() {
    Supports::LocalViews& views = Supports::LocalViews::Current();
    views.showLeaderboard = [](const std::string&) { OpenOverHome("UI/RecordsPopup"); };
    views.showAchievements = [] { OpenOverHome("UI/AchievementsPopup"); };
    views.showPage = [](const std::string& page) {
        // The page's name is set on the fresh copy, before its start() runs and Fill() reads it.
        if (engine::Object* o = OpenOverHome("UI/PagePopup"))
            if (auto* p = o->getComponent<PagePopCtr>()) p->page = page;
    };
}
