// zelk-save dump FILE: prints a save file as JSON. zelk-save write JSON FILE: writes one from JSON.
#include <cstdio>
#include <string>
#include <vector>

#include "app/SaveTool.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string out, err;
    int status = zelk::run_save_tool(args, out, err);
    std::fputs(out.c_str(), stdout);
    std::fputs(err.c_str(), stderr);
    return status;
}
