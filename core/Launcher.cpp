#include "core/Launcher.h"

#include <shellapi.h>

#include <utility>

namespace tavrin::core {

namespace {
LaunchFn& Current() {
    static LaunchFn fn;
    return fn;
}
}  // namespace

void SetLauncher(LaunchFn fn) { Current() = std::move(fn); }

void Launch(const LaunchRequest& r) {
    if (Current()) {
        Current()(r);
        return;
    }
    ShellExecuteW(nullptr, r.verb.empty() ? nullptr : r.verb.c_str(), r.target.c_str(), nullptr,
                  r.directory.empty() ? nullptr : r.directory.c_str(), r.show);
}

}  // namespace tavrin::core
