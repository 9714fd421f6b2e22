// Seeded random numbers for the art generator: the same seed gives the same pictures on every
// build and every platform (the standard distributions are not portable, so none are used).
#pragma once

#include <cstdint>

class Random {
public:
    explicit Random(std::uint64_t seed) : FState(seed * 0x9E3779B97F4A7C15ull + 1) {}

    std::uint64_t Next() {
        std::uint64_t z = (FState += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1).
    double Unit() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }
    double Range(double lo, double hi) { return lo + (hi - lo) * Unit(); }
    // Uniform integer in [0, n).
    int Below(int n) {
        return n <= 0 ? 0 : static_cast<int>(Next() % static_cast<std::uint64_t>(n));
    }
    bool Chance(double p) { return Unit() < p; }

private:
    std::uint64_t FState;
};
