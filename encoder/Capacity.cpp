/*
 * Measures the text against the largest version's data codewords at the requested level, using the
 * encoder's own choice of mode.
 */
#include "Capacity.h"

#include "Gb18030.h"
#include "QrEncoder.h"
#include "Version.h"

namespace qr {

TextSize textSize(std::string_view gb, std::string_view level) {
    const QrEncoder encoder;
    const Mode& mode = encoder.chooseMode(gb);
    const Version& largest = versions().back();
    const EcLevel* chosen = &ecLevels()[0];
    // Subtracting 32 turns a lowercase ASCII letter into its capital, so "q" matches Q.
    for (const EcLevel& l : ecLevels())
        if (l.name().size() == 1 && level.size() == 1 && (l.name()[0] == level[0] || l.name()[0] == level[0] - 32))
            chosen = &l;
    const int data = largest.totalCodewords() - largest.ecBlocksFor(*chosen).totalEc();
    const std::size_t bytes = static_cast<std::size_t>(data - 3); // data codewords >= packed bytes + 3
    if (mode.name() == byteMode().name()) return {gb18030::toUtf8Lossy(gb).size(), bytes};
    // Counts up while c + 1 characters fit. With 2 bytes, 1 character needs 1 byte, 2 need 2 and 3
    // need 3, so the answer is 2.
    std::size_t characters = 0; // 11 bits a pair, 6 for an odd last one
    while ((11 * ((characters + 1) / 2) + 6 * ((characters + 1) % 2) + 7) / 8 <= bytes) ++characters;
    return {gb.size(), characters};
}

} // namespace qr
