#pragma once
// The x-ray view's material contract: the properties a renderer's materials carry to take part in
// it. Game code writes them on a renderer's own instances; the platform's renderer reads them.
//   show-in-square  1: the surface belongs inside the scanner's rectangle (a skeleton), 0: outside
//   scanner-on      1 while the scanner is shown
//   scanner-rect    (left, bottom, right, top) of the rectangle in the drawing camera's viewport, 0..1
// The names are the ones the content's materials were authored with.
namespace engine::scanner_material {

inline constexpr const char* kShowInSquare = "Boolean_75dcc94078014cfa9d9ac85bcabcd4db";
inline constexpr const char* kScannerOn = "Boolean_7d29c34adc67484297a8586a55ee6fb3";
inline constexpr const char* kScannerRect = "Vector4_2ba1a6ab5c8f4f38a24027a4e875b827";

}  // namespace engine::scanner_material
