#include "app/DataTimers.h"

#include "core/Connection.h"

namespace tavrin::app {

using namespace core;

LibraryTimer::~LibraryTimer() { timer_.Stop(); }

bool LibraryTimer::Start(IDataBuilder* builder, long ms, bool enabled, const std::wstring& tag) {
    // The tick runs the form's handler; the library keeps the sink alive
    // meanwhile, and Fire keeps this object from being deleted under it.
    return SUCCEEDED(timer_.Start(builder, ms, [this](db::Timer&) { Fire(); }, db::Var(tag), enabled));
}

long LibraryTimer::Interval() const {
    LONG ms = 0;
    if (timer_.get()) timer_.get()->get_Interval(&ms);
    return ms;
}

void LibraryTimer::Interval(long ms) {
    if (timer_.get()) timer_.get()->put_Interval(ms);
}

bool LibraryTimer::Enabled() const { return timer_.Enabled(); }
void LibraryTimer::Enabled(bool on) { timer_.Enable(on); }

namespace {

class Factory final : public controls::ITimerFactory {
public:
    std::unique_ptr<controls::FormTimer> NewTimer(long ms, bool enabled, const std::wstring& tag) override {
        auto builder = Builder();
        if (!builder) return nullptr;
        auto t = std::make_unique<LibraryTimer>();
        if (!t->Start(builder.Get(), ms, enabled, tag)) return nullptr;
        return t;
    }
};

}  // namespace

std::shared_ptr<controls::ITimerFactory> MakeDataTimerFactory() {
    if (!Builder()) return nullptr;
    return std::make_shared<Factory>();
}

}  // namespace tavrin::app
