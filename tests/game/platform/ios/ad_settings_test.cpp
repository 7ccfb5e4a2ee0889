// The iOS ad settings file and the choice of services implementation.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "game/platform/DefaultSDKImpl.h"
#include "game/platform/SDKImplFactory.h"
#include "game/platform/ios/IOSAdSettings.h"
#include "game/platform/ios/iOSSDKImpl.h"

namespace fs = std::filesystem;
using Supports::IOSAdSettings;

namespace {

// A private folder for each instance. The file itself does not exist until Write is called, which
// the "missing" case below depends on.
struct TempFile {
    fs::path dir;
    fs::path path;
    TempFile() {
        // mkdtemp replaces the X characters in place, so this must be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/suitstorm-ios-XXXXXX";
        dir = mkdtemp(tmpl);
        path = dir / "AdUnits.json";
    }
    ~TempFile() { fs::remove_all(dir); }
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before Load reads it.
    void Write(const std::string& text) { std::ofstream(path) << text; }
};

// Compares the four lists one by one. A list added to IOSAdSettings goes unnoticed by these tests
// until it is added here too.
bool Same(const IOSAdSettings& a, const IOSAdSettings& b) {
    return a.bannerTestAdUnits == b.bannerTestAdUnits && a.interstitialTestAdUnits == b.interstitialTestAdUnits &&
           a.rewardedVideoTestAdUnits == b.rewardedVideoTestAdUnits && a.mediatedNetworks == b.mediatedNetworks;
}

TEST(IOSAdSettingsTest, TheShippedFileHoldsTheBuiltInValues) {
    const std::string path = std::string(SUITSTORM_SOURCE_DATA_DIR) + "/" + IOSAdSettings::kFileName;
    // Created before Load so that it catches the line Load writes. That line proves the values
    // came from the file; the comparison alone would also pass on the built-in fallback.
    engine::LogCapture log;
    IOSAdSettings shipped = IOSAdSettings::Load(path);
    EXPECT_TRUE(log.contains("#iOSSDKImpl::Settings, ad units read from " + path));
    EXPECT_TRUE(Same(shipped, IOSAdSettings::Defaults()));
    for (const auto* units : {&shipped.bannerTestAdUnits, &shipped.interstitialTestAdUnits, &shipped.rewardedVideoTestAdUnits})
        for (const std::string& id : *units) EXPECT_TRUE(Supports::IsAdUnitId(id)) << id;
}

TEST(IOSAdSettingsTest, AGoodFileIsUsed) {
    TempFile f;
    // Each unit differs from the others, so a list read into the wrong field or in the wrong order
    // would show. The last one contains letters to cover lower-case hex beyond plain digits.
    f.Write(R"({"ios": {"bannerTestAdUnits": ["00000000000000000000000000000001", "00000000000000000000000000000002"],
                        "interstitialTestAdUnits": ["00000000000000000000000000000003", "00000000000000000000000000000004"],
                        "rewardedVideoTestAdUnits": ["00000000000000000000000000000005", "abcdefabcdefabcdefabcdefabcdef06"],
                        "mediatedNetworks": ["a", "b", "c", "d"]}})");
    IOSAdSettings s = IOSAdSettings::Load(f.path.string());
    EXPECT_EQ(s.rewardedVideoTestAdUnits[1], "abcdefabcdefabcdefabcdefabcdef06");
    EXPECT_EQ(s.mediatedNetworks[3], "d");
    // Null services are enough here, because the test only reads the units back and never calls
    // Initialize.
    Supports::iOSSDKImpl impl(nullptr, nullptr, nullptr, s);
    EXPECT_EQ(impl.bannerTestAdUnits()[1], "00000000000000000000000000000002");
}

