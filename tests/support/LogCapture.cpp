/*
 * Routes the log's lines into a vector through the log's observer and answers questions about them
 * by counting.
 */
#include "support/LogCapture.h"

#include <algorithm>

namespace amorelle::testing {

LogCapture::LogCapture() {
    Log::setEchoToStderr(false);
    // The observer holds this object's address, so the destructor has to take it off before lines_
    // goes.
    Log::setObserver([this](LogLevel level, std::string_view text) {
        lines_.push_back({level, std::string(text)});
    });
}

LogCapture::~LogCapture() {
    Log::setObserver(nullptr);
    Log::setEchoToStderr(true);
}

bool LogCapture::contains(const std::string& text) const {
    return count(text) > 0;
}

// Compares whole lines; a part of one does not match.
int LogCapture::count(const std::string& text) const {
    return static_cast<int>(
        std::count_if(lines_.begin(), lines_.end(), [&](const Line& line) { return line.text == text; }));
}

int LogCapture::errorCount() const {
    return static_cast<int>(std::count_if(lines_.begin(), lines_.end(),
                                          [](const Line& line) { return line.level == LogLevel::Error; }));
}

} // namespace amorelle::testing
