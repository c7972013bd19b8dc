#pragma once
// Diagnostics go to standard error; tests may capture them.
#include <functional>
#include <string>

namespace engine {

void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Test hook: receives every line instead of standard error while set.
void setLogSink(std::function<void(const std::string&)> sink);

}  // namespace engine
