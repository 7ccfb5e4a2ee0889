// Starting the process's one embedded JVM through a run-time opened libjvm.
#include "game/platform/android/EmbeddedJvm.h"

#include <dlfcn.h>

#include <cstdlib>
#include <mutex>

#include "engine/core/Log.h"

namespace Supports {

namespace {

// Keeps the process's single JVM and the class path it was started with behind one mutex. Start
// holds the lock throughout, so two threads cannot both create a machine: the second one waits and
// then finds the first one's. A new machine takes three steps, opening libjvm, finding its
// creation function and calling it, and each reports its own failure text.
std::mutex g_mutex;
JavaVM* g_vm = nullptr;
std::vector<std::string> g_classpath;

// Puts a colon between entries and none at the ends: "a.jar" and "b.jar" give "a.jar:b.jar".
std::string Joined(const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& p : parts) out += (out.empty() ? "" : ":") + p;
    return out;
}

}  // namespace

std::string EmbeddedJvm::DefaultLibjvm() {
    // A JAVA_HOME that is set but empty counts as not set.
    if (const char* home = std::getenv("JAVA_HOME"); home && *home) return std::string(home) + "/lib/server/libjvm.so";
#if defined(SUITSTORM_LIBJVM)
    return SUITSTORM_LIBJVM;
#else
    return "libjvm.so";
#endif
}

JavaVM* EmbeddedJvm::Running() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_vm;
}

JavaVM* EmbeddedJvm::Start(const Options& options, std::string* error) {
    std::lock_guard<std::mutex> lock(g_mutex);
    // The caller may pass no error string, so the text is stored only when there is one.
    auto fail = [&](std::string why) -> JavaVM* {
        if (error) *error = std::move(why);
        return nullptr;
    };
    if (g_vm) {
        // A class path is fixed when the machine starts, so a different one cannot be served. The
        // comparison includes the order of entries.
        if (options.classpath != g_classpath) return fail("a JVM with another class path already runs in this process");
        return g_vm;
    }
    const std::string lib = options.libjvm.empty() ? DefaultLibjvm() : options.libjvm;
    void* handle = dlopen(lib.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (!handle) return fail("cannot open " + lib + ": " + dlerror());
    using CreateFn = jint (*)(JavaVM**, void**, void*);
    auto create = reinterpret_cast<CreateFn>(dlsym(handle, "JNI_CreateJavaVM"));
    if (!create) return fail(lib + " has no JNI_CreateJavaVM");

    // -Xrs: the game keeps its own signal handlers (and the address sanitizer its own); the serial
    // collector and the interpreter keep the machine small and quiet under the sanitizers.
    std::vector<std::string> texts = {"-Djava.class.path=" + Joined(options.classpath), "-Xrs", "-XX:+UseSerialGC",
                                      "-Xint", "-Xss2m"};
    std::vector<JavaVMOption> jvmOptions(texts.size());
    // The options point into the strings of `texts`, which must neither change nor go away before
    // the create call returns.
    for (size_t i = 0; i < texts.size(); ++i) jvmOptions[i].optionString = texts[i].data();
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = static_cast<jint>(jvmOptions.size());
    args.options = jvmOptions.data();
    // An option this libjvm does not know makes the start fail instead of being skipped.
    args.ignoreUnrecognized = JNI_FALSE;
    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    const jint rc = create(&vm, reinterpret_cast<void**>(&env), &args);
    if (rc != JNI_OK) return fail("the JVM did not start (JNI_CreateJavaVM answered " + std::to_string(rc) + ")");
    // Remembered only after success, so a failed start leaves Running() null.
    g_vm = vm;
    g_classpath = options.classpath;
    engine::logDebug("#EmbeddedJvm::Start, a JVM runs with class path " + Joined(options.classpath));
    return vm;
}

}  // namespace Supports
