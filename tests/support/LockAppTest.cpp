/*
 * Gives each test fresh process-wide state: SetUp resets the registry, then sets a new home folder
 * and virtual clock; TearDown resets the registry again and deletes that home.
 */
#include "tests/support/LockAppTest.h"

#include <cstdlib>

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/Random.h"
#include "Platform/Foundation/Registry.h"

namespace testing_support {

namespace fs = std::filesystem;

fs::path sourceDir() { return LOCKAPP_SOURCE_DIR; }

TempDir::TempDir() {
    auto base = fs::temp_directory_path() / "lockapp-test-XXXXXX";
    std::string tmpl = base.string();
    // mkdtemp writes the final name over the X's in place, hence the mutable copy.
    char* made = ::mkdtemp(tmpl.data());
    if (!made) throw std::runtime_error("mkdtemp failed");
    path_ = made;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error code keeps a failed removal from throwing out of the destructor.
    fs::remove_all(path_, ec);
}

void LockAppTest::SetUp() {
    platform::Registry::reset();
    // Process-wide switches a case may have turned.
    platform::dispatch::setBackgroundInline(false);
    platform::Random::seedForTests(std::nullopt);
    TempDir dir;  // only to get a unique name; the fixture owns the folder from here on
    // A sibling, such as lockapp-test-Ab12Cd-home, survives when dir deletes lockapp-test-Ab12Cd
    // as SetUp returns.
    home_ = dir.path().string() + "-home";
    fs::create_directories(home_);
    platform::Paths::setHome(home_);
    platform::Settings::shared().set("resourcesDir", (sourceDir() / "Resources").string());
    clock_ = std::make_shared<platform::VirtualClock>();
    platform::RunLoop::main().setClock(clock_);
}

void LockAppTest::TearDown() {
    platform::Registry::reset();
    std::error_code ec;
    fs::remove_all(home_, ec);
}

}  // namespace testing_support
