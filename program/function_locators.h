#pragma once
#include <cstdint>

// The left and right positions of the "Locators" group, shared by every function dialog for
// the whole run of the program; ticks relative to the pattern.
struct FunctionLocators {
    int32_t left;
    int32_t right;
};
extern FunctionLocators functionLocators;
