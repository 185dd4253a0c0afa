# One place for the warning flags of every target.
function(bl_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    # GCC 12 at -O3 (the default Release build) reports a string literal joined to a
    # std::string as an overlapping copy inside std::char_traits: a known false alarm of that
    # release, fixed in GCC 13. It is switched off there, so a user's build shows no warning.
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  if(BL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
