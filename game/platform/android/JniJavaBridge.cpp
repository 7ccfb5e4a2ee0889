// The JNI side of the Java bridge: references, method lookup by argument kinds, text conversion,
// and the native methods of the J2C glue classes.
#include "game/platform/android/JniJavaBridge.h"

#include <atomic>
#include <optional>
#include <vector>

#include "engine/core/Log.h"
#include "engine/ui/RichText.h"
#include "game/platform/android/AndroidJ2C.h"

namespace Supports {

namespace {

// A global reference, released on whichever thread drops the last handle.
struct JniRef : JavaRef {
    // Both stay null until Keep fills them, and a reference lacking either has nothing to release.
    JavaVM* vm = nullptr;
    jobject global = nullptr;
    ~JniRef() override {
        JNIEnv* e = nullptr;
        if (!global || !vm) return;
        // A JNIEnv belongs to one thread, so the current thread's own is fetched, and a thread the
        // JVM does not know yet is attached first.
        if (vm->GetEnv(reinterpret_cast<void**>(&e), JNI_VERSION_1_6) != JNI_OK &&
            vm->AttachCurrentThread(reinterpret_cast<void**>(&e), nullptr) != JNI_OK)
            return;
        e->DeleteGlobalRef(global);
    }
};

// JNI's FindClass wants slashes where Java names have dots: "java.util.HashMap" becomes
// "java/util/HashMap".
std::string Slashed(std::string name) {
    for (char& c : name)
        if (c == '.') c = '/';
    return name;
}

// Java strings are UTF-16; JNI's own "UTF" is a modified form that mangles NUL and characters
// outside the basic plane, so text is converted here, never through NewStringUTF.
std::u16string Utf16(const std::string& s) {
    std::u16string out;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The replacement character stands unless a sequence decodes, so a stray continuation byte
        // or an impossible lead byte yields it with a length of one.
        uint32_t cp = 0xFFFD;
        size_t len = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c >> 5) == 0x6) {
            len = 2;
        } else if ((c >> 4) == 0xE) {
            len = 3;
        } else if ((c >> 3) == 0x1E) {
            len = 4;
        }
        if (len > 1) {
            // A sequence cut off by the end of the text gives U+FFFD for its lead byte alone, and
            // decoding goes on with the byte after it. Reading the full length would run past the
            // string.
            if (i + len > s.size()) {
                len = 1;
            } else {
                // Keeps the payload bits of the lead byte: for lengths 2, 3 and 4 the mask is
                // 0x1F, 0x0F and 0x07.
                cp = c & (0xFF >> (len + 1));
                for (size_t k = 1; k < len; ++k) {
                    const unsigned char n = static_cast<unsigned char>(s[i + k]);
                    if ((n >> 6) != 0x2) {
                        cp = 0xFFFD;
                        // Skips just the bytes that fitted, so the one that broke the sequence is
                        // decoded afresh: E2 82 41 gives U+FFFD and then the letter A.
                        len = k;
                        break;
                    }
                    // Six more bits per continuation byte: F0 9F 98 80 grows from 0 through 0x1F
                    // and 0x7D8 to 0x1F600.
                    cp = (cp << 6) | (n & 0x3F);
                }
            }
        } else if (c >= 0x80) {
            cp = 0xFFFD;
        }
        i += len;
        // Numbers past U+10FFFF and surrogates written out as UTF-8 are not characters; letting a
        // surrogate through would leave half a pair in the UTF-16 text.
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
        if (cp >= 0x10000) {
            // Splits the twenty bits above the basic plane into a surrogate pair: U+1F600 leaves
            // 0xF600, which gives D83D and DE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

// The length is passed along and counts UTF-16 units, so a NUL inside the text survives. The
// result is a local reference that lives in the caller's frame.
jstring NewString(JNIEnv* e, const std::string& s) {
    const std::u16string u = Utf16(s);
    return e->NewString(reinterpret_cast<const jchar*>(u.data()), static_cast<jsize>(u.size()));
}

// The way back from Java to UTF-8. A null string, or one whose characters JNI cannot provide,
// comes out empty.
std::string Text(JNIEnv* e, jstring s) {
    if (!s) return {};
    const jsize n = e->GetStringLength(s);
    const jchar* chars = e->GetStringChars(s, nullptr);
    if (!chars) return {};
    std::string out;
    for (jsize i = 0; i < n; ++i) {
        uint32_t cp = chars[i];
        // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The
        // bound on i + 1 keeps the look ahead inside the string.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n && chars[i + 1] >= 0xDC00 && chars[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (chars[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            // Half a pair has no UTF-8 form, so it becomes the replacement character.
            cp = 0xFFFD;
        }
        engine::appendUtf8(out, static_cast<char32_t>(cp));
    }
    e->ReleaseStringChars(s, chars);
    return out;
}

// The Java name of a class ("java.lang.String", "int", "[J").
std::string ClassName(JNIEnv* e, jclass cls) {
    // The name comes from Class.getName. The references are deleted at the end because Resolve
    // asks once per parameter inside a single frame.
    jclass classClass = e->FindClass("java/lang/Class");
    jmethodID getName = e->GetMethodID(classClass, "getName", "()Ljava/lang/String;");
    auto name = static_cast<jstring>(e->CallObjectMethod(cls, getName));
    std::string out = Text(e, name);
    e->DeleteLocalRef(name);
    e->DeleteLocalRef(classClass);
    return out;
}

// Builds the argument part of Resolve's cache key and of its error line, so int and Integer need
// different names. An Object argument must hold a handle here; JavaArg::Object sees to that by
// turning an empty one into Null.
std::string KindKey(const JavaArg& a) {
    switch (a.kind) {
        case JavaArg::Kind::Null: return "null";
        case JavaArg::Kind::String: return "String";
        case JavaArg::Kind::Int: return "int";
        case JavaArg::Kind::Long: return "long";
        case JavaArg::Kind::Integer: return "Integer";
        case JavaArg::Kind::Boolean: return "Boolean";
        case JavaArg::Kind::Object: return a.object->className;
        case JavaArg::Kind::LongArray: return "long[]";
        case JavaArg::Kind::IntArray: return "int[]";
    }
    return "?";
}

// Converts one argument inside the caller's local frame.
jvalue Value(JNIEnv* e, const JavaArg& a) {
    jvalue v{};
    switch (a.kind) {
        case JavaArg::Kind::Null: v.l = nullptr; break;
        case JavaArg::Kind::String: v.l = NewString(e, a.text); break;
        case JavaArg::Kind::Int: v.i = static_cast<jint>(a.number); break;
        case JavaArg::Kind::Long: v.j = static_cast<jlong>(a.number); break;
        case JavaArg::Kind::Integer: {
            jclass c = e->FindClass("java/lang/Integer");
            // The Java parameter is an object, so the number is boxed through Integer.valueOf. The
            // cast matters because the call is variadic and reads exactly a jint for "I".
            v.l = e->CallStaticObjectMethod(c, e->GetStaticMethodID(c, "valueOf", "(I)Ljava/lang/Integer;"),
                                            static_cast<jint>(a.number));
            break;
        }
        case JavaArg::Kind::Boolean: {
            jclass c = e->FindClass("java/lang/Boolean");
            v.l = e->CallStaticObjectMethod(c, e->GetStaticMethodID(c, "valueOf", "(Z)Ljava/lang/Boolean;"),
                                            static_cast<jboolean>(a.flag));
            break;
        }
        case JavaArg::Kind::Object: v.l = JniJavaBridge::Object(a.object); break;
        case JavaArg::Kind::LongArray: {
            jlongArray arr = e->NewLongArray(static_cast<jsize>(a.longs.size()));
            // JNI's jlong need not be the same C++ type as int64_t even at equal width, so the
            // values are copied into a vector of the type the call takes.
            std::vector<jlong> copy(a.longs.begin(), a.longs.end());
            e->SetLongArrayRegion(arr, 0, static_cast<jsize>(copy.size()), copy.data());
            v.l = arr;
            break;
        }
        case JavaArg::Kind::IntArray: {
            jintArray arr = e->NewIntArray(static_cast<jsize>(a.ints.size()));
            std::vector<jint> copy(a.ints.begin(), a.ints.end());
            e->SetIntArrayRegion(arr, 0, static_cast<jsize>(copy.size()), copy.data());
            v.l = arr;
            break;
        }
    }
    return v;
}

// Whether a parameter of class `param` (named `paramName`) takes the argument.
bool Accepts(JNIEnv* e, jclass param, const std::string& paramName, const JavaArg& a) {
    // Asks whether a value of `cls` can be passed as `param`, so wider parameters match too: one
    // of type java.lang.Object takes a String as well as an Integer.
    auto assignable = [&](const char* cls) {
        jclass c = e->FindClass(cls);
        const bool ok = e->IsAssignableFrom(c, param);
        e->DeleteLocalRef(c);
        return ok;
    };
    // Class.getName gives primitives as bare words such as "int". The result matters for a null
    // argument, which fits any parameter but a primitive.
    const bool primitive = paramName.find('.') == std::string::npos && paramName[0] != '[' &&
                           (paramName == "int" || paramName == "long" || paramName == "boolean" || paramName == "byte" ||
                            paramName == "short" || paramName == "char" || paramName == "float" || paramName == "double");
    switch (a.kind) {
        case JavaArg::Kind::Null: return !primitive;
        case JavaArg::Kind::String: return assignable("java/lang/String");
        // Primitives must match exactly: an Int argument does not widen to a long parameter.
        case JavaArg::Kind::Int: return paramName == "int";
        case JavaArg::Kind::Long: return paramName == "long";
        case JavaArg::Kind::Integer: return assignable("java/lang/Integer");
        case JavaArg::Kind::Boolean: return assignable("java/lang/Boolean");
        case JavaArg::Kind::Object: {
            // Goes by the object's runtime class, so a parameter declared as one of its base
            // classes or interfaces matches as well.
            jclass c = e->GetObjectClass(JniJavaBridge::Object(a.object));
            const bool ok = e->IsAssignableFrom(c, param);
            e->DeleteLocalRef(c);
            return ok;
        }
        // Class.getName writes long[] as "[J" and int[] as "[I".
        case JavaArg::Kind::LongArray: return paramName == "[J";
        case JavaArg::Kind::IntArray: return paramName == "[I";
    }
    return false;
}

// --- the glue's native methods (any thread Java chose) --------------------------------------------

void JNICALL AdsResult(JNIEnv* e, jclass, jint type, jstring unit, jboolean ret) {
    // The text is converted right here, because the jstring is a local reference that ends with
    // this native call while the event runs later on the game thread.
    AndroidPlatformJ2C::OnAdsResult(type, Text(e, unit), ret == JNI_TRUE);
}
void JNICALL AdsReady(JNIEnv* e, jclass, jint type, jstring unit) { AndroidPlatformJ2C::OnAdsReady(type, Text(e, unit)); }
void JNICALL AdsFailed(JNIEnv* e, jclass, jint type, jstring unit) { AndroidPlatformJ2C::OnAdsFailed(type, Text(e, unit)); }
void JNICALL AdsShown(JNIEnv* e, jclass, jint type, jstring unit) { AndroidPlatformJ2C::OnAdsShown(type, Text(e, unit)); }
void JNICALL AdsClicked(JNIEnv* e, jclass, jint type, jstring unit) { AndroidPlatformJ2C::OnAdsClicked(type, Text(e, unit)); }
void JNICALL AdsDismissed(JNIEnv* e, jclass, jint type, jstring unit) {
    AndroidPlatformJ2C::OnAdsDismissed(type, Text(e, unit));
}
// The peer is the number given to the glue object's constructor; Deliver uses it to find the C++
// listener.
void JNICALL BoxResult(JNIEnv*, jclass, jlong peer, jboolean accept) { MessageBoxJ2C::Deliver(peer, accept == JNI_TRUE); }
void JNICALL RateUsResult(JNIEnv*, jclass, jlong peer, jint option) { RateUsDialogJ2C::Deliver(peer, option); }

// Ties one glue class's native methods to the functions above. A missing class or a mismatched
// signature leaves a Java exception pending, which is cleared here so that the next registration
// can still use JNI.
bool Register(JNIEnv* e, const char* className, const JNINativeMethod* methods, jint count) {
    jclass cls = e->FindClass(Slashed(className).c_str());
    if (!cls) {
        e->ExceptionClear();
        engine::logError(std::string("#JavaBridge::RegisterJ2CNatives, the glue class ") + className + " is missing");
        return false;
    }
    const bool ok = e->RegisterNatives(cls, methods, count) == JNI_OK;
    if (!ok) {
        e->ExceptionClear();
        engine::logError(std::string("#JavaBridge::RegisterJ2CNatives, the native methods of ") + className +
                         " do not match");
    }
    e->DeleteLocalRef(cls);
    return ok;
}

// Atomic because the thread that loads the library stores it and another may read it.
std::atomic<JavaVM*> g_systemVm{nullptr};

}  // namespace

