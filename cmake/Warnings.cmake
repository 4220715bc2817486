function(zelk_apply_warnings target)
    target_compile_options(${target} INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
        -Wold-style-cast -Woverloaded-virtual -Wnull-dereference -Wimplicit-fallthrough)
    if(ZELK_WERROR)
        target_compile_options(${target} INTERFACE -Werror)
    endif()
endfunction()
