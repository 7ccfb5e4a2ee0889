// Folder bases of the asset loader and the conversion of its addresses into request addresses.
#include "game/assets/PathUtil.h"

#include "engine/io/Files.h"
#include "engine/io/Paths.h"

PathUtil PathUtil::From(engine::Paths& paths) {
    PathUtil p;
    p.streamingAssetPath = paths.shippedDataDir() + "/";
    p.persistentDataDir = paths.writableDataDir();
    p.persistentDataPath = "file://" + p.persistentDataDir + "/";
    p.temporaryCachePath = "file://" + paths.cacheDir() + "/";
    return p;
}

std::string RequestAddress(const std::string& address) {
    constexpr std::string_view kScheme = "file://";
    // The bases are joined as plain text, so a folder with a space or a '%' in its name would not
    // survive as a URL: take the path back out and escape it properly.
    if (address.starts_with(kScheme)) {
        std::string path = address.substr(kScheme.size());
        if (path.starts_with("/")) return engine::fileUrl(path);
        return address;
    }
    if (address.starts_with("/")) return engine::fileUrl(address);
    return address;
}
