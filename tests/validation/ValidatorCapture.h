#pragma once

#include <iostream>
#include <sstream>
#include <string>

/// Everything `action` writes to std::cout, which is restored afterwards even
/// when the action throws.
template <typename Action>
std::string PrintedBy(Action action) {
    struct Restore {
        std::streambuf* previous;
        ~Restore() { std::cout.rdbuf(previous); }
    };
    std::ostringstream captured;
    Restore restore{std::cout.rdbuf(captured.rdbuf())};
    action();
    return captured.str();
}
