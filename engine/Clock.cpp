/*
 * Gives steady-clock time as fractional seconds; the epoch is arbitrary, so only differences
 * matter.
 */
#include "engine/Clock.h"

#include <chrono>

namespace engine {

double SteadyClock::now() const {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace engine
