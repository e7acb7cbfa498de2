#pragma once
// Outcome of a spreadsheet operation: success, or a message that can be shown
// to the user as it stands (UTF-8).
#include <string>
#include <utility>

namespace sheet {

class Status {
public:
    static Status Ok() { return Status(); }
    static Status Fail(std::string message) {
        Status s;
        s.failed_ = true;
        s.message_ = std::move(message);
        return s;
    }
    bool ok() const { return !failed_; }
    explicit operator bool() const { return !failed_; }
    const std::string& message() const { return message_; }

private:
    bool failed_ = false;
    std::string message_;
};

}  // namespace sheet
