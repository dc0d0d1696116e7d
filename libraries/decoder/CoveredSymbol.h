#pragma once
// Symbols with part of their modules covered, most often by a logo over the
// centre of a level-H symbol. The modules under a logo are not errors at
// unknown places: their place is known, and Reed-Solomon mends twice as many
// codewords erased at known places as errors at unknown ones. The covered
// region is found in the picture (modules whose neighbourhood is flat, as no
// module pattern is, and failing that squares of growing size over the
// centre), every codeword that touches it is erased, and the blocks are
// corrected with errors and erasures.

#include "BentGrid.h"

#include <cstdint>
#include <vector>

namespace decoder {

// A symbol whose codewords the error correction accepted, drawn clean.
struct MendedSymbol {
    int version = 0;              // 1..40
    Corners corners;              // outer corners in picture pixels
    std::vector<uint8_t> modules; // d x d, row by row, 1 dark: function patterns, format and version information and
                                  // the corrected codewords, masked as read
};

// The symbols of the gray picture (Format_Grayscale8) that the finder
// patterns `triples` (finderTriples) place and whose blocks the error
// correction mends once the covered codewords are erased. Every block keeps
// at least three check codewords beyond what it spends (2 per error, 1 per
// erasure) as a margin against reading a wrong text, and the format
// information (and from version 7 the version information) must read within
// three bits. No triples, no cost.
std::vector<MendedSymbol> coveredSymbols(const QImage& gray, const std::vector<FinderTriple>& triples);

namespace detail {

// The modules of a d x d symbol (d = 17 + 4 version) read back with
// `covered` (d x d, 1 where the modules are hidden) erased: the clean
// symbol, or nothing when the format information does not read or a block
// is beyond mending with the margin above. For tests.
std::vector<uint8_t> mendedModules(const std::vector<uint8_t>& modules, const std::vector<uint8_t>& covered, int version);

} // namespace detail

} // namespace decoder
