# The browser build's stand-ins for what the desktop build finds on the system.
set(ZELK_TESTS OFF CACHE BOOL "" FORCE)
set(ZELK_BENCH OFF CACHE BOOL "" FORCE)

# The JSON and image headers come from the system's include folder, but that folder itself must
# not be on the compiler's path (its C library headers would shadow the browser's). A folder of
# our own holds links to just those two.
set(ZELK_WEB_HEADERS ${CMAKE_BINARY_DIR}/third-party-include)
file(MAKE_DIRECTORY ${ZELK_WEB_HEADERS})
foreach(lib nlohmann stb)
    if(NOT EXISTS /usr/include/${lib})
        message(FATAL_ERROR "/usr/include/${lib} is missing: run scripts/setup")
    endif()
    file(CREATE_LINK /usr/include/${lib} ${ZELK_WEB_HEADERS}/${lib} SYMBOLIC)
endforeach()
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${ZELK_WEB_HEADERS})
include_directories(SYSTEM ${ZELK_WEB_HEADERS})
# Code that throws and catches (JSON type errors, routines) needs exceptions on.
add_compile_options(-fexceptions)

# Warnings of this compiler the desktop one does not share, placed after the common ones.
function(zelk_web_warnings target)
    # Coroutines come only through the experimental header here (engine/core/Coroutine.h).
    target_compile_options(${target} INTERFACE -Wno-deprecated-experimental-coroutine)
    # GCC never checks private fields for use, so the desktop build does not keep code clean of it.
    target_compile_options(${target} INTERFACE -Wno-unused-private-field)
endfunction()
add_link_options(-fexceptions)
