#pragma once
// The three data modes, the four error-correction levels and the forty versions
// with their block structure (ISO/IEC 18004, 7.4 and table 9). Built once,
// read-only afterwards, shared by every thread.

#include <string>
#include <string_view>
#include <vector>

namespace qr {

// Splits text at every separator and reads each piece as a decimal integer.
// maxCount < 0 means no limit.
std::vector<int> parseIntList(std::string_view text, std::string_view separator = ",", int maxCount = -1);

class Version;

class Mode {
public:
    Mode(std::string name, int indicator, std::string_view countWidths);
    // Count-field width for versions 1-9, 10-26, 27-40.
    int countWidth(const Version& version) const;
    int indicator() const { return indicator_; }
    const std::string& name() const { return name_; }

private:
    std::vector<int> widths_;
    int indicator_;
    std::string name_;
};

// Numeric, alphanumeric, byte, in that order.
const std::vector<Mode>& modes();
const Mode& alphanumericMode();
const Mode& byteMode();

class EcLevel {
public:
    EcLevel(int ordinal, int formatCode, std::string name)
        : ordinal_(ordinal), formatCode_(formatCode), name_(std::move(name)) {}
    int ordinal() const { return ordinal_; }       // 1..4 for L, M, Q, H
    int formatCode() const { return formatCode_; } // L 1, M 0, Q 3, H 2
    const std::string& name() const { return name_; }

private:
    int ordinal_;
    int formatCode_;
    std::string name_;
};

// L, M, Q, H.
const std::vector<EcLevel>& ecLevels();

struct Ecb {
    int count;     // blocks in the group
    int dataCodewords; // per block
};

class EcBlocks {
public:
    EcBlocks(int ecPerBlock, std::vector<Ecb> groups) : ecPerBlock_(ecPerBlock), groups_(std::move(groups)) {}
    int ecPerBlock() const { return ecPerBlock_; }
    int numBlocks() const;
    int totalEc() const { return ecPerBlock_ * numBlocks(); }
    const std::vector<Ecb>& groups() const { return groups_; }

private:
    int ecPerBlock_;
    std::vector<Ecb> groups_;
};

class Version {
public:
    Version(int number, std::vector<EcBlocks> blocks);
    int number() const { return number_; }
    int totalCodewords() const { return totalCodewords_; }
    int sideLength() const { return 17 + 4 * number_; }
    const EcBlocks& ecBlocksFor(const EcLevel& level) const { return blocks_[static_cast<size_t>(level.ordinal() - 1)]; }

private:
    int number_;
    std::vector<EcBlocks> blocks_;
    int totalCodewords_;
};

// Versions 1..40, indexed by number - 1.
const std::vector<Version>& versions();

// The alignment pattern centres along one axis of a version 1..40, ascending
// (annex E); none for version 1.
std::vector<int> alignmentCentres(int version);

} // namespace qr
