// A facade whose Android services talk to the Java stand-in of the platform library in this
// process's embedded JVM, with hooks into the stand-in (its recorded calls, its answers) and a
// count of the JVM's live local references. Tests skip, with the reason, where there is no JVM.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "game/foundation/GameWorld.h"
#include "game/platform/PlatformSDK.h"
#include "game/platform/android/AndroidSDKImpl.h"

#if defined(SUITSTORM_HAVE_JNI)
#include <jvmti.h>

#include "game/platform/android/EmbeddedJvm.h"
#include "game/platform/android/JniJavaBridge.h"

namespace jvm_test {

// One bridge for the whole run: the process has one JVM.
inline std::shared_ptr<Supports::JniJavaBridge>& SharedBridge() {
    // Starts out empty and is filled by the first SetUp that gets a JVM running; later tests reuse
    // it. If the start fails it stays empty, so the next test tries again.
    static std::shared_ptr<Supports::JniJavaBridge> bridge;
    return bridge;
}

// Works from the UTF-16 units because JNI's own UTF functions give modified UTF-8, which writes a
// character above U+FFFF as two three-byte surrogates and would not match the literals in the
// tests.
inline std::string Utf8(JNIEnv* e, jstring s) {
    std::string out;
    const jsize n = e->GetStringLength(s);
    const jchar* c = e->GetStringChars(s, nullptr);
    for (jsize i = 0; i < n; ++i) {
        uint32_t cp = c[i];
        // Joins a surrogate pair and steps past its second unit. For 🎉 the units D83C DF89 give
        // 0x10000 + (0x3C << 10) + 0x389 = 0x1F389. The check on i + 1 keeps a high surrogate at
        // the very end from reading past the string.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n) cp = 0x10000 + ((cp - 0xD800) << 10) + (c[++i] - 0xDC00);
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            // For é, 0xE9, the top bits give 0xC0 | 3 = 0xC3 and the low six give 0x80 | 0x29 =
            // 0xA9.
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    e->ReleaseStringChars(s, c);
    return out;
}

class JvmTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!SharedBridge()) {
            std::string error;
            Supports::EmbeddedJvm::Options options;
            options.classpath = Classpath();
            JavaVM* vm = Supports::EmbeddedJvm::Start(options, &error);
            // The skip returns from SetUp at once, leaving env and plexory null, which TearDown
            // checks before it touches Java.
            if (!vm) GTEST_SKIP() << "no JVM to run the Java side in: " << error;
            SharedBridge() = std::make_shared<Supports::JniJavaBridge>(vm);
        }
        bridge = SharedBridge();
        env = bridge->env();
        // A global reference, so the class stays valid until TearDown deletes it, whatever local
        // frames come and go in between.
        plexory = static_cast<jclass>(env->NewGlobalRef(env->FindClass("com/zentrok/plexory/Plexory")));
        ASSERT_NE(plexory, nullptr) << "the stand-in is not on the class path";
        // The answers are static Java fields in a JVM that outlives the test, so each test sets
        // them again to undo what an earlier one changed.
        SetAnswer("supportsAchievementAnswer", true);
        SetAnswer("supportsLeaderboardAnswer", false);
        SetAnswer("adsAvailableAnswer", true);

