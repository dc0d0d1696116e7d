/*
 * Packs bits most significant first into a byte vector that doubles when full, and each append
 * zeroes a byte before its first bit is written there. BitVectorExt acts only on its operand copy:
 * it feeds another vector's whole bytes through appendBits and its tail through appendBit, and it
 * XORs packed bytes directly.
 */
#include "BitVector.h"

#include "EncoderError.h"

namespace qr {

namespace {
constexpr size_t kInitialBytes = 32;
}

BitVector::BitVector() : storage_(kInitialBytes, 0) {}

int BitVector::getBit(int index) const {
    if (index < 0 || index >= size_) fail(className_, "取位值", "索引超限");
    // Index 10 reads byte 1 shifted right by 5, which is its third bit from the top.
    return (storage_[static_cast<size_t>(index >> 3)] >> (7 - (index & 7))) & 1;
}

void BitVector::appendBit(int bit) {
    if (bit != 0 && bit != 1) fail(className_, "追加位", "位数据只能是0或1");
    // At a byte boundary, appendByte(0) grows the storage if needed and zeroes the new byte;
    // taking 8 back off size_ leaves the bit to be ORed in at that byte's first position.
    if ((size_ & 7) == 0) {
        appendByte(0);
        size_ -= 8;
    }
    storage_[static_cast<size_t>(size_ >> 3)] |= static_cast<uint8_t>(bit << (7 - (size_ & 7)));
    ++size_;
}

void BitVector::appendByte(int value) {
    if (static_cast<size_t>(size_ >> 3) == storage_.size()) storage_.resize(storage_.size() * 2, 0);
    storage_[static_cast<size_t>(size_ >> 3)] = static_cast<uint8_t>(value & 255);
    size_ += 8;
}

void BitVector::appendBits(uint32_t value, int count) {
    if (count < 0 || count > 32) return;
    // The same bits as appending them one by one, a byte's share at a time.
    while (count > 0) {
        const int used = size_ & 7;
        if (used == 0) {
            if (static_cast<size_t>(size_ >> 3) == storage_.size()) storage_.resize(storage_.size() * 2, 0);
            storage_[static_cast<size_t>(size_ >> 3)] = 0; // a new byte begins
        }
        const int n = count < 8 - used ? count : 8 - used;
        // Example: with size_ 5, value 0b1011 and count 4, the first pass takes n 3 and puts chunk
        // 0b101 into the low three bits; the second pass starts a fresh byte and puts the last 1
        // at its top.
        const uint32_t chunk = (value >> (count - n)) & ((1u << n) - 1);
        storage_[static_cast<size_t>(size_ >> 3)] |= static_cast<uint8_t>(chunk << (8 - used - n));
        size_ += n;
        count -= n;
    }
}

void BitVector::clear() {
    size_ = 0;
    storage_.assign(kInitialBytes, 0);
}

std::string BitVector::toText() const {
    std::string out;
    out.reserve(static_cast<size_t>(size_) * 2);
    for (int i = 0; i < size_; ++i) {
        if (i) out += ',';
        out += getBit(i) ? '1' : '0';
    }
    return out;
}

void BitVectorExt::appendBitVector(const BitVector& other) {
    // Bit by bit in order, eight at a time.
    const uint8_t* bytes = other.data();
    const int whole = other.size() >> 3;
    for (int k = 0; k < whole; ++k) operand_.appendBits(bytes[k], 8);
    for (int i = whole * 8; i < other.size(); ++i) operand_.appendBit(other.getBit(i));
}

BitVector BitVectorExt::xorWith(const BitVector& other) {
    if (operand_.size() != other.size()) fail(subclassName_, "异或", "两个位向量长度不同，不能做异或运算。");
    // A partial last byte is XORed whole, so n is the bit count rounded up to bytes.
    const int n = (operand_.size() + 7) >> 3;
    std::vector<uint8_t> mine = operand_.bytes();
    const uint8_t* theirs = other.data();
    for (int k = 0; k < n; ++k) mine[static_cast<size_t>(k)] ^= theirs[k];
    operand_.setBytes(mine);
    return operand_;
}

} // namespace qr
