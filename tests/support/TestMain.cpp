#include <gtest/gtest.h>

#include "engine/core/Log.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Log lines are captured for the assertions; echo them only when asked.
    dt::Log::SetEcho(std::getenv("DRIVETOWN_TEST_LOG") != nullptr);
    return RUN_ALL_TESTS();
}
