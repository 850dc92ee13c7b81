# SPDX-License-Identifier: GPL-3.0-or-later
# Build settings and helper functions shared by every folder.

find_program(KELVO_CCACHE ccache)
if(KELVO_CCACHE)
  set(CMAKE_C_COMPILER_LAUNCHER ${KELVO_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${KELVO_CCACHE})
endif()

add_link_options(-fuse-ld=lld)
add_compile_options(-Wall -Wextra)
# g++ 12 reports false restrict overlaps inside std::string at -O2 and above (its bug 105329).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  add_compile_options(-Wno-restrict)
endif()
set_property(GLOBAL PROPERTY JOB_POOLS link=8)
set(CMAKE_JOB_POOL_LINK link)

# Deliverables land in <build>/bin, test programs in <build>/tests.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set(KELVO_BIN_DIR ${CMAKE_BINARY_DIR}/bin)
set(KELVO_TEST_DIR ${CMAKE_BINARY_DIR}/tests)

if(KELVO_SANITIZE)
  # GCC leaves float-to-integer casts out of "undefined" unless they are named.
  add_compile_options(-fsanitize=address,undefined,float-cast-overflow
                      -fno-sanitize-recover=undefined,float-cast-overflow -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
endif()
if(KELVO_TSAN)
  # ThreadSanitizer cannot share a program with AddressSanitizer.
  if(KELVO_SANITIZE OR KELVO_FUZZ)
    message(FATAL_ERROR "KELVO_TSAN goes with neither KELVO_SANITIZE nor KELVO_FUZZ")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
if(KELVO_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "KELVO_FUZZ needs clang: configure with CC=clang-14 CXX=clang++-14")
  endif()
  # Line tables are all a fault report needs; full debug information in each of the many
  # programs that link the whole library would fill the disk.
  add_compile_options(-fsanitize=fuzzer-no-link,address -fno-omit-frame-pointer -gline-tables-only)
  add_link_options(-fsanitize=address)
endif()

find_package(GTest REQUIRED)
include(GoogleTest)

set(KELVO_CORPORA_DIR ${CMAKE_SOURCE_DIR}/../shared/corpora)

# kelvo_object_library(<name> SOURCES <files...> [LIBS <targets...>])
# One folder's code, compiled once and linked into exactly one module.
function(kelvo_object_library name)
  kelvo_folder_library(${name} OBJECT ${ARGN})
endfunction()

# kelvo_static_library(<name> SOURCES <files...> [LIBS <targets...>])
# One folder's code, compiled once, as a static library: a program linking it gets the objects
# it calls and, through LIBS, the libraries those objects call in turn. A program that must hold
# every object of the folder adds $<TARGET_OBJECTS:<name>> to its sources.
function(kelvo_static_library name)
  kelvo_folder_library(${name} STATIC ${ARGN})
endfunction()

# What both kinds share: hidden symbols, the tree's include root and LIBS as public links.
function(kelvo_folder_library name type)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} ${type} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES
    CXX_VISIBILITY_PRESET hidden C_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  if(ARG_LIBS)
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  endif()
endfunction()

# kelvo_shared_module(<name>)
# What every shared library and module of the suite is built with: hidden symbols unless a
# declaration exports them, the library's own calls to its exported functions bound at link time
# instead of through the dynamic loader's symbol lookups (which took a good part of every
# process's start), and the compiler's start-up, exit, cold and hot code each in a section of
# their own, so that the static initialisers share a page or two instead of touching one page
# each across the whole code at load and the code that runs sits closer together. Data symbols
# (vtables, type records, class records) stay open to the program, which may hold the copy the
# others use. A test of each library finds any call to its own exported functions that is still
# left to the loader.
function(kelvo_shared_module name)
  set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET hidden C_VISIBILITY_PRESET hidden
                        VISIBILITY_INLINES_HIDDEN ON)
  target_link_options(${name} PRIVATE -Wl,-Bsymbolic-functions -Wl,-z,keep-text-section-prefix)
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  add_test(NAME ${name}_own_calls_bound COMMAND ${CMAKE_SOURCE_DIR}/tools/check-bound-calls $<TARGET_FILE:${name}>)
  set_tests_properties(${name}_own_calls_bound PROPERTIES LABELS ${folder})
