#pragma once
// Takes typed values off the front of a fuzz input; past its end every value
// reads as zero, so each input means something.

#include <cstdint>
#include <cstring>
#include <string_view>

namespace fuzzcheck {

class ByteReader {
public:
    explicit ByteReader(std::string_view data) : data_(data) {}

    uint8_t byte() {
        if (data_.empty()) return 0;
        const auto b = static_cast<uint8_t>(data_.front());
        data_.remove_prefix(1);
        return b;
    }
    uint32_t u32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(byte()) << (8 * i);
        return v;
    }
    int32_t i32() {
        const uint32_t u = u32();
        int32_t v;
        std::memcpy(&v, &u, sizeof v);
        return v;
    }
    // A number in [low, high] from two bytes.
    int inRange(int low, int high) {
        const uint32_t span = static_cast<uint32_t>(high - low) + 1;
        const uint32_t raw = byte() | static_cast<uint32_t>(byte()) << 8;
        return low + static_cast<int>(raw % span);
    }
    // The bytes up to the next separator (which is dropped), or all the rest.
    std::string_view until(char separator) {
        const size_t at = data_.find(separator);
        std::string_view part = data_.substr(0, at);
        data_.remove_prefix(at == std::string_view::npos ? data_.size() : at + 1);
        return part;
    }
    std::string_view rest() const { return data_; }

private:
    std::string_view data_;
};

} // namespace fuzzcheck
