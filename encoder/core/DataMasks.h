#pragma once
// The eight data masks of QR symbols, Model 1 and Model 2 alike (ISO/IEC
// 18004, 7.8.2).

namespace qr {

// 1 when mask 0..7 flips the module at column x, row y (7.8.2, table 10, with
// i the row and j the column).
constexpr int dataMaskBit(int mask, int x, int y) {
    int v = 0;
    switch (mask) {
    case 0: v = (x + y) & 1; break;
    case 1: v = y & 1; break;
    case 2: v = x % 3; break;
    case 3: v = (x + y) % 3; break;
    case 4: v = ((static_cast<unsigned>(y) >> 1) + static_cast<unsigned>(x / 3)) & 1; break;
    case 5: v = ((x * y) & 1) + ((x * y) % 3); break;
    case 6: v = (((x * y) & 1) + ((x * y) % 3)) & 1; break;
    default: v = (((x * y) % 3) + ((x + y) & 1)) & 1; break;
    }
    return v == 0 ? 1 : 0;
}

} // namespace qr