endfunction()

# Every test runs with the leak checker's suppressions for third-party libraries, so that a
# plain ctest run judges leaks as the test command does. The checker does not follow the blocks
# of dynamic thread-local storage: the compiler's runtime on this C library crashes at the end of
# a program while it walks them ("Tracer caught signal 11"), depending on where blocks happen to
# lie. Not following them can only add leak reports, never hide one.
set(KELVO_TEST_ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tools/lsan.supp:intercept_tls_get_addr=0")
# OpenMP's workers spin on a processor for a while after each parallel loop, waiting for the
# next one. With dozens of test programs at once, each with a worker for every core, that
# spinning took most of the machine's time from the tests' own work (a window program spent six
# times its working time spinning), so the tests' workers sleep as soon as a loop is done.
set(KELVO_TEST_OPENMP_WAIT "OMP_WAIT_POLICY=set:PASSIVE")

# Tests against a real sound server play and record in real time, each with a server of its
# own: each keeps four of the run's places, so a busy run leaves its server the processor time
# that playing in time needs while the other tests go on beside it.
set(KELVO_REAL_TIME_SOUND_TEST PROCESSORS 4)

# The window-program pool: each test that needs a display runs under an X server of its own
# (kelvo_xvfb_test) and takes one of its places, so at most one such test per two cores runs
# at once and each still gets the processor time its waits assume. The pool is CTest's
# resource description, written beside the build and named in the build's top test file, so a
# plain `ctest -j` keeps to it as tools/test does; `ctest --resource-spec-file <file>` sets
# another size for one run.
cmake_host_system_information(RESULT kelvo_cores QUERY NUMBER_OF_LOGICAL_CORES)
math(EXPR kelvo_window_places "(${kelvo_cores} + 1) / 2")
set(CTEST_RESOURCE_SPEC_FILE ${CMAKE_BINARY_DIR}/window_programs.json)
file(CONFIGURE OUTPUT ${CTEST_RESOURCE_SPEC_FILE} CONTENT
     "{\"version\": {\"major\": 1, \"minor\": 0}, \"local\": [{\"xvfb\": [{\"id\": \"pool\", \"slots\": @kelvo_window_places@}]}]}\n"
     @ONLY)

# Test programs link at a fixed address: they need no address randomisation, and the
# relocation tables of a position-independent link take about a quarter of each one's size.
function(kelvo_fixed_address_program name)
  target_link_options(${name} PRIVATE -no-pie)
endfunction()

# kelvo_test(<name> LABEL <label> SOURCES <files...> LIBS <targets...>)
# A GoogleTest program in <build>/tests, run under CTest with the shared test main.
function(kelvo_test name)
  cmake_parse_arguments(ARG "" "LABEL" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KELVO_TEST_DIR})
  kelvo_fixed_address_program(${name})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} kelvo_test_main GTest::gtest GTest::gmock)
  target_compile_definitions(${name} PRIVATE KELVO_BIN_DIR="${KELVO_BIN_DIR}" KELVO_TEST_DIR="${KELVO_TEST_DIR}")
  # The test main puts KELVO_SOURCE_DIR and KELVO_CORPORA_DIR into the environment. The tests are
  # listed as each program is linked, beside the rest of the build: listed when the test run
  # starts, the programs of a fresh build took half a minute one after another before any test.
  gtest_discover_tests(${name} DISCOVERY_MODE POST_BUILD DISCOVERY_TIMEOUT 120
                       PROPERTIES LABELS ${ARG_LABEL} ENVIRONMENT ${KELVO_TEST_ENVIRONMENT}
                                  ENVIRONMENT_MODIFICATION ${KELVO_TEST_OPENMP_WAIT} ${ARG_PROPERTIES})
