// The command line: any bytes as the arguments (split at zero bytes and line feeds), read by the
// program's option parser.
#include <string>
#include <vector>

#include "app/Options.h"
#include "fuzz/FuzzSupport.h"

// Cuts the input into arguments, parses them once and checks the result: error text exactly on
// refusal, bounded values on acceptance.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args;
    std::string cur;
    for (size_t i = 0; i < size; ++i) {
        char c = static_cast<char>(data[i]);
        if (c == '\0' || c == '\n') {
            args.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    // The last piece has no separator after it; "a\n" gives "a" and an empty argument, while an
    // empty input gives none.
    if (size > 0) args.push_back(cur);

    std::string error;
    auto opts = ParseOptions(args, error);
    fuzz::Check(opts.has_value() == error.empty(), "a refused command line says why, an accepted one does not");
    if (opts) {
        fuzz::Check(opts->frames >= -1 && opts->aiCount >= -1, "counts are -1 or more");
        fuzz::Check(opts->report.empty() || opts->report == "json", "the report is json or none");
        // rfind from position 0 matches only a leading "--", so "a--b" passes.
        for (const std::string* v : {&opts->dataDir, &opts->assets, &opts->audioOut, &opts->scene, &opts->screenshot})
            fuzz::Check(v->rfind("--", 0) != 0, "a folder, file or scene name is never the next option");
    }
    return 0;
}
