#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Reads a fuzz input from the front: single bytes and runs of bytes. Past
// the end every byte reads 0 and every run is empty or cut short, so a
// harness never needs to check the length itself.
class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool Empty() const { return at_ >= size_; }
    std::size_t Left() const { return size_ - at_; }

    std::uint8_t Byte() { return Empty() ? 0 : data_[at_++]; }

    // Up to `count` bytes.
    std::vector<std::uint8_t> Take(std::size_t count)
    {
        const std::size_t n = count < Left() ? count : Left();
        std::vector<std::uint8_t> out(data_ + at_, data_ + at_ + n);
        at_ += n;
        return out;
    }

    std::vector<std::uint8_t> Rest() { return Take(Left()); }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};
