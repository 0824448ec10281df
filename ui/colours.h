// The window's colours, as red, green and blue components from 0 to 255.
#pragma once

namespace zanthe::ui {

struct Rgb {
    int red;
    int green;
    int blue;
    friend constexpr bool operator==(const Rgb&, const Rgb&) = default;
};

inline constexpr Rgb kLightCyan{192, 255, 255};    // window and label background
inline constexpr Rgb kWhite{255, 255, 255};        // solution cells, Text2, unmarked boxes
inline constexpr Rgb kLightYellow{255, 255, 192};  // the five marked boxes of the first layer
inline constexpr Rgb kLightRed{255, 128, 128};     // a rejected input
inline constexpr Rgb kGrey{128, 128, 128};         // first-layer text from the start of a run
inline constexpr Rgb kLightBlue{192, 192, 255};    // the information lines
inline constexpr Rgb kBlack{0, 0, 0};
inline constexpr Rgb kRed{255, 0, 0};       // cells showing c01
inline constexpr Rgb kBlue{0, 0, 255};      // cells showing c04
inline constexpr Rgb kGreen{0, 128, 0};     // cells showing c22
inline constexpr Rgb kPurple{192, 0, 192};  // cells showing c23

}  // namespace zanthe::ui
