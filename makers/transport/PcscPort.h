#pragma once

#include <array>
#include <memory>
#include <string>

#include "Transport.h"
#include "TransportConfig.h"

namespace transport {

// The `pcsc` transport: one PC/SC reader for the user-card slot and one for
// the PSAM slot (real CCID readers or pcscd's vpcd virtual readers). Cards
// are used exclusively while connected. T=0 answers are completed here:
// 61xx fetches the rest with GET RESPONSE, 6Cxx repeats the command with
// Le = xx, so callers see the whole answer and the final status word.
class PcscPort : public Port {
public:
    // Null (after a diagnostic) when the PC/SC service does not answer or
    // the user-card reader is not there. A missing PSAM reader leaves that
    // slot empty.
    static std::unique_ptr<PcscPort> Open(const PortConfig& config);
    ~PcscPort() override;

    int Reset(Slot slot, std::vector<std::uint8_t>& atr) override;
    int Present(Slot slot) override;
    int Transmit(Slot slot, const std::uint8_t* apdu, std::size_t length,
                 std::vector<std::uint8_t>& response) override;
    void PowerOff(Slot slot) override;

private:
    struct Context;
    explicit PcscPort(std::unique_ptr<Context> context);

    std::unique_ptr<Context> context_;
};

}  // namespace transport
