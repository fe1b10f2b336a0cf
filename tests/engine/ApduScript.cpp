/*
 * Sends commands written as hex text to a simulated card and checks each answer against a scripted
 * step. Mismatches are reported as non-fatal gtest failures, so a script always runs to its last
 * step.
 */
#include "ApduScript.h"

#include <gtest/gtest.h>

#include "text/HexText.h"

sim::Response Send(sim::Card& card, const std::string& apduHex)
{
    auto apdu = HexText::ToBytes(apduHex);
    EXPECT_TRUE(apdu.has_value()) << "bad hex in the test: " << apduHex;
    // If the hex is bad, an empty command is sent. If the card gives no answer, the result is
    // status 0. Either way the caller gets a failed check rather than a crash.
    auto response = card.Process(apdu.value_or(sim::Bytes{}));
    EXPECT_TRUE(response.has_value()) << "the card did not answer " << apduHex;
    return response.value_or(sim::Response::Status(0));
}

void RunScript(sim::Card& card, const std::vector<ApduStep>& steps)
{
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const ApduStep& step = steps[i];
        // Steps are numbered from 1 in the trace, so a failure names the step as a person counts
        // it.
        SCOPED_TRACE("step " + std::to_string(i + 1) + ": " + step.apdu);
        const sim::Response response = Send(card, step.apdu);
        EXPECT_EQ(response.sw, step.sw) << std::hex << "got " << response.sw;
        if (step.data) {
            EXPECT_EQ(HexText::FromBytes(response.data), step.data);
        }
        if (step.length >= 0) {
            EXPECT_EQ(response.data.size(), std::size_t(step.length));
        }
    }
}
