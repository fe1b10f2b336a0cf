#pragma once

#include <gtest/gtest.h>

#include "Operator.h"

// A test that needs the X server and the operator's tools; skipped with the
// reason where they are missing.
class DesktopTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!Operator::Available())
            GTEST_SKIP() << "no X server or no xdotool: run under xvfb-run (.ci/desktop.sh)";
    }
    Operator operator_;
};