// Null until JNI_OnLoad has run, and in builds without that function.
JavaVM* AndroidJavaVM() { return g_systemVm.load(); }

// The natives are registered at once, before any glue object exists that could call them. The
// outcome is not kept: a failure is logged and the bridge is still made. The machine must not be
// null, since env() uses it straight away.
JniJavaBridge::JniJavaBridge(JavaVM* vm) : vm_(vm) { RegisterJ2CNatives(env()); }

// Gives the current thread's environment, attaching the thread on its first visit. Null means the
// attaching failed, and the methods here test for that.
JNIEnv* JniJavaBridge::env() {
    JNIEnv* e = nullptr;
    if (vm_->GetEnv(reinterpret_cast<void**>(&e), JNI_VERSION_1_6) == JNI_OK) return e;
    if (vm_->AttachCurrentThread(reinterpret_cast<void**>(&e), nullptr) != JNI_OK) return nullptr;
    return e;
}

// Answers null for an empty handle and for a JavaRef that this bridge did not make.
jobject JniJavaBridge::Object(const JavaHandle& handle) {
    auto* ref = dynamic_cast<JniRef*>(handle.get());
    return ref ? ref->global : nullptr;
}

// Tells whether the last JNI calls left a Java exception, and if so logs and clears it. Clearing
// comes before the toString lookup, because JNI does not allow such calls while an exception is
// pending.
bool JniJavaBridge::Failed(JNIEnv* e, const std::string& what) {
    if (!e->ExceptionCheck()) return false;
    jthrowable error = e->ExceptionOccurred();
    e->ExceptionClear();
    jclass objectClass = e->FindClass("java/lang/Object");
    jmethodID toString = e->GetMethodID(objectClass, "toString", "()Ljava/lang/String;");
    auto text = static_cast<jstring>(e->CallObjectMethod(error, toString));
    // toString may throw as well; dropping that exception keeps the promise that nothing is
    // pending when Failed returns.
    if (e->ExceptionCheck()) e->ExceptionClear();
    engine::logError("#JavaBridge::" + what + " threw " + Text(e, text));
    e->DeleteLocalRef(text);
    e->DeleteLocalRef(objectClass);
    e->DeleteLocalRef(error);
    return true;
}

