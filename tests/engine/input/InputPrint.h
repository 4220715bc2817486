#pragma once
// Compact text for input states in test names and failure messages.
#include <ostream>
#include <string>

#include "engine/input/Input.h"

namespace engine {
namespace test {
// "DHU" with '.' for false: went down, held, went up.
inline std::string letters(const ButtonState& b) {
    return std::string{b.went_down ? 'D' : '.', b.held ? 'H' : '.', b.went_up ? 'U' : '.'};
}
}  // namespace test

inline void PrintTo(const InputFrame& f, std::ostream* os) {
    *os << test::letters(f.pointer) << " " << test::letters(f.secondary) << (f.back ? " back" : "") << " at ("
        << f.position.x << ", " << f.position.y << ")" << (f.taken_by_interface ? " taken" : "");
}
}  // namespace engine
