#pragma once

#include "platform/Log.h"

#include <string>
#include <vector>

namespace amorelle::testing {

// Collects every log line while it lives, and keeps stderr quiet meanwhile.
class LogCapture {
public:
    struct Line {
        LogLevel level;
        std::string text;
    };

    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<Line>& lines() const { return lines_; }
    bool contains(const std::string& text) const;
    int count(const std::string& text) const;
    int errorCount() const;
    void clear() { lines_.clear(); }

private:
    std::vector<Line> lines_;
};

} // namespace amorelle::testing
