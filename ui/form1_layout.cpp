/*
 * Holds the main window's contents as data: the control rows, the texts for screen readers and the
 * Tab order, built afresh on each call. Form1 first creates a control from every row, then finds
 * the controls again by name for the focus order and the accessible texts, so a name in those two
 * lists must match a row exactly. The two cell grids are computed in loops instead of being
 * listed. Cells are numbered from 1, with the column running fastest, then the row, then the
 * layer.
 */
#include "ui/form1_layout.h"

#include <algorithm>

#include "engine/version.h"

namespace zanthe::ui {

namespace {

using enum ControlKind;

// In a row's colour columns this leaves the choice to the standard colour of the control's kind.
constexpr auto kNone = std::nullopt;

// Pads to two digits, so 7 gives "c07" and 16 gives "c16"; it expects cell numbers from 1 to 64.
std::string CellName(int k) { return (k < 10 ? "c0" : "c") + std::to_string(k); }

// Settles three things about a Text7 box that have to agree: its yellow background, whether the
// user can type into it, and whether its description speaks of a start value.
bool IsMarked(int k) { return std::ranges::find(kMarkedCells, k) != kMarkedCells.end(); }

// The sixteen solution cells that always show the same value as three
// others, in the colour of their group.
Rgb SolutionCellColour(int k) {
    struct Group {
        Rgb colour;
        std::array<int, 4> members;
    };
    // The groups share no cell, so the order of the search does not matter. Sixteen cells show
    // four values between them, which leaves at most 64 - 16 + 4 = 52 distinct values in the
    // display, the number given in Label3.
    static constexpr std::array<Group, 4> kGroups{{
        {kRed, {1, 16, 52, 61}},      // c01
        {kBlue, {4, 13, 49, 64}},     // c04
        {kGreen, {22, 27, 39, 42}},   // c22
        {kPurple, {23, 26, 38, 43}},  // c23
    }};
    for (const Group& g : kGroups)
        if (std::ranges::find(g.members, k) != g.members.end()) return g.colour;
    // The other 48 cells belong to no group.
    return kBlack;
}

}  // namespace

// The fixed controls are listed first and the loops append both grids. Members left off at the end
// of a row take the defaults of ControlRow, so a row that needs options must spell out its face as
// well, as Check3 does with the standard one.
std::vector<ControlRow> Form1Layout() {
    // clang-format off
    std::vector<ControlRow> rows{
        // name      kind      text                                   left   top  width height back        fore        face        options
        // The solution display's headings; the cells follow below.
        {"Label13",  label,    " entries no. 1 - 16",                  480,  105, 1335,  255, kLightCyan,  kNone},
        {"Label14",  label,    "entries no. 17 -32",                  2520,  105, 1695,  255, kLightCyan,  kNone},
        {"Label15",  label,    "entries no. 33 -48",                  4560,  105, 1455,  255, kLightCyan,  kNone},
        {"Label1",   label,    "entries no. 49 -64",                  6600,  105, 1455,  255, kLightCyan,  kNone},
        // The status row: start and stop time, solution number.
        {"Label10",  label,    "",                                     120, 2400, 1890,  180, kLightCyan,  kNone},
        {"Label4",   label,    "",                                    2160, 2400, 1830,  165, kLightCyan,  kBlack},
        {"Label2",   label,    "solution no.:",                       6240, 2400,  900,  255, kLightCyan,  kNone},
        {"Label7",   label,    "",                                    7200, 2400,  975,  180, kLightCyan,  kNone},
        {"Line1",    line,     "",                                       0, 2685, 5640,    0, kNone,       kNone},
        {"Line2",    line,     "",                                    5640, 2685,    0, 2355, kNone,       kNone},
        // Bottom left: upper bound, switches and buttons beside the Text7 grid.
        {"Label9",   label,    "start with upper bound (>=58) .  .    ", 2160, 2880, 1455, 375, kLightCyan, kNone},
        {"Text2",    textBox,  "64",                                  3600, 3000,  480,  285, kWhite,      kNone},
        {"Label16",  label,    "reduce upper bound ",                 2160, 3480, 2055,  255, kLightCyan,  kNone},
        {"Check3",   checkBox, "Check3",                              3880, 3465,  260,  255, kLightCyan,  kNone, Face::standard, kChecked},
        {"Label5",   label,    "start search from yellow marked entries  .  .  .  .  .  .",
                                                                      2160, 3840, 1575,  375, kLightCyan,  kNone},
        {"Check1",   checkBox, "",                                    3880, 3915,  195,  375, kLightCyan,  kNone},
        {"Command3", button,   "default values",                      2160, 4365, 1455,  375, kNone,       kNone},
        {"Command1", button,   "start",                               4440, 2880,  795,  495, kNone,       kNone, Face::system},
        {"Command2", button,   "stop",                                4440, 3600,  795,  495, kNone,       kNone, Face::system, kHidden},
        {"Label18",  label,    " working display",                     480, 4800, 1215,  255, kLightCyan,  kNone},
        // Bottom right.
        {"Label6",   label,    "stop at next solution  .  .  .  .  .", 6240, 2760, 1335,  375, kLightCyan,  kNone},
        {"Check2",   checkBox, "Check2",                              7920, 2880,  255,  255, kLightCyan,  kNone},
        {"Label12",  label,    "smallest upper bound:",               6240, 3240, 1455,  375, kLightCyan,  kNone},
        {"Text1",    textBox,  "",                                    7680, 3360,  495,  285, kNone,       kNone, Face::standard, kReadOnly},
        {"Label17",  label,    "reduction conditions used:      c04 < 33 ,  c14 < c09",
                                                                      6240, 3840, 1935,  495, kNone,       kNone, Face::standard, kFieldColours | kBorder},
        {"Label8",   label,    std::string("zanthe ") + kVersion,     6240, 4560, 1575,  255, kLightCyan,  kLightBlue},
        {"Label3",   label,    "order 4, 52 distinct values",         6240, 4800, 1815,  255, kLightCyan,  kLightBlue},
    };
    // clang-format on

    // Text7(k) is cell ck of the first layer: four touching rows of four.
    for (int k = 1; k <= 16; ++k) {
        // Cell 7 gives row 6 / 4 + 1 = 2 and column 6 % 4 + 1 = 3, so its box starts at left 120 +
        // 960 = 1080 and top 2880 + 480 = 3360.
        const int row = (k - 1) / 4 + 1;
        const int column = (k - 1) % 4 + 1;
        // The step of 480 twips equals the box size, 32 pixels, which makes the boxes touch.
        // Unmarked boxes are read-only but the program can still write working values into them.
        rows.push_back({MemberName("Text7", k), textBox, "", 120 + 480 * (column - 1), 2880 + 480 * (row - 1),
                        480, 480, IsMarked(k) ? kLightYellow : kWhite, kNone, Face::msSansSerif,
                        kCentred | (IsMarked(k) ? 0u : kReadOnly)});
    }
    // Label11(k) is cell ck: four layers of 4 x 4 touching cells side by side.
    for (int layer = 1; layer <= 4; ++layer) {
        for (int row = 1; row <= 4; ++row) {
            for (int column = 1; column <= 4; ++column) {
                // Layer 2, row 3, column 4 gives 16 + 8 + 4 = 28, the same number the accessible
                // texts compute for that place.
                const int k = 16 * (layer - 1) + 4 * (row - 1) + column;
                // Four cells are 1920 twips wide and the layers start 2040 apart, so a gap of 120
                // twips, 8 pixels, separates neighbouring layers.
                rows.push_back({MemberName("Label11", k), label, "",
                                120 + 2040 * (layer - 1) + 480 * (column - 1), 360 + 480 * (row - 1), 480,
                                480, kWhite, SolutionCellColour(k), Face::msSansSerifBold,
                                kCentred | kBorder});
            }
        }
    }
    return rows;
}

std::vector<AccessibleText> Form1AccessibleTexts() {
    // These controls get a fixed accessible name, since their rows do not set the cell flag. In
    // the first text, a bound of 58 allows the entries 65 - 58 = 7 up to 58, which are exactly 52
    // values; a lower bound would leave fewer.
    std::vector<AccessibleText> texts{
        {"Text2", "upper bound",
         "The largest entry allowed; a cube's entries are taken from 65 minus this bound up to the bound."},
        {"Check3", "reduce upper bound",
         "After each solution, lower the upper bound so that every further solution needs a strictly smaller "
         "one."},
        {"Check1", "start search from yellow marked entries",
         "Start the loops of the cells c04, c11, c10, c14 and c09 at the values in the yellow boxes of the "
         "first layer."},
        {"Check2", "stop at next solution",
         "Pause the search at the next solution and ask whether to go on."},
        {"Command1", "start", "Start the search with the upper bound and switches as set."},
        {"Command2", "stop", "Offer to end the program; the search goes on if you answer No."},
        {"Command3", "default values", "Fill the yellow boxes with the start values 13, 7, 57, 20 and 23."},
        {"Text1", "smallest upper bound", "The smallest upper bound reached in this run."},
    };
    for (int k = 1; k <= 16; ++k) {
        const std::string place = "first layer, row " + std::to_string((k - 1) / 4 + 1) + ", column " +
                                  std::to_string((k - 1) % 4 + 1);
        // The final true marks a cell: Form1 then hands the name to NameCell, which also announces
        // the current content, instead of setting it once.
        texts.push_back({MemberName("Text7", k), CellName(k),
                         IsMarked(k) ? place + "; the start value of " + CellName(k) +
                                           ", and during a search the value its loop is trying"
                                     : place,
                         true});
    }
    for (int layer = 1; layer <= 4; ++layer)
        for (int row = 1; row <= 4; ++row)
            for (int column = 1; column <= 4; ++column) {
                const int k = 16 * (layer - 1) + 4 * (row - 1) + column;
                texts.push_back({MemberName("Label11", k), CellName(k),
                                 "solution, layer " + std::to_string(layer) + ", row " + std::to_string(row) +
                                     ", column " + std::to_string(column),
                                 true});
            }
    return texts;
}

// Form1 links each name to the next with setTabOrder, so the sequence here is the path of the Tab
// key. Command2 keeps its place although it starts hidden; Qt passes over it until it is shown and
// enabled.
std::vector<std::string> Form1FocusOrder() {
    std::vector<std::string> order{"Check2", "Command2", "Command1"};
    for (int k = 1; k <= 16; ++k) order.push_back(MemberName("Text7", k));
    order.insert(order.end(), {"Text2", "Check1", "Command3", "Text1", "Check3"});
    return order;
}

}  // namespace zanthe::ui