        GameWorld::set(&world);
        GameWorld::setSettings(&settings);
        auto b = bridge;
        // Must be in place before Instance is called below, so that the facade is built around the
        // Android implementation; the cast and its assertion confirm that it was.
        Supports::PlatformSDK::SetImplFactory([b] { return std::make_unique<Supports::AndroidSDKImpl>(b); });
        sdk = Supports::PlatformSDK::Instance();
        impl = dynamic_cast<Supports::AndroidSDKImpl*>(&sdk->impl());
        ASSERT_NE(impl, nullptr);
        TakeCalls();  // the facade's own set-up
    }
    void TearDown() override {
        Supports::PlatformSDK::SetImplFactory(nullptr);
        if (env && plexory) {
            // Java threads may still be answering, and they must finish before the world is
            // withdrawn and the fixture destroyed.
            AwaitAnswers();
            TakeCalls();
            env->DeleteGlobalRef(plexory);
        }
        // The world and settings are members of this fixture, so the global pointers to them must
        // be cleared before they die.
        GameWorld::set(nullptr);
        GameWorld::setSettings(nullptr);
    }

    static std::vector<std::string> Classpath() {
        std::vector<std::string> parts;
        std::string cp = SUITSTORM_TEST_ANDROID_CLASSPATH;
        // Splits at colons and drops empty entries: "a.jar::b" gives a.jar and b, and an empty
        // string gives no parts.
        for (size_t start = 0; start <= cp.size();) {
            size_t end = cp.find(':', start);
            if (end == std::string::npos) end = cp.size();
            if (end > start) parts.push_back(cp.substr(start, end - start));
            start = end + 1;
        }
        return parts;
    }

    // Every call the stand-in recorded since the last take.
    std::vector<std::string> TakeCalls() {
        // The frame releases the string reference when it is popped; the text has been copied to a
        // std::string by then.
        env->PushLocalFrame(4);
        auto text = static_cast<jstring>(
            env->CallStaticObjectMethod(plexory, env->GetStaticMethodID(plexory, "takeCalls", "()Ljava/lang/String;")));
        std::string all = Utf8(env, text);
        env->PopLocalFrame(nullptr);
        std::vector<std::string> calls;
        // The check for empty text makes "no calls" an empty list and not a list with one empty
        // call.
        for (size_t start = 0; !all.empty() && start <= all.size();) {
            size_t end = all.find('\n', start);
            if (end == std::string::npos) end = all.size();
            calls.push_back(all.substr(start, end - start));
            start = end + 1;
        }
        return calls;
    }
    void SetAnswer(const char* field, bool value) {
        env->SetStaticBooleanField(plexory, env->GetStaticFieldID(plexory, field, "Z"), value);
    }
    void AnswerMessageBox(bool accept, bool fromOwnThread) {
        env->CallStaticVoidMethod(plexory, env->GetStaticMethodID(plexory, "answerMessageBox", "(ZZ)V"), accept,
                                  fromOwnThread);
        // On return the answer has been made even if another thread sent it, so a single Frame is
        // enough to deliver it.
        AwaitAnswers();
    }
    void AnswerRateUs(int option, bool fromOwnThread) {
        env->CallStaticVoidMethod(plexory, env->GetStaticMethodID(plexory, "answerRateUs", "(IZ)V"), option, fromOwnThread);
        AwaitAnswers();
    }
    // Until every answer the stand-in sends from its own threads has been made.
    void AwaitAnswers() {
        env->CallStaticVoidMethod(plexory, env->GetStaticMethodID(plexory, "awaitAnswers", "()V"));
        ASSERT_FALSE(env->ExceptionCheck());
    }
    // Steps the world once, which is when waiting answers reach the game, on the thread that calls
    // this.
    void Frame() { world.step(1 / 60.f); }

    // The JVM's live local references, every thread's, as its heap walk reports them.
    int LiveLocalReferences() {
        jvmtiEnv* ti = nullptr;
        if (bridge->vm()->GetEnv(reinterpret_cast<void**>(&ti), JVMTI_VERSION_1_2) != JNI_OK) return -1;
        jvmtiCapabilities caps{};
        // FollowReferences requires this capability even though nothing is tagged here.
        caps.can_tag_objects = 1;
        ti->AddCapabilities(&caps);
        // Static so that the callback can reach it without a capture, as only a lambda that
        // captures nothing converts to the function pointer JVMTI takes. It is reset on each call.
        static int counted;
        counted = 0;
        jvmtiHeapCallbacks callbacks{};
        callbacks.heap_reference_callback = [](jvmtiHeapReferenceKind kind, const jvmtiHeapReferenceInfo*, jlong, jlong,
                                               jlong, jlong*, jlong*, jint, void*) -> jint {
            if (kind == JVMTI_HEAP_REFERENCE_JNI_LOCAL) ++counted;
            return 0;  // roots only
        };
        const jvmtiError err = ti->FollowReferences(0, nullptr, nullptr, &callbacks, nullptr);
        ti->DisposeEnvironment();
        // A walk that failed reports -1 and not the part it had counted.
        return err == JVMTI_ERROR_NONE ? counted : -1;
    }

    std::shared_ptr<Supports::JniJavaBridge> bridge;
    JNIEnv* env = nullptr;
    jclass plexory = nullptr;
    engine::SettingsStore settings;
    engine::World world;
    // Neither this nor impl is owned by the test: impl points into the facade.
    Supports::PlatformSDK* sdk = nullptr;
    Supports::AndroidSDKImpl* impl = nullptr;
};

}  // namespace jvm_test
#endif
