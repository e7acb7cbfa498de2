#pragma once
// Form timers made by the data library: every NewTimer of a form becomes a
// DataTimer of dhRichClient.dll, as the windows expect their timers to be.
#include <memory>

#include "platform/controls/Form.h"
#include "platform/datalib/db.h"

namespace tavrin::app {

class LibraryTimer final : public controls::FormTimer {
public:
    LibraryTimer() = default;
    ~LibraryTimer() override;
    // False when the library would not make the timer.
    bool Start(IDataBuilder* builder, long intervalMs, bool enabled, const std::wstring& tag);
    long Interval() const override;
    void Interval(long ms) override;
    bool Enabled() const override;
    void Enabled(bool on) override;
    IDataTimer* Library() const { return timer_.get(); }

private:
    db::Timer timer_;
};

// Null when the data library cannot be had: forms then use window timers.
std::shared_ptr<controls::ITimerFactory> MakeDataTimerFactory();

}  // namespace tavrin::app
