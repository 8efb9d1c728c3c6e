// Draws every built-in layout into one SVG overview: pens to scale at their screen places,
// in their owners' colours, with their start counts. Usage: lumbrix-levels [out.svg]
#include "assets/AssetNames.hpp"
#include "battle/BattleTables.hpp"
#include "state/LevelCatalogue.hpp"

#include <array>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

// Each cell is the 960 x 540 design screen with a title band above it.
constexpr double kCellW = 960, kCellH = 540, kTitleH = 60, kCellScale = 0.5;
constexpr int kColumns = 3;
// The pen base image, drawn at the battle's scale for its size class.
constexpr double kPenW = lumbrix::assets::kPenBaseWidth, kPenH = lumbrix::assets::kPenBaseHeight;

// Owners 0 to 5 index the palette; any other value, such as -1, gets the fallback tone instead of
// reading past the array.
const char* ownerColour(int owner) {
    static constexpr std::array<const char*, 6> colours{"#0067A5", "#BE5400", "#189069",
                                                        "#FFFE40", "#B66C94", "#94E8FF"};
    return owner >= 0 && owner < 6 ? colours[static_cast<std::size_t>(owner)] : "#d8c49a";
}

// Writes one cell as two nested groups. The outer one moves to (ox, oy), given in final sheet
// units, and halves everything inside; the inner one shifts down past the title band, so pens can
// be placed in design-screen coordinates.
void drawLevel(std::ostream& out, const LevelModel& level, const std::string& title, double ox,
               double oy) {
    out << "<g transform=\"translate(" << ox << ',' << oy << ") scale(" << kCellScale << ")\">\n"
        << "<g transform=\"translate(0," << kTitleH << ")\">\n"
        << "<rect x=\"4\" y=\"4\" width=\"952\" height=\"532\" rx=\"12\" fill=\"#86b95e\" "
           "stroke=\"#2f4a22\" stroke-width=\"8\"/>\n";
    for (int i = 0; i < level.ballCount; ++i) {
        // Every slot below ballCount must hold a ball. One with x = 100 and y = 200 is centred at
        // cx = 150, cy = 540 - 320 = 220.
        const Ball& b = *level.balls[static_cast<std::size_t>(i)];
        // The battle centres a pen at screen (x + 50, 520 - y), y up; SVG runs y down.
        const double cx = b.x + 50, cy = 540 - (520 - b.y);
        // The size class is used as an index unchecked, so it must be within penScaleBySize. It
        // also sets the label's font: class 2 gives 34 + 20 = 54.
        const double s = penScaleBySize[static_cast<std::size_t>(b.size)];
        const double w = kPenW * s, h = kPenH * s;
        out << "<rect x=\"" << cx - w / 2 << "\" y=\"" << cy - h / 2 << "\" width=\"" << w
            << "\" height=\"" << h << "\" fill=\"none\" stroke=\"#5b7f45\" stroke-width=\"2\"/>\n"
            << "<ellipse cx=\"" << cx << "\" cy=\"" << cy << "\" rx=\"" << w * 0.47 << "\" ry=\""
            << h * 0.45 << "\" fill=\"" << ownerColour(b.owner)
            << "\" stroke=\"#5a3b1c\" stroke-width=\"5\"/>\n"
            << "<text x=\"" << cx << "\" y=\"" << cy + h / 2 + 2 << "\" font-size=\""
            << 34 + 10 * b.size
            << "\" text-anchor=\"middle\" font-family=\"DejaVu Sans, sans-serif\" "
               "font-weight=\"bold\" fill=\"white\" stroke=\"#222\" stroke-width=\"1.5\">"
            << b.score << "</text>\n";
    }
    std::ostringstream teams;
    for (int k = 0; k < level.teamCount; ++k) {
        teams << (k ? ", " : "") << level.teams[static_cast<std::size_t>(k)];
    }
    // The inner group closes first, so the title's y of 46 is measured from the cell's top and
    // falls inside the 60-unit band.
    out << "</g>\n<text x=\"16\" y=\"46\" font-size=\"40\" font-family=\"DejaVu Sans, sans-serif\" "
           "font-weight=\"bold\" fill=\"#f4f1e0\">"
        << title << "  (" << level.ballCount << " pens, teams " << teams.str() << ")</text>\n"
        << "</g>\n";
}

} // namespace

int main(int argc, char** argv) {
    const LevelCatalogue catalogue = LevelCatalogue::build();
    // One cell more than the layouts, for the tutorial.
    const int cells = LevelCatalogue::layoutCount + 1;
    // Rounds up so a partly filled last row still gets space: 10 cells need (10 + 2) / 3 = 4 rows,
    // 9 need 3.
    const int rows = (cells + kColumns - 1) / kColumns;
    std::ostringstream svg;
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << kColumns * kCellW * kCellScale
        << "\" height=\"" << rows * (kCellH + kTitleH) * kCellScale << "\">\n"
        << "<rect width=\"100%\" height=\"100%\" fill=\"#2f4a22\"/>\n";
    for (int cell = 0; cell < cells; ++cell) {
        const int column = cell % kColumns;
        const int row = cell / kColumns;
        // The scale is applied here because the offset sits outside the cell's own scaling. Cell 4
        // is column 1, row 1, so it starts at (480, 300).
        const double ox = column * kCellW * kCellScale;
        const double oy = row * (kCellH + kTitleH) * kCellScale;
        if (cell == 0) {
            drawLevel(svg, *catalogue.tutorial, "tutorial", ox, oy);
        } else {
            // Cell 0 is the tutorial, so catalogue indices run one behind: cell 1 shows entry 0.
            const int entry = cell - 1;
            drawLevel(svg, *catalogue.levels[static_cast<std::size_t>(entry)],
                      "entry " + std::to_string(entry), ox, oy);
        }
    }
    svg << "</svg>\n";
    if (argc > 1) {
        std::ofstream file(argv[1]);
        file << svg.str();
        // A failed open also leaves the stream in a failed state, so it is caught here without a
        // separate test.
        if (!file) {
            std::fprintf(stderr, "lumbrix-levels: cannot write %s\n", argv[1]);
            return 1;
        }
        return 0;
    }
    std::cout << svg.str();
    return 0;
}
