#include "tools/Scanner.h"

namespace zelk {

void Scanner::reflect(engine::Fields<Scanner>&) {}
ZELK_REGISTER(Scanner)

}  // namespace zelk
