// Units of the report engine: layouts and pages are in millimetres; sizes the shop's layouts give in
// pixels are 96-dpi pixels.
#pragma once

inline constexpr double MmPerInch = 25.4;
inline constexpr double LayoutPixelsPerInch = 96.0;
inline constexpr double MmPerLayoutPixel = MmPerInch / LayoutPixelsPerInch;

constexpr double PxToMm(double pixels)
{
    return pixels * MmPerLayoutPixel;
}

constexpr double MmToPx(double mm)
{
    return mm / MmPerLayoutPixel;
}
