// UTF-8 decoding and the colour-markup parser of the interface toolkit.
#include "engine/ui/RichText.h"

namespace engine {

namespace {

// The code point at `i` and the index after it; a malformed byte is one U+FFFD.
size_t decodeAt(std::string_view s, size_t i, char32_t& cp) {
    // Read as unsigned because char may be signed, which would make bytes from 0x80 up negative
    // and break the comparisons. The lead byte's high bits give the number of continuation bytes,
    // its low bits the start of the value: C3 A9 gives 3, then (3 << 6) | 0x29 = 0xE9, "é".
    auto b = static_cast<unsigned char>(s[i]);
    int extra = 0;
    if (b < 0x80) {
        cp = b;
        return i + 1;
    } else if ((b & 0xE0) == 0xC0) {
        extra = 1;
        cp = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
        extra = 2;
        cp = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
        extra = 3;
        cp = b & 0x07;
    } else {
        // A continuation byte with no lead before it, or a byte from 0xF8 up, which starts no
        // sequence.
        cp = 0xFFFD;
        return i + 1;
    }
    // The last byte needed must lie inside the string; the loop below tests ok before it reads, so
    // a truncated sequence is never read past its end.
    bool ok = i + static_cast<size_t>(extra) < s.size();
    for (int k = 1; ok && k <= extra; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) ok = false;
    if (ok) {
        for (int k = 1; k <= extra; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        // Overlong forms, surrogates and values past U+10FFFF are not characters.
        static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        // For example C0 AF would come to 0x2F, but a two-byte form must be at least 0x80, so it
        // is refused.
        if (cp < kMin[extra] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) ok = false;
    }
    if (!ok) {
        cp = 0xFFFD;
        // Only the lead byte is used up and decoding resumes at the next one, so a cut-off E2 82
        // gives two U+FFFD.
        return i + 1;
    }
    return i + static_cast<size_t>(extra) + 1;
}

}  // namespace

std::u32string decodeUtf8(std::string_view s) {
    std::u32string out;
    // No code point takes less than one byte, so the byte count is an upper bound.
    out.reserve(s.size());
    char32_t cp = 0;
    for (size_t i = 0; i < s.size();) {
        i = decodeAt(s, i, cp);
        out.push_back(cp);
    }
    return out;
}

size_t utf8PrefixLength(std::string_view s, size_t count) {
    size_t i = 0;
    char32_t cp = 0;
    // Stops early when the text runs out, so a count beyond its length returns the full size. For
    // "héy" and a count of 2 the result is 3 bytes.
    for (size_t n = 0; n < count && i < s.size(); ++n) i = decodeAt(s, i, cp);
    return i;
}

void appendUtf8(std::string& out, char32_t cp) {
    // Values UTF-8 cannot carry are written as U+FFFD, so the output stays valid.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        // Six bits go into each continuation byte and the rest into the lead: U+20AC becomes E2 82
        // AC.
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

size_t utf8DropLast(std::string_view s) {
    if (s.empty()) return 0;
    size_t i = s.size() - 1;
    // Step back over at most three continuation bytes to the lead byte.
    int steps = 0;
    while (i > 0 && steps < 3 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) {
        --i;
        ++steps;
    }
    auto lead = static_cast<unsigned char>(s[i]);
    int expected = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : -1;
    // The lead byte must promise just as many continuation bytes as were stepped over. "a€" steps
    // back two bytes to E2, which expects two, so 1 is returned; "a" followed by a stray 0x80 does
    // not match and loses only the stray byte.
    if (expected == steps) return i;
    return s.size() - 1;  // a broken tail: drop one byte at a time
}

std::optional<Color> parseHexColor(std::string_view t) {
    if (t.size() != 7 && t.size() != 9) return std::nullopt;
    if (t[0] != '#') return std::nullopt;
    uint32_t v = 0;
    for (size_t i = 1; i < t.size(); ++i) {
        char c = t[i];
        int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (d < 0) return std::nullopt;
        // Each digit adds four bits, so the eight digits of the longer form exactly fill the 32
        // bits.
        v = (v << 4) | static_cast<uint32_t>(d);
    }
    if (t.size() == 7) return Color::rgb(v);
    // Alpha is the lowest byte: "#FF000080" is red at 128/255, about half opaque.
    return Color{((v >> 24) & 0xff) / 255.f, ((v >> 16) & 0xff) / 255.f, ((v >> 8) & 0xff) / 255.f, (v & 0xff) / 255.f};
}

namespace {

// A piece of the markup while it is being parsed. Its text is a view into the source, so an
// unpaired tag can be output exactly as written.
struct Token {
    enum Kind { Literal, Open, Close } kind;
    std::string_view text;  // the source text of the token
    Color color{};
    bool matched = false;
};

}  // namespace

// Works in three passes: cut the source into tokens, pair the tags, then build runs with a stack
// of colours. Pairing has to finish first, because whether an opening tag counts depends on a
// closing tag further on.
std::vector<TextRun> parseColorMarkup(std::string_view s) {
    // Tokenise: every "<color=...>" and "</color>" is a candidate tag; the rest is literal.
    std::vector<Token> tokens;
    size_t lit = 0, i = 0;
    auto flushLiteral = [&](size_t end) {
        if (end > lit) tokens.push_back({Token::Literal, s.substr(lit, end - lit)});
    };
    while (i < s.size()) {
        if (s[i] != '<') {
            ++i;
            continue;
        }
        if (s.compare(i, 8, "</color>") == 0) {
            flushLiteral(i);
            tokens.push_back({Token::Close, s.substr(i, 8)});
            i += 8;
            lit = i;
            continue;
        }
        if (s.compare(i, 7, "<color=") == 0) {
            size_t end = s.find('>', i + 7);
            size_t nextOpen = s.find('<', i + 1);
            // A '<' before the '>' means this tag was never finished, so it stays literal and the
            // later '<' gets its own chance to start a tag.
            if (end != std::string_view::npos && (nextOpen == std::string_view::npos || nextOpen > end)) {
                std::string_view value = s.substr(i + 7, end - i - 7);
                // The value may be wrapped in matching single or double quotes; the size test
                // keeps a lone quote from counting as both ends.
                if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
                    value = value.substr(1, value.size() - 2);
                if (auto c = parseHexColor(value)) {
                    flushLiteral(i);
                    Token t{Token::Open, s.substr(i, end + 1 - i)};
                    t.color = *c;
                    tokens.push_back(t);
                    i = end + 1;
                    lit = i;
                    continue;
                }
            }
        }
        // No valid tag starts here. lit has not moved, so the '<' remains part of the literal
        // being gathered.
        ++i;
    }
    flushLiteral(s.size());

    // Pair the tags; whatever stays unpaired is shown as written.
    std::vector<size_t> stack;
    for (size_t k = 0; k < tokens.size(); ++k) {
        if (tokens[k].kind == Token::Open) {
            stack.push_back(k);
        } else if (tokens[k].kind == Token::Close && !stack.empty()) {
            // A closing tag pairs with the latest opening tag still waiting. In
            // "<color=#FF0000>a<color=#00FF00>b</color>" the inner tag is paired, so "b" is green
            // and the outer tag is shown as text.
            tokens[stack.back()].matched = tokens[k].matched = true;
            stack.pop_back();
        }
    }

    std::vector<TextRun> runs;
    std::vector<Color> colors;
    auto emit = [&](std::string_view text) {
        if (text.empty()) return;
        std::optional<Color> c;
        if (!colors.empty()) c = colors.back();
        // Text joins the previous run when the colour is equal, so literal tags and the words
        // around them form one run.
        if (!runs.empty() && runs.back().color == c)
            runs.back().text += text;
        else
            runs.push_back({std::string(text), c});
    };
    for (const Token& t : tokens) {
        if (t.kind == Token::Literal || !t.matched) {
            emit(t.text);
        } else if (t.kind == Token::Open) {
            colors.push_back(t.color);
        } else {
            // The stack cannot be empty here: only paired tags reach it, and each pair's opening
            // tag comes first and was pushed.
            colors.pop_back();
        }
    }
    return runs;
}

}  // namespace engine
