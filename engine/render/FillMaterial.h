#pragma once
// The fill contract shared by reward models and campaign districts: a band of world heights that is
// coloured from its bottom up as the progress grows.
//   fill-bottom    bottom of the band, a world height
//   fill-top       top of the band, a world height
//   fill-progress  -1 locked (dark), 0 unfilled (light grey), 0..1 coloured up to
//                  bottom + (top - bottom) * progress, 1 coloured, 2 complete (a little brighter);
//                  a material without it is not filled at all
// The names are the ones the content's materials were authored with.
namespace engine::fill_material {

inline constexpr const char* kFillBottom = "Vector1_ed0e710b57934315be9018b8df65e4e5";
inline constexpr const char* kFillTop = "Vector1_c451bb9a799f4040bbb24e8b555e9946";
inline constexpr const char* kFillProgress = "Vector1_b46798b1e9774799b45997d02370b5a3";

}  // namespace engine::fill_material
