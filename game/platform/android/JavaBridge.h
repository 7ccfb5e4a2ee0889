// The narrow seam between the Android services and the Java side: find a class, call a static
// method with boxed arguments, build a java.util.HashMap, read a static field, make one of our own
// glue objects. AndroidSDKImpl sees only this; JniJavaBridge is the real one over JNI.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Supports {

// A Java object or class the bridge keeps alive (a global reference) for as long as any copy of
// the handle lives. `className` is the Java name ("java.util.HashMap"), kept for lookups and logs.
struct JavaRef {
    virtual ~JavaRef() = default;
    std::string className;
};
using JavaHandle = std::shared_ptr<JavaRef>;

// One argument, in the kind the Java method takes: a primitive int is not a java.lang.Integer, and
// the method is found by these kinds.
struct JavaArg {
    enum class Kind { Null, String, Int, Long, Integer, Boolean, Object, LongArray, IntArray };

    static JavaArg Null() { return Of(Kind::Null); }
    static JavaArg String(std::string text) {
        JavaArg a = Of(Kind::String);
        a.text = std::move(text);
        return a;
    }
    // A primitive int.
    static JavaArg Int(int32_t value) {
        JavaArg a = Of(Kind::Int);
        a.number = value;
        return a;
    }
    // A primitive long.
    static JavaArg Long(int64_t value) {
        JavaArg a = Of(Kind::Long);
        a.number = value;
        return a;
    }
    // A java.lang.Integer.
    static JavaArg Integer(int32_t value) {
        JavaArg a = Of(Kind::Integer);
        a.number = value;
        return a;
    }
    // A java.lang.Boolean.
    static JavaArg Boolean(bool value) {
        JavaArg a = Of(Kind::Boolean);
        a.flag = value;
        return a;
    }
    // An object the bridge made; an empty handle passes null.
    static JavaArg Object(JavaHandle object) {
        JavaArg a = Of(object ? Kind::Object : Kind::Null);
        a.object = std::move(object);
        return a;
    }
    static JavaArg LongArray(std::vector<int64_t> values) {
        JavaArg a = Of(Kind::LongArray);
        a.longs = std::move(values);
        return a;
    }
    static JavaArg IntArray(std::vector<int32_t> values) {
        JavaArg a = Of(Kind::IntArray);
        a.ints = std::move(values);
        return a;
    }

    static JavaArg Of(Kind k) {
        JavaArg a;
        a.kind = k;
        return a;
    }

    Kind kind = Kind::Null;
    std::string text;
    int64_t number = 0;
    bool flag = false;
    JavaHandle object;
    std::vector<int64_t> longs;
    std::vector<int32_t> ints;
};

// Calls come from the game thread. A failure (a class or method that is not there, an exception
// thrown by Java) is written as one error line and answered with an empty handle or false; the
// exception is cleared, so the next call works.
class JavaBridge {
public:
    virtual ~JavaBridge() = default;

    // `name` in Java's dotted form ("com.zentrok.plexory.Plexory").
    virtual JavaHandle FindClass(const std::string& name) = 0;
    // The public static method of that name whose parameters accept `args`.
    virtual void CallStatic(const JavaHandle& cls, const std::string& method, const std::vector<JavaArg>& args) = 0;
    virtual bool CallStaticBool(const JavaHandle& cls, const std::string& method, const std::vector<JavaArg>& args) = 0;
    // A new java.util.HashMap with every pair put in the map's enumeration order.
    virtual JavaHandle NewHashMap(const std::map<std::string, std::string>& pairs) = 0;
    // The value of a public static field, whatever its declared type.
    virtual JavaHandle GetStaticField(const std::string& className, const std::string& field) = 0;
    // One of the game's own glue objects: made with its no-argument constructor, or with the one
    // taking a long `peer` that its native methods hand back to us.
    virtual JavaHandle NewGlueObject(const std::string& className) = 0;
    virtual JavaHandle NewGlueObject(const std::string& className, int64_t peer) = 0;
};

}  // namespace Supports
