/*
 * Turns a text source into a Manifest of items and gives generators typed access to each item's
 * parameters. readManifest splits every line with splitWords, takes the first non-empty one as the
 * directive and the rest as items. Params records each key it is asked for, so checkAllUsed means
 * something only after the generator has run. Problems are thrown as ArtError with the source
 * position in front.
 */
#include "manifest.hpp"

#include <cerrno>
#include <cstdlib>
#include <fstream>

namespace art {

void Params::fail(const std::string& what) const { throw ArtError(where_ + ": " + what); }

std::string Params::str(const std::string& key, const std::string& def) const {
  // Recorded even when the key is absent and the default is returned; has() does not record, so
  // testing a key is not using it.
  used_.insert(key);
  auto it = kv_.find(key);
  return it == kv_.end() ? def : it->second;
}

float Params::num(const std::string& key, float def) const {
  used_.insert(key);
  auto it = kv_.find(key);
  if (it == kv_.end()) return def;
  const char* s = it->second.c_str();
  char* end = nullptr;
  errno = 0;
  float v = std::strtof(s, &end);
  // The number must fill the whole value: "12px" stops at 'p' and fails, and an empty value fails
  // because nothing was read.
  if (end == s || *end != '\0' || errno != 0) fail("parameter " + key + "=" + it->second + " is not a number");
  return v;
}

int Params::integer(const std::string& key, int def) const {
  float v = num(key, float(def));
  // Going to int and back drops any fraction: 2.5 becomes 2 and is refused, while "3.0" passes as
  // 3.
  if (float(int(v)) != v) fail("parameter " + key + " must be a whole number");
  return int(v);
}

void Params::checkAllUsed() const {
  for (const auto& [k, v] : kv_)
    if (!used_.count(k)) fail("unknown parameter " + k + "=" + v);
}

std::vector<std::string> splitWords(const std::string& line, const std::string& where) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    // A '#' starts a comment only where a word would begin, so color=#fff keeps its value.
    if (i >= line.size() || line[i] == '#') break;
    std::string word;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') {
      if (line[i] == '"') {
        size_t close = line.find('"', i + 1);
        if (close == std::string::npos) throw ArtError(where + ": unterminated quote");
        // Quoted text joins the word around it: label="Big Win" gives the single word label=Big
        // Win, and "" alone gives an empty word.
        word += line.substr(i + 1, close - i - 1);
        i = close + 1;
      } else {
        word += line[i++];
      }
    }
    out.push_back(word);
  }
  return out;
}

Manifest readManifest(const std::string& path, const std::string& displayPath) {
  std::ifstream in(path);
  if (!in) throw ArtError(displayPath + ": source file is missing");
  Manifest m;
  m.path = displayPath;
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    // getline leaves the '\r' of a CRLF line ending, which would otherwise stick to the last word.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string where = displayPath + ":" + std::to_string(lineNo);
    std::vector<std::string> w = splitWords(line, where);
    if (w.empty()) continue;
    if (m.kind.empty()) {
      if ((w[0] != "sheet" && w[0] != "pictures" && w[0] != "sounds") || w.size() != 2)
        throw ArtError(where + ": expected 'sheet <data path>', 'pictures <folder>' or 'sounds <folder>' first");
      m.kind = w[0];
      m.output = w[1];
      if (m.output.find("..") != std::string::npos || m.output.front() == '/')
        throw ArtError(where + ": output " + m.output + " must stay inside data/");
      continue;
    }
    if (w.size() < 2) throw ArtError(where + ": expected '<name> <generator> key=value ...'");
    std::map<std::string, std::string> kv;
    for (size_t k = 2; k < w.size(); ++k) {
      // The first '=' splits, so a value may be empty or hold further '=' signs, but a key may not
      // be empty.
      size_t eq = w[k].find('=');
      if (eq == std::string::npos || eq == 0) throw ArtError(where + ": '" + w[k] + "' is not key=value");
      std::string key = w[k].substr(0, eq);
      if (kv.count(key)) throw ArtError(where + ": parameter " + key + " given twice");
      kv[key] = w[k].substr(eq + 1);
    }
    m.items.push_back(Item{w[0], w[1], Params(where, std::move(kv)), where});
  }
  if (m.kind.empty()) throw ArtError(displayPath + ": empty source, nothing to build");
  return m;
}

}  // namespace art
