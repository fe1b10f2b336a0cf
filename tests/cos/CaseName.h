#pragma once

#include <gtest/gtest.h>

#include <string>

// The name generator of the tables of builder cases: a row's name made a
// test name, letters and digits kept and anything else turned into '_'.
struct CaseName {
    template <typename Case>
    std::string operator()(const testing::TestParamInfo<Case>& info) const
    {
        return Of(info.param.name);
    }

    static std::string Of(const std::string& name);
};
