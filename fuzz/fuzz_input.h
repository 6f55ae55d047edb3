// A fuzzer's bytes taken apart into the values a target needs. It reads them as libFuzzer's
// FuzzedDataProvider does (numbers from the end, strings from the front ended by a backslash and
// another byte), so the seeds mean the same in the libFuzzer build and in the g++ replay, which
// has no such header.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

class FuzzInput {
  public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::size_t Remaining() const { return size_; }

    // Up to maxLength bytes; a backslash ends the string unless another one follows.
    std::string TakeString(std::size_t maxLength) {
        std::string text;
        for (std::size_t i = 0; i < maxLength && size_ != 0; ++i) {
            char next = static_cast<char>(Advance());
            if (next == '\\' && size_ != 0) {
                next = static_cast<char>(Advance());
                if (next != '\\') break;
            }
            text += next;
        }
        return text;
    }

    // A number in [low, high] from as many bytes at the end as the range needs (low when none).
    int TakeInt(int low, int high) {
        const std::uint64_t range =
            static_cast<std::uint64_t>(static_cast<std::int64_t>(high) - low);
        std::uint64_t value = 0;
        for (std::size_t shift = 0;
             shift < sizeof(int) * CHAR_BIT && (range >> shift) > 0 && size_ != 0;
             shift += CHAR_BIT) {
            --size_;
            value = (value << CHAR_BIT) | data_[size_];
        }
        value %= range + 1;
        return static_cast<int>(low + static_cast<std::int64_t>(value));
    }

    bool TakeBool() { return (TakeInt(0, 255) & 1) != 0; }

    std::vector<std::uint8_t> TakeRest() {
        std::vector<std::uint8_t> rest(data_, data_ + size_);
        data_ += size_;
        size_ = 0;
        return rest;
    }

  private:
    std::uint8_t Advance() {
        --size_;
        return *data_++;
    }

    const std::uint8_t* data_;
    std::size_t size_;
};

} // namespace fuzz