endfunction()

# kelvo_test_helper(<name> SOURCES <files...> LIBS <targets...>)
# A small program that tests copy into their temporary folder and run there.
function(kelvo_test_helper name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KELVO_TEST_DIR})
  kelvo_fixed_address_program(${name})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
endfunction()

# kelvo_fuzz_target(<name> LABEL <label> SOURCES <files...> LIBS <targets...> CORPUS <dir>)
# With KELVO_FUZZ a libFuzzer program; otherwise a replay program that runs every saved
# input of the corpus folder once, registered as a test.
function(kelvo_fuzz_target name)
  cmake_parse_arguments(ARG "" "LABEL;CORPUS" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KELVO_TEST_DIR})
  kelvo_fixed_address_program(${name})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  if(KELVO_FUZZ)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    # fuzz_targets builds the fuzz programs alone, without the tests around them, and the
    # resource files beside them that the programs starting the libraries read.
    if(NOT TARGET fuzz_targets)
      add_custom_target(fuzz_targets)
      add_dependencies(fuzz_targets kba_test_resources klu_test_resources)
    endif()
    add_dependencies(fuzz_targets ${name})
    # tools/fuzz finds the target's saved inputs through this file.
    file(WRITE ${KELVO_TEST_DIR}/${name}.corpus "${ARG_CORPUS}\n")
  else()
    target_link_libraries(${name} PRIVATE kelvo_fuzz_replay_main)
    add_test(NAME ${name}_replay COMMAND ${name} ${ARG_CORPUS})
    set_tests_properties(${name}_replay PROPERTIES LABELS ${ARG_LABEL} ENVIRONMENT ${KELVO_TEST_ENVIRONMENT}
                          ENVIRONMENT_MODIFICATION ${KELVO_TEST_OPENMP_WAIT})
  endif()
endfunction()

# kelvo_fuzz_folder(<prefix> LABEL <label> DIR <fuzz folder> SOURCES <extra sources> LIBS <targets>)
# Every <DIR>/<name>_fuzz.cpp becomes the fuzz target <prefix>_<name>_fuzz over <DIR>/corpus/<name>/.
function(kelvo_fuzz_folder prefix)
  cmake_parse_arguments(ARG "" "LABEL;DIR" "SOURCES;LIBS" ${ARGN})
  file(GLOB fuzz_sources CONFIGURE_DEPENDS ${ARG_DIR}/*_fuzz.cpp)
  foreach(source ${fuzz_sources})
    get_filename_component(target ${source} NAME_WE)
    string(REGEX REPLACE "_fuzz$" "" corpus ${target})
    kelvo_fuzz_target(${prefix}_${target} LABEL ${ARG_LABEL} SOURCES ${ARG_SOURCES} ${source}
                      LIBS ${ARG_LIBS} CORPUS ${ARG_DIR}/corpus/${corpus})
  endforeach()
endfunction()

# kelvo_library_file(<variable> <library>): the file name under which the dynamic linker finds
# the shared library <library> (a path to its development link or a pkg-config name such as
# "libavcodec"), its SONAME, for a library that the code loads on first use instead of linking.
function(kelvo_library_file variable library)
  if(NOT IS_ABSOLUTE ${library})
    pkg_get_variable(libdir ${library} libdir)
    string(REGEX REPLACE "^lib" "" stem ${library})
    find_library(path NAMES ${stem} HINTS ${libdir} NO_CACHE REQUIRED)
    set(library ${path})
  endif()
  execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${library} OUTPUT_VARIABLE headers RESULT_VARIABLE failed)
  string(REGEX MATCH "SONAME +([^\n ]+)" soname "${headers}")
  if(failed OR NOT soname)
    message(FATAL_ERROR "kelvo_library_file: no SONAME in ${library}")
  endif()
  set(${variable} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()
