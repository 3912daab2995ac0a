#pragma once
// Wall-time ceilings of the tests. A ceiling ends a hang and never judges
// speed, so it is generous, and VELIX_TIMEOUT_SCALE (a factor, 1 when unset)
// stretches it on machines slower or busier still.
#include <chrono>
#include <cstdlib>
#include <thread>

inline double TimeoutScale() {
    const char* text = std::getenv("VELIX_TIMEOUT_SCALE");
    if (text == nullptr)
        return 1.0;
    char* end = nullptr;
    const double factor = std::strtod(text, &end);
    return end != text && factor > 0 ? factor : 1.0;
}

// The scaled ceiling of a wait that normally ends far sooner than `base`.
inline std::chrono::milliseconds Ceiling(std::chrono::milliseconds base) {
    return std::chrono::milliseconds(static_cast<long long>(static_cast<double>(base.count()) * TimeoutScale()));
}

inline int CeilingMs(std::chrono::milliseconds base) { return static_cast<int>(Ceiling(base).count()); }

// Polls `done` until it holds or the scaled ceiling `base` has passed;
// answers whether it holds. For events another thread or process brings.
template <typename Condition>
bool PollUntil(Condition done, std::chrono::milliseconds base) {
    const auto deadline = std::chrono::steady_clock::now() + Ceiling(base);
    while (!done() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return done();
}