// A local reference dies with its frame, so callers turn it into a global one here before they
// pop. A null local gives an empty handle, which spares them a check of their own.
JavaHandle JniJavaBridge::Keep(JNIEnv* e, jobject local, std::string className) {
    if (!local) return nullptr;
    auto ref = std::make_shared<JniRef>();
    ref->vm = vm_;
    ref->global = e->NewGlobalRef(local);
    ref->className = std::move(className);
    return ref;
}

JavaHandle JniJavaBridge::FindClass(const std::string& name) {
    JNIEnv* e = env();
    if (!e || e->PushLocalFrame(8) != JNI_OK) return nullptr;
    jclass cls = e->FindClass(Slashed(name).c_str());
    JavaHandle out;
    // Failed stands first so that a pending exception is cleared even though the class is null in
    // that case.
    if (!Failed(e, "FindClass, " + name) && cls) out = Keep(e, cls, name);
    e->PopLocalFrame(nullptr);
    return out;
}

// Finds the static method that takes these arguments and remembers it by class, name and kinds. It
// goes through reflection because JNI's direct lookup needs the full signature, return type
// included, and the arguments alone do not give that. A failed search is not remembered, so a
// repeated call searches and logs again.
const JniJavaBridge::Method* JniJavaBridge::Resolve(JNIEnv* e, jclass cls, const std::string& clsName,
                                                    const std::string& method, const std::vector<JavaArg>& args) {
    // After the class name and "#", a score call reads "submitScore(String,Integer,)". A null
    // argument has its own kind, so calls with and without a map are stored separately.
    std::string key = clsName + "#" + method + "(";
    for (const JavaArg& a : args) key += KindKey(a) + ",";
    key += ")";
    {
        // Held for the search alone; the slow reflection below runs without the lock.
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = methods_.find(key);
        if (it != methods_.end()) return &it->second;
    }
    // Every lookup object lives in this frame and goes with it.
    if (e->PushLocalFrame(32) != JNI_OK) return nullptr;
    jclass classClass = e->FindClass("java/lang/Class");
    jclass methodClass = e->FindClass("java/lang/reflect/Method");
    jmethodID getMethods = e->GetMethodID(classClass, "getMethods", "()[Ljava/lang/reflect/Method;");
    jmethodID getName = e->GetMethodID(methodClass, "getName", "()Ljava/lang/String;");
    jmethodID getModifiers = e->GetMethodID(methodClass, "getModifiers", "()I");
    jmethodID getParams = e->GetMethodID(methodClass, "getParameterTypes", "()[Ljava/lang/Class;");
    jmethodID getReturn = e->GetMethodID(methodClass, "getReturnType", "()Ljava/lang/Class;");
    constexpr jint kStatic = 0x0008;

    std::optional<Method> found;
    auto methods = static_cast<jobjectArray>(e->CallObjectMethod(cls, getMethods));
    const jsize count = methods ? e->GetArrayLength(methods) : 0;
    // Stops at the first match, so among overloads that accept the same arguments the order of
    // getMethods decides.
    for (jsize i = 0; i < count && !found; ++i) {
        jobject m = e->GetObjectArrayElement(methods, i);
        auto name = static_cast<jstring>(e->CallObjectMethod(m, getName));
        // getMethods lists public methods, instance ones included, so those without the static bit
        // are passed over.
        if (Text(e, name) == method && (e->CallIntMethod(m, getModifiers) & kStatic)) {
            auto params = static_cast<jobjectArray>(e->CallObjectMethod(m, getParams));
            // The counts are compared first, so the loop below does not read past the parameter
            // array.
            bool ok = e->GetArrayLength(params) == static_cast<jsize>(args.size());
            for (size_t k = 0; ok && k < args.size(); ++k) {
                auto p = static_cast<jclass>(e->GetObjectArrayElement(params, static_cast<jsize>(k)));
                ok = Accepts(e, p, ClassName(e, p), args[k]);
                e->DeleteLocalRef(p);
            }
            if (ok) {
                auto ret = static_cast<jclass>(e->CallObjectMethod(m, getReturn));
                const std::string r = ClassName(e, ret);
                e->DeleteLocalRef(ret);
                Method chosen;
                // A method ID is not a local reference, so it outlives the frame popped below and
                // can be cached.
                chosen.id = e->FromReflectedMethod(m);
                // JNI has a separate call function per return type, so the kind is stored with the
                // method. Array names such as "[J" contain no dot, hence the test for the leading
                // bracket.
                chosen.returns = r == "void"                             ? Returns::Void
                                 : r == "boolean"                        ? Returns::Boolean
                                 : r.find('.') != std::string::npos || r[0] == '[' ? Returns::Object
                                                                         : Returns::Other;
                found = chosen;
            }
            e->DeleteLocalRef(params);
        }
        // Deleted on each round, since a class may have far more methods than the frame has room
        // for.
        e->DeleteLocalRef(name);
        e->DeleteLocalRef(m);
    }
    // Called for its side effect: an exception left by the reflection calls is logged and cleared
    // before anything else uses JNI.
    Failed(e, "CallStatic, looking up " + clsName + "." + method);
    e->PopLocalFrame(nullptr);
    if (!found) {
        // Cuts the class name and the "#" off the key, leaving the method with its argument kinds.
        engine::logError("#JavaBridge::CallStatic, no static method " + key.substr(clsName.size() + 1) + " in " + clsName);
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // If another thread stored the same key meanwhile, emplace keeps that entry and this returns
    // it.
    return &methods_.emplace(key, *found).first->second;
}

// The common path of both static calls: resolve the method, convert the arguments, call, and check
// for an exception. It returns false when any of these steps fails, and writes `result` only for a
// method returning boolean.
bool JniJavaBridge::Invoke(const JavaHandle& cls, const std::string& method, const std::vector<JavaArg>& args,
                           bool* result) {
    if (!cls) {
        engine::logError("#JavaBridge::CallStatic, " + method + " on a class that was not found");
        return false;
    }
    JNIEnv* e = env();
    if (!e) return false;
    // This is the handle's global reference, so pushing and popping frames does not affect it.
    auto jcls = static_cast<jclass>(Object(cls));
    const Method* m = Resolve(e, jcls, cls->className, method, args);
    if (!m) return false;
    // Strings, boxed numbers and arrays made for the arguments live in this frame, as does a
    // returned object, and they go together at the end.
    if (e->PushLocalFrame(static_cast<jint>(args.size()) + 8) != JNI_OK) return false;
    std::vector<jvalue> values;
    values.reserve(args.size());
    for (const JavaArg& a : args) values.push_back(Value(e, a));
    // If building an argument threw, the Java method is not called with half-made values.
    bool ok = !Failed(e, "CallStatic, " + cls->className + "." + method + " arguments");
    if (ok) {
        switch (m->returns) {
            case Returns::Boolean: {
                const jboolean r = e->CallStaticBooleanMethodA(jcls, m->id, values.data());
                // After a throw this value means nothing, but the check below then makes Invoke
                // return false and CallStaticBool does not look at it.
                if (result) *result = r == JNI_TRUE;
                break;
            }
            case Returns::Object: e->CallStaticObjectMethodA(jcls, m->id, values.data()); break;
            case Returns::Void:
            case Returns::Other: e->CallStaticVoidMethodA(jcls, m->id, values.data()); break;
        }
        ok = !Failed(e, "CallStatic, " + cls->className + "." + method);
    }
    e->PopLocalFrame(nullptr);
    return ok;
}

void JniJavaBridge::CallStatic(const JavaHandle& cls, const std::string& method, const std::vector<JavaArg>& args) {
    Invoke(cls, method, args, nullptr);
}

bool JniJavaBridge::CallStaticBool(const JavaHandle& cls, const std::string& method, const std::vector<JavaArg>& args) {
    // Starts as false, so a method that returns something other than boolean also answers false.
    bool result = false;
    if (!Invoke(cls, method, args, &result)) return false;
    return result;
}

JavaHandle JniJavaBridge::NewHashMap(const std::map<std::string, std::string>& pairs) {
    JNIEnv* e = env();
    if (!e || e->PushLocalFrame(8) != JNI_OK) return nullptr;
    jclass cls = e->FindClass("java/util/HashMap");
    jobject map = e->NewObject(cls, e->GetMethodID(cls, "<init>", "()V"));
    jmethodID put = e->GetMethodID(cls, "put", "(Ljava/lang/Object;Ljava/lang/Object;)Ljava/lang/Object;");
    // The references are deleted pair by pair, because the frame has room for eight and the map
    // may hold many more.
    for (const auto& [key, value] : pairs) {
        jstring k = NewString(e, key);
        jstring v = NewString(e, value);
        // put returns the value it replaced as another local reference, which has to be released
        // too.
        jobject previous = e->CallObjectMethod(map, put, k, v);
        e->DeleteLocalRef(previous);
        e->DeleteLocalRef(v);
        e->DeleteLocalRef(k);
    }
    JavaHandle out;
    // An exception from any step above means no map at all, so the caller passes null rather than
    // a partly filled one.
    if (!Failed(e, "NewHashMap")) out = Keep(e, map, "java.util.HashMap");
    e->PopLocalFrame(nullptr);
    return out;
}

JavaHandle JniJavaBridge::GetStaticField(const std::string& className, const std::string& field) {
    JNIEnv* e = env();
    if (!e || e->PushLocalFrame(8) != JNI_OK) return nullptr;
    JavaHandle out;
    jclass cls = e->FindClass(Slashed(className).c_str());
    if (!Failed(e, "GetStaticField, " + className) && cls) {
        // Through reflection, so the field's declared type need not be known here.
        jclass classClass = e->FindClass("java/lang/Class");
        jclass fieldClass = e->FindClass("java/lang/reflect/Field");
        jstring name = NewString(e, field);
        // getField finds public fields, inherited ones included, and throws when there is none of
        // that name.
        jobject f = e->CallObjectMethod(cls, e->GetMethodID(classClass, "getField", "(Ljava/lang/String;)Ljava/lang/reflect/Field;"), name);
        if (!Failed(e, "GetStaticField, " + className + "." + field)) {
            // The null stands for the object, which a static field does not have. Reflection boxes
            // a primitive value, so the result is an object either way.
            jobject value = e->CallObjectMethod(f, e->GetMethodID(fieldClass, "get", "(Ljava/lang/Object;)Ljava/lang/Object;"),
                                                nullptr);
            // A field that holds null gives an empty handle without an error line.
            if (!Failed(e, "GetStaticField, " + className + "." + field) && value) {
                jclass valueClass = e->GetObjectClass(value);
                // Records the class of the value itself, not the field's declared type; a field
                // declared as a base class is kept under the subclass name, which then enters
                // Resolve's key.
                out = Keep(e, value, ClassName(e, valueClass));
            }
        }
    }
    e->PopLocalFrame(nullptr);
    return out;
}

JavaHandle JniJavaBridge::NewGlueObject(const std::string& className) {
    JNIEnv* e = env();
    if (!e || e->PushLocalFrame(8) != JNI_OK) return nullptr;
    JavaHandle out;
    jclass cls = e->FindClass(Slashed(className).c_str());
    if (!Failed(e, "NewGlueObject, " + className) && cls) {
        jmethodID init = e->GetMethodID(cls, "<init>", "()V");
        // A missing constructor is logged here and leaves a null object. The check below then
        // finds nothing pending, and Keep turns the null into an empty handle. An exception thrown
        // by the constructor itself is caught by that second check.
        jobject o = Failed(e, "NewGlueObject, " + className) ? nullptr : e->NewObject(cls, init);
        if (!Failed(e, "NewGlueObject, " + className)) out = Keep(e, o, className);
    }
    e->PopLocalFrame(nullptr);
    return out;
}

JavaHandle JniJavaBridge::NewGlueObject(const std::string& className, int64_t peer) {
    JNIEnv* e = env();
    if (!e || e->PushLocalFrame(8) != JNI_OK) return nullptr;
    JavaHandle out;
    jclass cls = e->FindClass(Slashed(className).c_str());
    if (!Failed(e, "NewGlueObject, " + className) && cls) {
        jmethodID init = e->GetMethodID(cls, "<init>", "(J)V");
        // The constructor arguments are variadic, so the peer must be exactly a jlong to match
        // "(J)V".
        jobject o = Failed(e, "NewGlueObject, " + className) ? nullptr : e->NewObject(cls, init, static_cast<jlong>(peer));
        if (!Failed(e, "NewGlueObject, " + className)) out = Keep(e, o, className);
    }
    e->PopLocalFrame(nullptr);
    return out;
}

// Binds the native methods of the three glue classes and answers true only if all of them were
// bound.
bool JniJavaBridge::RegisterJ2CNatives(JNIEnv* e) {
    // Name and signature must equal the Java declaration: "(ILjava/lang/String;Z)V" is an int, a
    // String and a boolean, returning void. The C++ function takes the same after the environment
    // and the class, so a change on one side needs the other.
    static const JNINativeMethod ads[] = {
        {const_cast<char*>("nativeOnAdsResult"), const_cast<char*>("(ILjava/lang/String;Z)V"), reinterpret_cast<void*>(&AdsResult)},
        {const_cast<char*>("nativeOnAdsReady"), const_cast<char*>("(ILjava/lang/String;)V"), reinterpret_cast<void*>(&AdsReady)},
        {const_cast<char*>("nativeOnAdsFailed"), const_cast<char*>("(ILjava/lang/String;)V"), reinterpret_cast<void*>(&AdsFailed)},
        {const_cast<char*>("nativeOnAdsShown"), const_cast<char*>("(ILjava/lang/String;)V"), reinterpret_cast<void*>(&AdsShown)},
        {const_cast<char*>("nativeOnAdsClicked"), const_cast<char*>("(ILjava/lang/String;)V"), reinterpret_cast<void*>(&AdsClicked)},
        {const_cast<char*>("nativeOnAdsDismissed"), const_cast<char*>("(ILjava/lang/String;)V"), reinterpret_cast<void*>(&AdsDismissed)},
    };
    static const JNINativeMethod box[] = {
        {const_cast<char*>("nativeOnResult"), const_cast<char*>("(JZ)V"), reinterpret_cast<void*>(&BoxResult)},
    };
    static const JNINativeMethod rate[] = {
        {const_cast<char*>("nativeOnRateUsResult"), const_cast<char*>("(JI)V"), reinterpret_cast<void*>(&RateUsResult)},
    };
    if (!e) return false;
    // The counts must equal the table sizes. In the next two lines Register stands before "&& ok",
    // so a class that fails does not keep the later ones from being registered.
    bool ok = Register(e, AndroidPlatformJ2C::kJavaClass, ads, 6);
    ok = Register(e, MessageBoxJ2C::kJavaClass, box, 1) && ok;
    ok = Register(e, RateUsDialogJ2C::kJavaClass, rate, 1) && ok;
    return ok;
}

}  // namespace Supports

#if defined(SUITSTORM_ANDROID_SDK)
// The phone loads the game as a library: the system hands its JVM over here.
extern "C" JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void*) {
    Supports::g_systemVm = vm;
    // Names the JNI version the library needs, the same one env() asks for.
    return JNI_VERSION_1_6;
}
#endif
