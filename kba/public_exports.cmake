# SPDX-License-Identifier: GPL-3.0-or-later
# A program that takes the address of every function and variable that the public headers
# declare with KBA_API, linked against the module: a declaration that the module does not
# export fails the program's link. The source is made from the headers when CMake runs, and
# again whenever a header changes.
file(GLOB kba_public_headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/include/kba/*.h)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${kba_public_headers})

set(kba_export_includes "")
set(kba_export_addresses "")
foreach(header ${kba_public_headers})
  get_filename_component(name ${header} NAME)
  string(APPEND kba_export_includes "#include \"kba/${name}\"\n")
  file(READ ${header} text)
  # Comments go first; then semicolons become '@', which CMake lists cannot hold.
  string(REGEX REPLACE "//[^\n]*" "" text "${text}")
  string(REPLACE "\n" " " text "${text}")
  string(REPLACE ";" "@" text "${text}")
  string(REGEX MATCHALL "KBA_API[^@{}]*@" declarations "${text}")
  foreach(declaration ${declarations})
    string(REGEX REPLACE "^KBA_API +" "" declaration "${declaration}")
    if(declaration MATCHES "^(.*[^A-Za-z0-9_])([A-Za-z_][A-Za-z0-9_]*) *\\((.*)\\) *@$")
      string(APPEND kba_export_addresses
             "    reinterpret_cast<const void*>(static_cast<${CMAKE_MATCH_1} (*)(${CMAKE_MATCH_3})>(&${CMAKE_MATCH_2})),\n")
    elseif(declaration MATCHES "([A-Za-z_][A-Za-z0-9_]*) *@$")
      # A variable, or a function declared through a typedef of its signature.
      string(APPEND kba_export_addresses "    reinterpret_cast<const void*>(&${CMAKE_MATCH_1}),\n")
    endif()
  endforeach()
endforeach()

configure_file(${CMAKE_CURRENT_SOURCE_DIR}/public_exports_test.cpp.in ${CMAKE_CURRENT_BINARY_DIR}/public_exports_test.cpp @ONLY)
add_executable(kba_public_exports_test ${CMAKE_CURRENT_BINARY_DIR}/public_exports_test.cpp)
set_target_properties(kba_public_exports_test PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KELVO_TEST_DIR})
target_include_directories(kba_public_exports_test PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(kba_public_exports_test PRIVATE kba)
add_test(NAME kba_public_exports COMMAND kba_public_exports_test)
set_tests_properties(kba_public_exports PROPERTIES LABELS kba ENVIRONMENT ${KELVO_TEST_ENVIRONMENT}
                     ENVIRONMENT_MODIFICATION ${KELVO_TEST_OPENMP_WAIT})
