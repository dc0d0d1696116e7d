// QR Code Model 1 symbols, which ZXing-C++ 1.4 and zbar do not read: clean
// pictures of them (scans, generated files), small ones included, come back
// with their text, version and level; damaged beyond what their error
// correction mends, they come back with no text rather than a wrong one.
//
// No encoder at hand writes Model 1, so the fixtures are the module grids of
// two symbols made by another encoder (from ZXing-C++'s public test samples,
// Apache License 2.0), drawn here at several sizes.

#include "Recognizer.h"
#include "RecognitionFixture.h"

#include <QImage>
#include <QPainter>
#include <QTransform>
#include <vector>

namespace {

const auto* const environment = ::testing::AddGlobalTestEnvironment(new LibrariesEnvironment);

// Version 2, level M, one block.
const std::vector<const char*> kVersion2 = {
    "#######.#######...#######", "#.....#..#.##.###.#.....#", "#.###.#....###.#..#.###.#",
    "#.###.#.###.###.#.#.###.#", "#.###.#.##..#...#.#.###.#", "#.....#.#..#..###.#.....#",
    "#######.#.#.#.#.#.#######", "........#..#.#...........", ".####.#.#.#.##.#.#####..#",
    "...#.#..##..#.##..##.#.##", "##.##.##....#.#.#..#..#.#", ".##.#...###..#...###..###",
    "#....##...#...####..#.#.#", ".##.##....#.#..##.##.##.#", ".###..##.#.##.#.#..#.#..#",
    "#......#....#.#.##.#..#.#", "###...####..#..#...#....#", "........#..#.....####...#",
    "#######..#...#.####.#####", "#.....#..#..##....#...###", "#.###.#.#...####.....#..#",
    "#.###.#.#.##..#.#####...#", "#.###.#.####..##...#.#.##", "#.....#.##..#.....##.#...",
    "#######...########..#.#.#",
};
const char* const kVersion2Text = "QR Code Model 1 ";

// Version 5, level H: two blocks, laid one after the other.
const std::vector<const char*> kVersion5 = {
    "#######..##.#.##..#.###...##..#######", "#.....#...#.#..#.###.##...#...#.....#",
    "#.###.#.###..#..##.#######..#.#.###.#", "#.###.#.#.###...##..#.#.#..#..#.###.#",
    "#.###.#...#..#..#.#.#.#..####.#.###.#", "#.....#..####...###...####..#.#.....#",
    "#######.#.#.#.#.#.#.#.#.#.#.#.#######", ".........#.#.#.#.......#.#.##........",
    "###.#.#..#..#.###.##.###.#..#....##..", "..##....#..#...#.####..#.#..##.#.##.#",
    "..#.#.#####..#.##.###.#..#.##..###...", ".#.##..##........##..##...##....#####",
    "..#..#####.....#.##....#.##.###......", "#....#..#...###..##.#.#......#.#.###.",
    "...#.##...#.........##....##..#...###", "###.##.###..##.##...#####..#.#...#..#",
    "....####.#..#.###...#..#..#...###....", "..#..#...##..#....#..#.####.#...#...#",
    "...#..##..####.#.....#..#..#.....#..#", "..#.##..#.#.#.##..#.#...#..##....#..#",
    ".##.#.######.#####.#.......#..#...#.#", "#..#.#..#.####...#...#...#..#.####.#.",
    "..######.#.#....##....##.##.#.##..#.#", ".##.....#.######..##...#.####..###...",
    "..#.#.#.###..##..##.###.##.#.#.....#.", "...###..#.##.###...##...##.#..#####.#",
    "..##..#.###.##.##..##....#####.##...#", "#.#..#.##.##..###..#...#.#...#.#....#",
    "..#.#####..###...##..#.#.#..#.####..#", "........##.#...#.#.####....##.##.#...",
    "#######...##....##..######.#...#.##.#", "#.....#..###.#..#.###.##...##...###..",
    "#.###.#.#...##.###.######.##....#..##", "#.###.#..##..#.##....#..##.#.#.##..##",
    "#.###.#.#.#.###..##...#..##.#.##.##.#", "#.....#.#.#.##..#............#.#..#..",
    "#######.#...#...#######.######....#.#",
};
const char* const kVersion5Text = "N023X-3431800-V034PG03X-3436010-A1125032918310706";

// The grid at `module` pixels a module inside a light quiet zone of `quiet`
// modules, with every `flipEvery`-th module of the data region (right of
// column 8, below row 8) turned over, starting from the bottom right.
QImage drawn(const std::vector<const char*>& grid, int module, int quiet, int flipEvery) {
    const int d = static_cast<int>(grid.size());
    QImage picture((d + 2 * quiet) * module, (d + 2 * quiet) * module, QImage::Format_Grayscale8);
    picture.fill(255);
    QPainter p(&picture);
    int counted = 0;
    for (int y = d - 1; y >= 0; --y)
        for (int x = d - 1; x >= 0; --x) {
            bool dark = grid[static_cast<size_t>(y)][x] == '#';
            if (flipEvery > 0 && x > 8 && y > 8 && counted++ % flipEvery == 0) dark = !dark;
            if (dark) p.fillRect((x + quiet) * module, (y + quiet) * module, module, module, Qt::black);
        }
    return picture;
}

struct Model1Case {
    const char* name;
    const std::vector<const char*>* grid;
    const char* text;
    int module;    // pixels
    int quiet;     // modules of quiet zone
    int flipEvery; // 0: none turned over
    int version;
    const char* level;
    int turned = 0; // degrees
};

class Model1Symbols : public ::testing::TestWithParam<Model1Case> {};

TEST_P(Model1Symbols, ReadWithTheirText) {
    const Model1Case& c = GetParam();
    const QString path = scratch(QString(c.name) + ".png");
    const QImage upright = drawn(*c.grid, c.module, c.quiet, c.flipEvery);
    ASSERT_TRUE(upright.transformed(QTransform().rotate(c.turned)).save(path, "png"));
    const Recognition r = recognizeFile(path);
    ASSERT_EQ(r.code, 1) << c.name;
    EXPECT_EQ(r.text.toUtf8(), QByteArray(c.text)) << c.name;
    EXPECT_EQ(r.symbols[0].version, c.version) << c.name;
    EXPECT_EQ(r.symbols[0].level, QString(c.level)) << c.name;
    // The first corner is the one at the top-left finder pattern, wherever the
    // turn took it.
    const QTransform turn = QImage::trueMatrix(QTransform().rotate(c.turned), upright.width(), upright.height());
    const QPointF finderCorner = turn.map(QPointF(c.quiet * c.module, c.quiet * c.module));
    ASSERT_EQ(r.symbols[0].position.size(), 4) << c.name;
    EXPECT_LE((QPointF(r.symbols[0].position[0]) - finderCorner).manhattanLength(), 2 * c.module + 2) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, Model1Symbols,
    ::testing::Values(Model1Case{"v2_module2", &kVersion2, kVersion2Text, 2, 4, 0, 2, "M"},
                      Model1Case{"v2_module1_tiny", &kVersion2, kVersion2Text, 1, 4, 0, 2, "M"},
                      Model1Case{"v2_module5_narrow_quiet_zone", &kVersion2, kVersion2Text, 5, 1, 0, 2, "M"},
                      Model1Case{"v5_two_blocks_module1", &kVersion5, kVersion5Text, 1, 2, 0, 5, "H"},
                      Model1Case{"v5_two_blocks_module3", &kVersion5, kVersion5Text, 3, 4, 0, 5, "H"},
                      // 13 modules turned over: at most 13 codewords, each block mends 22.
                      Model1Case{"v5_damaged", &kVersion5, kVersion5Text, 3, 4, 61, 5, "H"},
                      // Scanned sideways or upside down.
                      Model1Case{"v2_turned_90", &kVersion2, kVersion2Text, 2, 4, 0, 2, "M", 90},
                      Model1Case{"v5_turned_180", &kVersion5, kVersion5Text, 2, 4, 0, 5, "H", 180},
                      Model1Case{"v2_turned_270_tiny", &kVersion2, kVersion2Text, 1, 4, 0, 2, "M", 270}),
    [](const auto& info) { return std::string(info.param.name); });

// One module in six of the data region turned over spoils far more codewords
// than the 8 a version 2-M symbol mends: no text, not a wrong one.
TEST(Model1SymbolsDamaged, BeyondCorrectionGiveNoText) {
    const QString path = scratch("v2_ruined.png");
    ASSERT_TRUE(drawn(kVersion2, 3, 4, 6).save(path, "png"));
    const Recognition r = recognizeFile(path);
    EXPECT_LT(r.code, 1) << r.text.toStdString();
}

} // namespace
