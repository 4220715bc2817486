// The game's executable.
#include <cstdio>
#include <string>
#include <vector>

#include "app/AppTypes.h"
#include "app/Options.h"
#include "app/Runner.h"

// Registers the types first, then parses the arguments without the program name; bad options exit
// with 2, otherwise run decides the status.
int main(int argc, char** argv) {
    zelk::register_types();
    std::vector<std::string> args(argv + 1, argv + argc);
    zelk::ParsedOptions parsed = zelk::parse_options(args);
    if (!parsed.ok()) {
        std::fprintf(stderr, "zelk: %s\n", parsed.error.c_str());
        return 2;
    }
    return zelk::run(parsed.options);
}
