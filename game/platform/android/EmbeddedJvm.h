// A Java virtual machine started inside this process, for the desktop: the tests and the
// demonstration of the Android services run the Java side in it. On a phone the system's machine
// is used instead. libjvm is opened at run time, so a program built with a JDK still starts on a
// machine without one.
#pragma once

#include <jni.h>

#include <string>
#include <vector>

namespace Supports {

class EmbeddedJvm {
public:
    struct Options {
        std::vector<std::string> classpath;
        // Empty: $JAVA_HOME/lib/server/libjvm.so, else the one the build found.
        std::string libjvm;
    };

    // The one machine of the process: a process can start a JVM once only, so the first call
    // starts it and later calls return it if their class path is the same. Null, with `error` set,
    // when libjvm cannot be opened or the machine does not start.
    static JavaVM* Start(const Options& options, std::string* error);
    // The machine started earlier, or null.
    static JavaVM* Running();
    // Where libjvm is looked for when Options::libjvm is empty.
    static std::string DefaultLibjvm();
};

}  // namespace Supports
