#pragma once

#include <array>
#include <cstddef>

// A fixed row of N slots numbered 1 to N, the way the programs count them.
// Out-of-range positions throw std::out_of_range instead of corrupting memory.
template <typename T, std::size_t N> struct Slots {
    std::array<T, N> items{};

    T &operator[](int position) { return items.at(static_cast<std::size_t>(position - 1)); }
    const T &operator[](int position) const { return items.at(static_cast<std::size_t>(position - 1)); }

    bool operator==(const Slots &) const = default;
};
