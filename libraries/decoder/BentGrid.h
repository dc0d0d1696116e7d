#pragma once
// Symbols whose module grid is bent (labels on cloth, pages on a curved
// surface): one perspective transform from the four corners misses whole rows
// of modules. The grid is sampled piecewise instead, as the newer readers do:
// the finder and alignment pattern centres are found again in the picture, each
// region between them gets its own transform, and then a mesh of points over
// the symbol is moved, each point a little at a time, until the modules drawn
// from the sample match the picture around it best.

#include "SymbolGrid.h"

#include <cstdint>
#include <vector>

namespace decoder {

// A symbol's place as its three finder patterns give it: their centres (top
// left, top right, bottom left) and the version their distance suggests (the
// modules' count may be off by one version either way).
struct FinderTriple {
    std::array<QPointF, 3> centres;
    int version = 0;
    // The outer corners of a straight grid of that version through the centres.
    Corners corners(int version) const;
};

// Up to `most` sets of three finder patterns (dark 1:1:3:1:1 across and down)
// that stand as a symbol's do, best first; for pictures where the libraries
// find no symbol at all. `steep` admits symbols seen at a steep angle (the far
// side down to half the near one's length, the far finders that much smaller).
std::vector<FinderTriple> finderTriples(const QImage& gray, size_t most, bool steep = false);

// The d x d modules (d = 17 + 4 version, row by row, 1 dark) of the symbol of
// that version whose outer corners are roughly `corners` in the gray picture;
// empty when the modules are too small to sample or the timing patterns, as
// the finder and alignment patterns place them, do not alternate as a symbol
// of that version's do (a wrong version, or no symbol). The modules may hold
// errors: only a decoder with its error correction can tell whether they are
// the symbol.
std::vector<uint8_t> bentModules(const QImage& gray, const Corners& corners, int version);

// A symbol's modules as one perspective transform places them.
struct PerspectiveGrid {
    int version = 0;
    Corners corners;              // outer corners in picture pixels
    std::vector<uint8_t> modules; // d x d, row by row, 1 dark
    double score = 0;             // how well the picture shows the fixed modules, up to 1
};

// The likeliest grids (at most `most`, best first) of a symbol seen at a steep
// angle whose finder pattern centres are the triple's: for each version near
// the triple's, the transform through the three centres and the fourth point
// that makes the modules every symbol has (timing patterns, alignment
// patterns) and the light quiet zone beyond the far edges agree best with the
// picture. Where an alignment pattern is lost (glare, a logo), the timing
// patterns and the edges alone place the fourth point. The modules may hold
// errors: only a decoder with its error correction can tell whether they are
// the symbol.
std::vector<PerspectiveGrid> perspectiveGrids(const QImage& gray, const FinderTriple& triple, size_t most);

// The likeliest grids (at most `most`, best first) of symbols one of whose
// finder patterns is lost (glare over it, a sticker), in a picture whose
// contrast is evened out (glare leaves the lost one's neighbours standing
// there): two finder patterns that stand as a symbol's, the third placed where
// a square symbol puts it (the two at a diagonal's ends, or along one side,
// either way round), kept where the timing patterns and the found finder
// patterns agree with a grid through the three, whose fourth corner is then
// placed as perspectiveGrids places it. The modules every symbol has (finder,
// timing and alignment patterns) are set as they must be: the lost finder
// pattern's modules carry no data. The other modules may hold errors: only a
// decoder with its error correction can tell whether they are the symbol.
std::vector<PerspectiveGrid> lostFinderGrids(const QImage& evened, size_t most);

} // namespace decoder