TEST(IOSAdSettingsTest, ABadFileIsNamedWithItsFaultAndTheBuiltInUnitsAreUsed) {
    // Three correct lists shared by the cases below. Each case adds its own rewarded list, so that
    // list is the only possible fault.
    const std::string good = R"("bannerTestAdUnits": ["00000000000000000000000000000001", "00000000000000000000000000000002"],
                                "interstitialTestAdUnits": ["00000000000000000000000000000003", "00000000000000000000000000000004"],
                                "mediatedNetworks": ["a", "b", "c", "d"])";
    struct Case {
        const char* what;
        std::string text;  // nothing written when empty
        std::string fault;
    };
    // Entries are counted from 1 in the messages: a bad second id is "entry 2". For [5, 6] both
    // entries are wrong and the message names entry 1, the first fault found.
    const std::vector<Case> cases = {
        {"missing", "", "cannot be read"},
        {"not JSON", "{ios: [", "is not JSON"},
        {"no ios object", R"({"android": {}})", "has no \"ios\" object"},
        {"upper-case hex", "{\"ios\": {" + good + R"(, "rewardedVideoTestAdUnits": ["00000000000000000000000000000005", "ABCDEF00000000000000000000000006"]}})",
         "\"rewardedVideoTestAdUnits\" entry 2 is not 32 lower-case hex digits"},
        {"short id", "{\"ios\": {" + good + R"(, "rewardedVideoTestAdUnits": ["00000000000000000000000000000005", "123"]}})",
         "\"rewardedVideoTestAdUnits\" entry 2 is not 32 lower-case hex digits"},
        {"one unit", "{\"ios\": {" + good + R"(, "rewardedVideoTestAdUnits": ["00000000000000000000000000000005"]}})",
         "\"rewardedVideoTestAdUnits\" must be a list of 2 entries"},
        {"number", "{\"ios\": {" + good + R"(, "rewardedVideoTestAdUnits": [5, 6]}})",
         "\"rewardedVideoTestAdUnits\" entry 1 is not 32 lower-case hex digits"},
    };
    for (const Case& c : cases) {
        // A new folder for each case, so the "missing" case cannot find a file left by another.
        TempFile f;
        if (!c.text.empty()) f.Write(c.text);
        engine::LogCapture log;
        IOSAdSettings s = IOSAdSettings::Load(f.path.string());
        // The faulty files with three good lists must still give the defaults for all four;
        // nothing is merged.
        EXPECT_TRUE(Same(s, IOSAdSettings::Defaults())) << c.what << ": a file is used whole or not at all";
        // The expected line joins the path, the fault and the fallback note, so the log tells
        // which file to mend and why.
        EXPECT_TRUE(log.contains("#iOSSDKImpl::Settings, " + f.path.string() + ": " + c.fault + "; using the built-in ad units"))
            << c.what;
    }
}

TEST(ServicesChoiceTest, TextsAndImplementations) {
    using Supports::ServicesChoice;
    EXPECT_EQ(Supports::ParseServicesChoice(""), ServicesChoice::Platform);
    EXPECT_EQ(Supports::ParseServicesChoice("platform"), ServicesChoice::Platform);
    EXPECT_EQ(Supports::ParseServicesChoice("desktop"), ServicesChoice::Desktop);
    EXPECT_EQ(Supports::ParseServicesChoice("android"), ServicesChoice::Android);
    EXPECT_EQ(Supports::ParseServicesChoice("ios"), ServicesChoice::IOS);
    // The texts are case-sensitive: "ios" is known and "iOS" gives no choice at all, rather than
    // falling back to Platform as the empty text does.
    EXPECT_EQ(Supports::ParseServicesChoice("iOS"), std::nullopt);

    // The choice is kept between calls and outranks the platform kind passed to MakeSDKImpl: with
    // IOS chosen, even the Linux kind gives the iOS implementation.
    Supports::ChooseServices(ServicesChoice::IOS);
    auto ios = Supports::MakeSDKImpl(engine::PlatformKind::Linux);
    EXPECT_NE(dynamic_cast<Supports::iOSSDKImpl*>(ios.get()), nullptr);
    Supports::ChooseServices(ServicesChoice::Desktop);
    // The same rule the other way round: Desktop wins over the Android kind.
    auto desktop = Supports::MakeSDKImpl(engine::PlatformKind::Android);
    EXPECT_NE(dynamic_cast<Supports::DefaultSDKImpl*>(desktop.get()), nullptr);
    // With Platform chosen the kind decides again, and Linux gives the default implementation.
    // Coming last, this also leaves the choice at Platform for tests that run later in the same
    // process.
    Supports::ChooseServices(ServicesChoice::Platform);
    auto linux = Supports::MakeSDKImpl(engine::PlatformKind::Linux);
    EXPECT_NE(dynamic_cast<Supports::DefaultSDKImpl*>(linux.get()), nullptr);
}

}  // namespace
