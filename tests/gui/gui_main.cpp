// One application object for every GUI test, on the offscreen platform unless told otherwise.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "platform/ui/window.h"
#include "tests/gui/recovery_child.h"

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    initWindowSystem(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], kEditAndWaitOption) == 0) return editAndWait(argv[2]);
    return RUN_ALL_TESTS();
}
