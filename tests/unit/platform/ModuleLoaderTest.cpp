// The engine's modules: found where the build put them, refused with a reason when missing, unloadable
// or from another build.
#include <gtest/gtest.h>

#include <string>

#include "platform/ModuleLoader.h"
#include "platform/SdlModule.h"
#include "support/TempDir.h"

namespace tsumugi::platform {
namespace {

const std::string kBuiltModule = std::string(TSUMUGI_BINARY_DIR) + "/src/" + kSdlModuleFile;

TEST(ModuleLoader, LoadsTheBuiltModuleAndRefusesWhatItCannotUse) {
    test::TempDir dir;
    ASSERT_TRUE(dir.WriteFile("broken.so", "not a shared object"));
    const std::string broken = dir.Path() + "/broken.so";
    struct Case {
        const char* file;
        std::string builtPath;
        bool accepted;  // what the module's own check answers
        bool loads;
        const char* reason;  // part of the error when it does not load
    };
    const Case cases[] = {
        {kSdlModuleFile, kBuiltModule, true, true, ""},
        {kSdlModuleFile, kBuiltModule, false, false, "the test module "},
        {"no-such-module.so", "/nonexistent/no-such-module.so", true, false,
         "the test module no-such-module.so is missing"},
        {"broken.so", broken, true, false, "cannot be loaded: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.builtPath + (c.accepted ? " accepted" : " refused"));
        std::string error;
        void* seen = nullptr;
        const bool loaded = LoadModule(
            "test", c.file, c.builtPath.c_str(), kSdlModuleSymbol,
            [&](void* entryPoint) {
                seen = entryPoint;
                return c.accepted;
            },
            error);
        EXPECT_EQ(loaded, c.loads);
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        if (c.builtPath == kBuiltModule) {
            EXPECT_NE(seen, nullptr) << "the entry point was found";
        }
        if (!c.accepted) {
            EXPECT_NE(error.find("belongs to another build"), std::string::npos) << error;
        }
    }
}

}  // namespace
}  // namespace tsumugi::platform
