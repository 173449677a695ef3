#include "core/theme/app_motion.h"

#include <gtest/gtest.h>

namespace {
// Widget tests look at the end state of every transition at once; a test about a transition
// itself turns motion back on with AppMotion::Override(true).
class MotionOffEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { AppMotion::setEnabled(false); }
};

[[maybe_unused]] ::testing::Environment *const motionOff =
    ::testing::AddGlobalTestEnvironment(new MotionOffEnvironment);
} // namespace
