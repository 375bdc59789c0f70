// A fresh registry, a temporary home and the virtual clock, as the screen tests have: what a benchmark
// of screens against the lock service emulator starts from.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/Registry.h"
#include "Platform/Foundation/RunLoop.h"

struct ScratchWorld {
    ScratchWorld() {
        platform::Registry::reset();
        char tmpl[] = "/tmp/lockapp-bench-XXXXXX";
        home = ::mkdtemp(tmpl);
        platform::Paths::setHome(home);
        platform::RunLoop::main().setClock(std::make_shared<platform::VirtualClock>());
    }
    ~ScratchWorld() {
        platform::Registry::reset();
        std::error_code ec;
        std::filesystem::remove_all(home, ec);
    }
    std::filesystem::path home;
};
