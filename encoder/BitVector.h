#pragma once
// Growable bit sequence. Bit i lives in byte i >> 3 at bit 7 - (i & 7), so bits
// read back in the order they were appended.

#include <cstdint>
#include <string>
#include <vector>

namespace qr {

class BitVector {
public:
    BitVector();
    virtual ~BitVector() = default;
    BitVector(const BitVector&) = default;
    BitVector& operator=(const BitVector&) = default;
    BitVector(BitVector&&) noexcept = default;
    BitVector& operator=(BitVector&&) noexcept = default;

    // A copy of the whole storage (its full capacity, not only the used bytes).
    std::vector<uint8_t> bytes() const { return storage_; }
    // The storage becomes a copy of the array; size is unchanged.
    void setBytes(const std::vector<uint8_t>& bytes) { storage_ = bytes; }
    int size() const { return size_; }
    int sizeInBytes() const { return (size_ + 7) >> 3; }
    // 0 or 1; index 0..size-1, else reports "索引超限".
    int getBit(int index) const;
    // bit must be 0 or 1, else reports "位数据只能是0或1".
    void appendBit(int bit);
    // The low 8 bits of value as one whole byte; only while size is a multiple of 8.
    void appendByte(int value);
    // The low count bits of value, most significant first; count 0..32 (any other
    // count appends nothing).
    void appendBits(uint32_t value, int count);
    void clear();
    // The bits as "0"/"1" joined by ",".
    std::string toText() const;

    // Read-only view of the packed storage, for hot loops.
    const uint8_t* data() const { return storage_.data(); }

protected:
    std::vector<uint8_t> storage_;
    int size_ = 0;
    std::string className_ = "位向量类";
};

// Holds one working vector (the operand) and adds the two whole-vector
// operations the encoder needs. The inherited storage is untouched by them.
class BitVectorExt : public BitVector {
public:
    void setOperand(const BitVector& v) { operand_ = v; }
    BitVector operand() const { return operand_; }
    // Appends every bit of other to the operand.
    void appendBitVector(const BitVector& other);
    // operand ^= other (sizes must match, else reports); returns a copy of the operand.
    BitVector xorWith(const BitVector& other);

private:
    BitVector operand_;
    std::string subclassName_ = "位向量子类";
};

} // namespace qr
