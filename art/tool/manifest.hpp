// The source files that say what to build: one directive line, then one line per item:
//   <name> <generator> key=value ...
// Names and values may be double-quoted to hold spaces.
#pragma once
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace art {

// Every failure the tool reports: it names the source and the problem.
struct ArtError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Params {
 public:
  Params(std::string where, std::map<std::string, std::string> kv) : where_(std::move(where)), kv_(std::move(kv)) {}
  float num(const std::string& key, float def) const;
  int integer(const std::string& key, int def) const;
  std::string str(const std::string& key, const std::string& def) const;
  bool has(const std::string& key) const { return kv_.count(key) != 0; }
  const std::string& where() const { return where_; }
  // Parameters a generator never asked for are typos in the source.
  void checkAllUsed() const;
  [[noreturn]] void fail(const std::string& what) const;

 private:
  std::string where_;
  std::map<std::string, std::string> kv_;
  mutable std::set<std::string> used_;
};

struct Item {
  std::string name;
  std::string generator;
  Params params;
  std::string where;  // "file:line"
};

struct Manifest {
  std::string path;  // the source file, as given
  std::string kind;  // "sheet", "pictures" or "sounds"
  std::string output;  // sheet: data path without extension; pictures/sounds: data folder
  std::vector<Item> items;
};

Manifest readManifest(const std::string& path, const std::string& displayPath);
std::vector<std::string> splitWords(const std::string& line, const std::string& where);

}  // namespace art
