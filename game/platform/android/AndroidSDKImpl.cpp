// The Android services' calls into the platform library, the vibration table and patterns.
#include "game/platform/android/AndroidSDKImpl.h"

#include "engine/core/Log.h"

namespace Supports {

// Turns the platform services into static Java calls, picked by method name and argument kinds,
// and sends vibrations to a Vibrator instead. Initialize has to run first: it finds the class that
// Call and CallBool use, creates the answer listeners with their Java twins and fills the
// vibration patterns. A dialog stores its callback in the C++ listener and passes the Java twin
// along; the answer returns through the listener's peer number. JavaVibrator, at the end, uses the
// same bridge with a glue class of its own.
AndroidSDKImpl::AndroidSDKImpl(std::shared_ptr<JavaBridge> javaBridge, std::shared_ptr<Vibrator> vibrator)
    : java_(std::move(javaBridge)), vibrator_(std::move(vibrator)) {
    // Members are initialised before this body runs, so java_ is already set and the fallback
    // shares the same bridge.
    if (!vibrator_) vibrator_ = std::make_shared<JavaVibrator>(java_);
}

// Method names are plain strings matched at run time, so a renamed Java method shows up as an
// error line, not a build error. Before Initialize bridge_ is empty, and JniJavaBridge then logs
// an error and makes no call.
void AndroidSDKImpl::Call(const char* method, std::vector<JavaArg> args) { java_->CallStatic(bridge_, method, args); }

// A failed call also answers false, so callers cannot tell "not supported" from "could not ask".
bool AndroidSDKImpl::CallBool(const char* method, std::vector<JavaArg> args) {
    return java_->CallStaticBool(bridge_, method, args);
}

// The ad kind travels as a primitive int, so the Java parameter must be int and not Integer.
std::vector<JavaArg> AndroidSDKImpl::Ad(eAdsTypes type, const std::string& unitId) {
    return {JavaArg::Int(static_cast<int32_t>(type)), JavaArg::String(unitId)};
}

void AndroidSDKImpl::Initialize() {
    // Has to come before the first Call, which goes to this class.
    bridge_ = java_->FindClass(kBridgeClass);
    // If the field cannot be read the handle is empty, and JavaArg::Object passes null to "init".
    JavaHandle activity = java_->GetStaticField(kPlayerClass, "currentActivity");
    Call("init", {JavaArg::Object(activity), JavaArg::Object(java_->NewGlueObject(AndroidPlatformJ2C::kJavaClass))});

    // The C++ listeners come before their Java twins, whose constructors take the peer number that
    // Create assigns.
    mbj2c_ = MessageBoxJ2C::Create();
    rudj2c_ = RateUsDialogJ2C::Create();
    mbj2cJava_ = java_->NewGlueObject(MessageBoxJ2C::kJavaClass, mbj2c_->peer());
    rudj2cJava_ = java_->NewGlueObject(RateUsDialogJ2C::kJavaClass, rudj2c_->peer());

    // Timings alternate between pause and vibration, starting with a pause, and the amplitude at
    // the same index belongs to each. With the default values this is 20 ms at 40, a 20 ms gap,
    // then 80 ms at 255. Both lists must stay equally long.
    successPattern = {0, lightDuration, lightDuration, heavyDuration};
    successPatternAmplitude = {0, lightAmplitude, 0, heavyAmplitude};
    // Strong first, then weaker: 80 ms at 255, a 20 ms gap, 40 ms at 120.
    warningPattern = {0, heavyDuration, lightDuration, mediumDuration};
    warningPatternAmplitude = {0, heavyAmplitude, 0, mediumAmplitude};
    // Eight entries in each list: two medium pulses, a heavy one and a light one with 20 ms gaps,
    // 240 ms in total by default.
    failurePattern = {0, mediumDuration, lightDuration, mediumDuration, lightDuration, heavyDuration, lightDuration,
                      lightDuration};
    failurePatternAmplitude = {0, mediumAmplitude, 0, mediumAmplitude, 0, heavyAmplitude, 0, lightAmplitude};
}

void AndroidSDKImpl::SilentAuthenticate() { Call("authenticateWithGamePlay"); }
bool AndroidSDKImpl::SupportAchievement() { return CallBool("supportsAchievement"); }
void AndroidSDKImpl::IncrementAchievementStep(const std::string& id) { Call("incrementAchievementStep", {JavaArg::String(id)}); }
void AndroidSDKImpl::UnlockAchievement(const std::string& id) { Call("unlockAchievement", {JavaArg::String(id)}); }
void AndroidSDKImpl::ShowAchievement() { Call("showAchievement"); }
bool AndroidSDKImpl::SupportLeaderboard() { return CallBool("supportsLeaderboard"); }

void AndroidSDKImpl::SubmitScore(const std::string& id, int32_t score) {
    // The score is boxed: the bridge looks for a parameter that accepts java.lang.Integer, and
    // JavaArg::Int would miss it.
    Call("submitScore", {JavaArg::String(id), JavaArg::Integer(score)});
}

void AndroidSDKImpl::ShowLeaderboard(const std::string& id) { Call("showLeaderboard", {JavaArg::String(id)}); }
bool AndroidSDKImpl::IsAdsAvailable(eAdsTypes type, const std::string& unit) { return CallBool("isAdsAvailable", Ad(type, unit)); }
void AndroidSDKImpl::LoadAds(eAdsTypes type, const std::string& unit) { Call("loadAds", Ad(type, unit)); }
void AndroidSDKImpl::ShowAds(eAdsTypes type, const std::string& unit) { Call("showAds", Ad(type, unit)); }
void AndroidSDKImpl::HideAds(eAdsTypes type, const std::string& unit) { Call("hideAds", Ad(type, unit)); }
void AndroidSDKImpl::EnableTestAds(bool enable) { Call("enableTest", {JavaArg::Boolean(enable)}); }

void AndroidSDKImpl::LogEvent(const std::string& name, const EventArgs& args) {
    // A null handle becomes an argument of kind Null, while an empty map still becomes a real,
    // empty HashMap.
    JavaHandle map = args ? java_->NewHashMap(*args) : nullptr;
    Call("logEvent", {JavaArg::String(name), JavaArg::Object(map)});
}

// The -1 asks for no repetition. Selection and LightImpact have no case of their own and share the
// light pulse of the default. The waveforms are empty until Initialize has filled them.
void AndroidSDKImpl::Vibrate(eVibratePredefines predefind) {
    switch (predefind) {
        case eVibratePredefines::Success: vibrator_->Waveform(successPattern, successPatternAmplitude, -1); return;
        case eVibratePredefines::Warning: vibrator_->Waveform(warningPattern, warningPatternAmplitude, -1); return;
        case eVibratePredefines::Failure: vibrator_->Waveform(failurePattern, failurePatternAmplitude, -1); return;
        case eVibratePredefines::MediumImpact: vibrator_->OneShot(mediumDuration, mediumAmplitude); return;
        case eVibratePredefines::HeavyImpact: vibrator_->OneShot(heavyDuration, heavyAmplitude); return;
        default: vibrator_->OneShot(lightDuration, lightAmplitude); return;  // also values Java made up
    }
}

void AndroidSDKImpl::Vibrate(const std::vector<int64_t>& pattern, const std::vector<int32_t>& amplitudes, int32_t repeat) {
    vibrator_->Waveform(pattern, amplitudes, repeat);
}

void AndroidSDKImpl::DisplayMessageBoxOK(const std::string& title, const std::string& message, MessageBoxCallback callback,
                                         const std::string& okText) {
    // Stored before the Java call, so that the callback is in place when the answer comes. The
    // listener is missing until Initialize has run.
    if (mbj2c_) mbj2c_->SetCallback(std::move(callback));
    Call("displayMessageBoxOk",
         {JavaArg::String(title), JavaArg::String(message), JavaArg::Object(mbj2cJava_), JavaArg::String(okText)});
}

void AndroidSDKImpl::DisplayMessageBoxOKCancel(const std::string& title, const std::string& message,
                                               MessageBoxCallback callback, const std::string& okText,
                                               const std::string& cancelText) {
    // Both kinds of box share one listener, so opening this one also replaces the callback of an
    // unanswered OK box.
    if (mbj2c_) mbj2c_->SetCallback(std::move(callback));
    Call("displayMessageBoxOkCancel", {JavaArg::String(title), JavaArg::String(message), JavaArg::Object(mbj2cJava_),
                                       JavaArg::String(okText), JavaArg::String(cancelText)});
}

void AndroidSDKImpl::ShowRateUsDialog(RateUsCallback callback) {
    // The dialog has its own listener, so a message box opened meanwhile does not disturb this
    // callback.
    if (rudj2c_) rudj2c_->SetCallback(std::move(callback));
    Call("showRateDialog", {JavaArg::Object(rudj2cJava_)});
}

void AndroidSDKImpl::RateUsNow() { Call("rateUs"); }

void AndroidSDKImpl::ShareMessage(const std::string& shareTitle, const std::string& title, const std::string& message) {
    Call("shareText", {JavaArg::String(shareTitle), JavaArg::String(title), JavaArg::String(message)});
}

void AndroidSDKImpl::ShareImage(const std::string& shareTitle, const std::string& title, const std::string& message,
                                const std::string& imagePath) {
    Call("shareImage",
         {JavaArg::String(shareTitle), JavaArg::String(title), JavaArg::String(message), JavaArg::String(imagePath)});
}

// --- the device vibrator through the glue ---------------------------------------------------------

const JavaHandle& JavaVibrator::Class() {
    // Looked up on first use and kept. A failed lookup leaves the handle empty, so the next
    // vibration tries again.
    if (!class_) class_ = bridge_->FindClass(kJavaClass);
    return class_;
}

void JavaVibrator::OneShot(int64_t milliseconds, int32_t amplitude) {
    bridge_->CallStatic(Class(), "oneShot", {JavaArg::Long(milliseconds), JavaArg::Int(amplitude)});
}

void JavaVibrator::Waveform(const std::vector<int64_t>& timings, const std::vector<int32_t>& amplitudes, int32_t repeat) {
    // These kinds match exactly long[], int[] and int on the Java side; a signature with other
    // types is not found.
    bridge_->CallStatic(Class(), "waveform", {JavaArg::LongArray(timings), JavaArg::IntArray(amplitudes), JavaArg::Int(repeat)});
}

}  // namespace Supports
