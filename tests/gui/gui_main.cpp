// One application object for every GUI test, on the offscreen platform unless told otherwise.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/ui/window.h"

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    initWindowSystem(argc, argv);
    return RUN_ALL_TESTS();
}
