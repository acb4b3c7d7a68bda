# Native tests: every folder under tests/ that holds *_test.cpp files becomes one GoogleTest
# binary (tests/json -> json_tests), linked with the core and tests/support. A folder with a
# CMakeLists.txt of its own is added as a subdirectory instead.
find_package(GTest REQUIRED)
# Tests of port 27088 run in a network namespace of their own when the user may make one (see
# tools/isolated-net); then runs cannot collide and need no lock.
execute_process(COMMAND unshare -n true RESULT_VARIABLE TOVREN_NETNS_RESULT OUTPUT_QUIET ERROR_QUIET)
if(TOVREN_NETNS_RESULT EQUAL 0 AND NOT "$ENV{TOVREN_NO_NETNS}" STREQUAL "1")
  set(TOVREN_E2E_ISOLATED ON)
else()
  set(TOVREN_E2E_ISOLATED OFF)
endif()
include(GoogleTest)

file(GLOB TOVREN_TEST_SUPPORT_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/support/*.cpp)
add_library(tovren_test_support STATIC ${TOVREN_TEST_SUPPORT_SOURCES} ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
target_include_directories(tovren_test_support PUBLIC ${CMAKE_SOURCE_DIR}/tests)
# The tests write their archives with libzip, compute their digests with libcrypto and ask
# their private bus with GIO; the launcher opens the first two (and GIO, through libsecret) on use.
pkg_check_modules(GIO REQUIRED IMPORTED_TARGET gio-2.0)
target_link_libraries(tovren_test_support PUBLIC tovren_core GTest::gmock PkgConfig::LIBZIP OpenSSL::Crypto PkgConfig::GIO)
target_compile_definitions(tovren_test_support PUBLIC
  TOVREN_SOURCE_DIR="${CMAKE_SOURCE_DIR}" TOVREN_BUILD_DIR="${CMAKE_BINARY_DIR}")

file(GLOB_RECURSE TOVREN_TEST_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/*_test.cpp)
set(TOVREN_TEST_DIRS "")
foreach(test_file ${TOVREN_TEST_FILES})
  get_filename_component(dir ${test_file} DIRECTORY)
  list(APPEND TOVREN_TEST_DIRS ${dir})
endforeach()
list(REMOVE_DUPLICATES TOVREN_TEST_DIRS)

foreach(dir ${TOVREN_TEST_DIRS})
  if(EXISTS ${dir}/CMakeLists.txt)
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${dir})
    add_subdirectory(${dir} ${CMAKE_BINARY_DIR}/${rel})
    continue()
  endif()
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/tests ${dir})
  string(REPLACE "/" "_" name ${rel})
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*_test.cpp)
  add_executable(${name}_tests ${sources})
  target_link_libraries(${name}_tests PRIVATE tovren_test_support GTest::gmock_main)
  set_target_properties(${name}_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(${name}_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 30
    PROPERTIES TIMEOUT 300 LABELS native)
endforeach()

# The native layers: no subsystem includes lib/, the core includes no Qt (cmake/check_layers.cmake),
# and the check itself fails on trees that break either rule.
add_test(NAME native_layers COMMAND ${CMAKE_COMMAND} -DSOURCE_ROOT=${CMAKE_SOURCE_DIR}
  -DCORE_SOURCES_FILE=${CMAKE_BINARY_DIR}/tovren_core_sources.txt -P ${CMAKE_SOURCE_DIR}/cmake/check_layers.cmake)
add_test(NAME native_layers_check_catches_violations COMMAND ${CMAKE_COMMAND}
  -DCHECKER=${CMAKE_SOURCE_DIR}/cmake/check_layers.cmake -DWORK_DIR=${CMAKE_BINARY_DIR}/checks/layer_trees
  -P ${CMAKE_SOURCE_DIR}/tests/layers/check_layers_test.cmake)
set_tests_properties(native_layers native_layers_check_catches_violations PROPERTIES LABELS native TIMEOUT 120)
# The executable opens libcurl, and its TLS, LDAP and SSH libraries, at the first transfer only,
# and libzip and libcrypto at the first package.
add_test(NAME launcher_opens_libraries_on_use
  COMMAND sh -c "readelf -d \"$1\" | grep -q NEEDED && ! readelf -d \"$1\" | grep -E 'NEEDED.*(libcurl|libssl|libgnutls|libzip|libcrypto|libsecret|libgio|libgcrypt)'" check $<TARGET_FILE:tovren-launcher>)
set_tests_properties(launcher_opens_libraries_on_use PROPERTIES LABELS native TIMEOUT 60)

# Page unit tests (Vitest) and browser tests (node --test with Debian's Chromium).
add_test(NAME web_unit COMMAND ${NPM_EXECUTABLE} run --silent test -w web WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
set_tests_properties(web_unit PROPERTIES LABELS web TIMEOUT 1800
  ENVIRONMENT_MODIFICATION "PATH=path_list_prepend:${TOVREN_NODE_BIN}")
# Exports, types, files and packages of the page that nothing uses (knip, configured in knip.jsonc).
add_test(NAME web_unused_exports COMMAND ${NPM_EXECUTABLE} run --silent unused WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
set_tests_properties(web_unused_exports PROPERTIES LABELS web TIMEOUT 600
  ENVIRONMENT_MODIFICATION "PATH=path_list_prepend:${TOVREN_NODE_BIN}")

file(GLOB_RECURSE TOVREN_E2E_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/e2e/*.e2e.ts)
foreach(e2e_file ${TOVREN_E2E_FILES})
  get_filename_component(name ${e2e_file} NAME_WE)
  add_test(NAME e2e_${name}
    COMMAND ${CMAKE_SOURCE_DIR}/tools/isolated-net ${NODE_EXECUTABLE} --import tsx --test --test-reporter=spec ${e2e_file}
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
  set_tests_properties(e2e_${name} PROPERTIES LABELS e2e TIMEOUT 600
    ENVIRONMENT "TOVREN_BUILD_DIR=${CMAKE_BINARY_DIR};TOVREN_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
    ENVIRONMENT_MODIFICATION "PATH=path_list_prepend:${TOVREN_NODE_BIN}")
  # Files named launcher_*.e2e.ts start the real launcher, whose game server takes port 27088.
  if(name MATCHES "^launcher_" AND NOT TOVREN_E2E_ISOLATED)
    set_tests_properties(e2e_${name} PROPERTIES RESOURCE_LOCK port_27088)
  endif()
endforeach()
# The shell's Quit gives the page 600 ms to hear of it before the launcher ends; on a machine
# crowded by the other suites the page can miss that window, so this file runs alone.
set_tests_properties(e2e_launcher_shell PROPERTIES RUN_SERIAL TRUE)

# Tests of the repository's tools: every tests/tools/*_test.sh is one CTest test.
file(GLOB TOVREN_TOOL_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/tools/*_test.sh)
foreach(tool_test ${TOVREN_TOOL_TESTS})
  get_filename_component(name ${tool_test} NAME_WE)
  add_test(NAME tools_${name} COMMAND ${tool_test} WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
  set_tests_properties(tools_${name} PROPERTIES LABELS tools TIMEOUT 600
    ENVIRONMENT "TOVREN_BUILD_DIR=${CMAKE_BINARY_DIR}")
endforeach()

# The fake tray host and notification server of the launcher's browser tests.
add_executable(fake-desktop-bus ${CMAKE_SOURCE_DIR}/tests/e2e/support/fake_desktop_bus_qt.cpp)
set_target_properties(fake-desktop-bus PROPERTIES AUTOMOC ON RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
target_compile_definitions(fake-desktop-bus PRIVATE QT_NO_KEYWORDS)
target_link_libraries(fake-desktop-bus PRIVATE Qt6::Core Qt6::DBus)
