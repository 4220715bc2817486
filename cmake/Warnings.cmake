function(zelk_apply_warnings target)
    target_compile_options(${target} INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
        -Wold-style-cast -Woverloaded-virtual -Wimplicit-fallthrough)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
        # GCC 12 reports these inside its own std::string and std::vector at -O2 and above: false
        # positives.
        target_compile_options(${target} INTERFACE -Wno-restrict -Wno-stringop-overflow)
    endif()
    if(ZELK_WERROR)
        target_compile_options(${target} INTERFACE -Werror)
    endif()
endfunction()
