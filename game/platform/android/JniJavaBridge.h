// The Java bridge over the real JNI: a JavaVM (the device's, or one embedded for tests and the
// desktop demonstration), local references released after every call, methods found by the kinds
// of their arguments, and the J2C glue's native methods registered on the classes.
#pragma once

#include <jni.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "game/platform/android/JavaBridge.h"

namespace Supports {

class JniJavaBridge : public JavaBridge {
public:
    // Registers the glue's native methods if its classes are there (an error line otherwise).
    explicit JniJavaBridge(JavaVM* vm);

    JavaHandle FindClass(const std::string& name) override;
    void CallStatic(const JavaHandle& cls, const std::string& method, const std::vector<JavaArg>& args) override;
    bool CallStaticBool(const JavaHandle& cls, const std::string& method, const std::vector<JavaArg>& args) override;
    JavaHandle NewHashMap(const std::map<std::string, std::string>& pairs) override;
    JavaHandle GetStaticField(const std::string& className, const std::string& field) override;
    JavaHandle NewGlueObject(const std::string& className) override;
    JavaHandle NewGlueObject(const std::string& className, int64_t peer) override;

    // The calling thread's environment, attaching the thread on first use.
    JNIEnv* env();
    JavaVM* vm() const { return vm_; }
    // The object behind a handle (null for an empty one).
    static jobject Object(const JavaHandle& handle);

    // The native methods of AndroidPlatformJ2C, MessageBoxJ2C and RateUsDialogJ2C. False, with an
    // error line, when a glue class is missing.
    static bool RegisterJ2CNatives(JNIEnv* env);

private:
    enum class Returns { Void, Boolean, Object, Other };
    struct Method {
        jmethodID id = nullptr;
        Returns returns = Returns::Void;
    };

    // Calls with `args` converted inside one local frame; false when the call could not be made
    // or threw. `result` gets the boolean answer when the method returns one.
    bool Invoke(const JavaHandle& cls, const std::string& method, const std::vector<JavaArg>& args, bool* result);
    const Method* Resolve(JNIEnv* e, jclass cls, const std::string& clsName, const std::string& method,
                          const std::vector<JavaArg>& args);
    JavaHandle Keep(JNIEnv* e, jobject local, std::string className);
    // Describes, logs and clears a pending Java exception; true when there was one.
    bool Failed(JNIEnv* e, const std::string& what);

    JavaVM* vm_;
    std::mutex mutex_;
    std::map<std::string, Method> methods_;  // "class#name(kinds)"
};

// The system's JVM on a phone, as the library's JNI_OnLoad was handed it; null elsewhere.
JavaVM* AndroidJavaVM();

}  // namespace Supports
