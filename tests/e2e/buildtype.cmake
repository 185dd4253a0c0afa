# Which flags a configure gives the link's compile: a configure that names no build type
# must compile optimised, while a type that is named is kept. Each case configures a scratch
# build folder (no build, no tests) and reads frame/main.cpp's command from
# compile_commands.json.
#
#   cmake -DSOURCE=<source folder> -DWORK=<scratch folder> -DCC=<C compiler>
#         -DCXX=<C++ compiler> -P buildtype.cmake

cmake_minimum_required(VERSION 3.25)

foreach(var SOURCE WORK CC CXX)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "buildtype.cmake: -D${var}=... missing")
  endif()
endforeach()

set(failures 0)

# Configures folder <name> with the generator and arguments given; sets <out_cache> to the
# cache file's text and <out_command> to main.cpp's compile command ("" when not listed).
function(configure_case name generator out_cache out_command)
  set(dir ${WORK}/${name})
  file(REMOVE_RECURSE ${dir})
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${dir} -G ${generator} -DBL_TESTS=OFF
            -DCMAKE_C_COMPILER=${CC} -DCMAKE_CXX_COMPILER=${CXX} ${ARGN}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${name}: the configure failed (${rc}):\n${out}")
  endif()
  file(READ ${dir}/CMakeCache.txt cache)
  set(command "")
  if(EXISTS ${dir}/compile_commands.json)
    file(READ ${dir}/compile_commands.json json)
    string(JSON count LENGTH "${json}")
    math(EXPR last "${count} - 1")
    foreach(i RANGE ${last})
      string(JSON file GET "${json}" ${i} file)
      if(file MATCHES "/frame/main\\.cpp$")
        string(JSON command GET "${json}" ${i} command)
        break()
      endif()
    endforeach()
  endif()
  set(${out_cache} "${cache}" PARENT_SCOPE)
  set(${out_command} "${command}" PARENT_SCOPE)
endfunction()

function(fail name text)
  message(SEND_ERROR "${name}: ${text}")
  math(EXPR n "${failures} + 1")
  set(failures ${n} PARENT_SCOPE)
endfunction()

# One case of a single-config configure: <optimisation> is the -O flag main.cpp must carry,
# or "none" for no -O flag at all; the rest are the configure's arguments.
function(flag_case name why optimisation)
  configure_case(${name} Ninja cache command ${ARGN})
  message(STATUS "${name}: ${why}")
  if(command STREQUAL "")
    fail(${name} "compile_commands.json lists no frame/main.cpp")
  elseif(optimisation STREQUAL "none")
    if(command MATCHES "(^| )-O[0-9a-z]*( |$)")
      fail(${name} "an optimisation flag where none belongs: ${command}")
    endif()
  elseif(NOT command MATCHES "(^| )${optimisation}( |$)")
    fail(${name} "${optimisation} missing: ${command}")
  endif()
  set(failures ${failures} PARENT_SCOPE)
endfunction()

flag_case(notype "no build type given: the default is Release" -O3)
flag_case(emptytype "an empty type, as an older folder's cache holds: Release" -O3
          -DCMAKE_BUILD_TYPE=)
flag_case(relwithdebinfo "a named type is kept, not replaced by the default" -O2
          -DCMAKE_BUILD_TYPE=RelWithDebInfo)
flag_case(none "None: no type's flags, the unoptimised fuzz build" none
          -DCMAKE_BUILD_TYPE=None)

# A multi-config generator picks the type per build: the configure sets none.
configure_case(multiconfig "Ninja Multi-Config" cache command)
message(STATUS "multiconfig: the default build type stays out of a multi-config cache")
if(cache MATCHES "\nCMAKE_BUILD_TYPE:[A-Z]+=[^\n]")
  fail(multiconfig "CMAKE_BUILD_TYPE set in the cache")
endif()

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} case(s) failed")
endif()
