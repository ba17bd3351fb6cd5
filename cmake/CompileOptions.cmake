# The compile options every target gets (ck_target_options), and the options
# that switch parts of them on.
option(CK_SANITIZE "Build with address and undefined-behaviour sanitizers" OFF)
option(CK_WERROR "Treat compiler warnings as errors (scripts/test switches it on)" OFF)

# One set of compile options for every target.
function(ck_target_options target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Wsuggest-override -Wno-missing-field-initializers)
  target_compile_definitions(${target} PRIVATE QT_NO_CAST_TO_ASCII QT_DISABLE_DEPRECATED_BEFORE=0x060000)
  if(CK_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(CK_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()
