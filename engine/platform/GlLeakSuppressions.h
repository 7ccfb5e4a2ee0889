// Mesa's software GL driver keeps a few small allocations for good when a context goes away, and
// unloads itself at SDL's shutdown, which leaves LeakSanitizer without names to suppress them by.
// Including this in exactly ONE source file of a program or test executable built with sanitizers pins the driver's libraries (so
// their frames keep names) and suppresses leaks reported inside them, and only there.
#pragma once

#include <dlfcn.h>

namespace gl_test_support {

inline const bool kDriversPinned = [] {
    const char* libs[] = {"libEGL_mesa.so.0", "libglapi.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"};
    for (const char* l : libs) dlopen(l, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
    return true;
}();

}  // namespace gl_test_support

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libEGL_mesa.so\n"
           "leak:libglapi.so\n"
           "leak:swrast_dri.so\n"
           "leak:libLLVM\n"
           "leak:libgallium\n"
           "leak:libdbus-1.so\n";  // SDL's desktop session bus, under X
}
