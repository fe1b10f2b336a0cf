/*
 * Builds the benchmark card images and the two ways of sending them commands. Both images start
 * from sim's sample card with a 16-byte binary file 0A01 added to the MF, and Large adds generated
 * applications. PortCard saves an image as ports/COM1/user.json in a temporary directory, points
 * the environment there and opens COM1 through the chosen transport. EngineCard hands the image
 * straight to a sim::Card. Both give only the status word, or -1.
 */
#include "BenchCards.h"

#include <filesystem>
#include <stdexcept>

#include "CardFactory.h"
#include "CardImageJson.h"
#include "ElementaryFiles.h"
#include "ImageStore.h"

namespace benchcards {

namespace {

constexpr std::uint16_t kFreeFile = 0x0A01;
// Each of the 30 applications holds 8 × 128 = 1024 binary bytes and 2 × 10 × 32 = 640 record
// bytes: 1664 per application, 49920 in all.
constexpr std::size_t kApplications = 30;
constexpr std::size_t kBinaryFiles = 8;
constexpr std::size_t kBinaryBytes = 128;
constexpr std::size_t kRecordFiles = 2;
constexpr std::size_t kRecords = 10;
constexpr std::size_t kRecordBytes = 32;

sim::CardImage Sample()
{
    sim::NewCardOptions options;
    options.family = sim::CardFamily::Watchdata;
    options.layout = "sample";
    sim::CardImage image = sim::CardFactory::Create(options);
    image.mf->Add(sim::ElementaryFiles::Make(kFreeFile, sim::ElementaryFiles::kBinary, 16, {}));
    return image;
}

}  // namespace

sim::CardImage Small() { return Sample(); }

sim::CardImage Large()
{
    sim::CardImage image = Sample();
    for (std::size_t a = 0; a < kApplications; ++a) {
        // Identifiers D100 to D11D and the last name byte both come from the index, so the
        // applications stay distinct.
        auto df = std::make_unique<sim::CardFile>(sim::FileKind::Df,
                                                  static_cast<std::uint16_t>(0xD100 + a));
        df->dfName = {0xD1, 0x56, 0x00, 0x00, 0x06, static_cast<std::uint8_t>(a)};
        for (std::size_t f = 0; f < kBinaryFiles; ++f) {
            auto ef = sim::ElementaryFiles::Make(static_cast<std::uint16_t>(0x0100 + f),
                                                 sim::ElementaryFiles::kBinary, kBinaryBytes, {});
            // The fill depends on the file index and wraps at 256, so the files' contents differ.
            for (std::size_t i = 0; i < ef->data.size(); ++i)
                ef->data[i] = static_cast<std::uint8_t>(i * 7 + f);
            df->Add(std::move(ef));
        }
        for (std::size_t f = 0; f < kRecordFiles; ++f) {
            auto ef = std::make_unique<sim::CardFile>(sim::FileKind::LinearFixed,
                                                      static_cast<std::uint16_t>(0x0200 + f));
            ef->recordCount = kRecords;
            ef->recordSize = kRecordBytes;
            ef->records.assign(kRecords, Bytes(kRecordBytes, static_cast<std::uint8_t>(a)));
            df->Add(std::move(ef));
        }
        image.mf->Add(std::move(df));
    }
    return image;
}

std::size_t ImageBytes(const sim::CardImage& image)
{
    return sim::CardImageJson::ToJson(image).dump(2).size() + 1;
}

Bytes UpdateBinary(std::uint8_t fill)
{
    Bytes command{0x00, 0xD6, 0x00, 0x00, 0x10};
    // Five header bytes with Lc 0x10, then 16 fill bytes: 21 bytes written at offset 0.
    command.resize(command.size() + 16, fill);
    return command;
}

PortCard::PortCard(const sim::CardImage& image, const std::string& transport)
{
    // The ScopedEnv objects live in env_ as long as the card does; the image file and its
    // directory exist before Open.
    env_.push_back(std::make_unique<ScopedEnv>("SICARD_SIM_DIR", dir_.File("ports")));
    env_.push_back(std::make_unique<ScopedEnv>("SICARD_TRANSPORT_COM1", transport));
    env_.push_back(std::make_unique<ScopedEnv>("SICARD_SIM_REMOVE_AFTER", std::nullopt));
    std::filesystem::create_directories(dir_.File("ports/COM1"));
    sim::ImageStore::Save(dir_.File("ports/COM1/user.json"), image);
    port_ = transport::Port::Open("COM1");
    std::vector<std::uint8_t> atr;
    // A null port or a failed reset throws, so a constructed PortCard has answered a reset.
    if (!port_ || port_->Reset(transport::Slot::User, atr) != transport::kOk)
        throw std::runtime_error("the card on the " + transport + " transport does not answer");
}

int PortCard::Transmit(const Bytes& command)
{
    return port_->Transmit(transport::Slot::User, command.data(), command.size(), response_);
}

EngineCard::EngineCard(sim::CardImage image) : card_(std::move(image)) { card_.PowerOn(); }

int EngineCard::Transmit(const Bytes& command)
{
    const auto response = card_.Process(command);
    // An empty response gives -1, which never equals 0x9000, so callers count it as a refusal.
    return response ? response->sw : -1;
}

}  // namespace benchcards
