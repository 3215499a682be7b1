#include "program/function_locators.h"

#include "song/timebase.h"

// Bar 1 to bar 5 of a 4/4 pattern until the user moves them.
FunctionLocators functionLocators{int32_t(kBarOne), int32_t(kBarOne) + 4 * kTicksPerWhole};
