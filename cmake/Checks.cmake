# Configure-time checks of what a build needs beyond zlib: each missing piece stops the
# configure with a message that names it and the script that installs it, instead of a
# failure in the middle of the build.

# The libFuzzer targets need clang's -fsanitize=fuzzer.
function(bl_check_fuzz_compiler)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang" OR NOT CMAKE_C_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR
      "BL_FUZZ=ON needs clang for C and C++ (libFuzzer); this configure uses "
      "${CMAKE_C_COMPILER_ID} and ${CMAKE_CXX_COMPILER_ID}. Configure a separate build folder "
      "with CC=clang CXX=clang++ (scripts/setup.sh installs clang and its libFuzzer runtime).")
  endif()
endfunction()

# The function-library tests compare special functions against Boost.Math (headers only).
# BL_BOOST_MATH_INCLUDE_DIR names the folder that holds boost/math/; it is searched for
# when not given.
function(bl_check_boost_math)
  set(probe boost/math/special_functions/beta.hpp)
  find_path(BL_BOOST_MATH_INCLUDE_DIR ${probe}
            DOC "Folder holding the Boost.Math headers (boost/math/...), for the tests")
  if(NOT BL_BOOST_MATH_INCLUDE_DIR OR NOT EXISTS "${BL_BOOST_MATH_INCLUDE_DIR}/${probe}")
    set(where "")
    if(BL_BOOST_MATH_INCLUDE_DIR)
      set(where " in ${BL_BOOST_MATH_INCLUDE_DIR}")
    endif()
    message(FATAL_ERROR
      "The tests need the Boost.Math headers (${probe} not found${where}). Install the package libboost-math-dev "
      "(bash scripts/setup.sh installs it), set BL_BOOST_MATH_INCLUDE_DIR to the folder "
      "that holds boost/math/, or configure with -DBL_TESTS=OFF.")
  endif()
  # A folder the compiler searches anyway is not added: -isystem /usr/include would break
  # the standard library's own include_next.
  if(NOT BL_BOOST_MATH_INCLUDE_DIR IN_LIST CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES)
    include_directories(SYSTEM ${BL_BOOST_MATH_INCLUDE_DIR})
  endif()
endfunction()
