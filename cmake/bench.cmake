# Benchmarks: each bench/*.cpp is one Google Benchmark binary in build/bench. They are built with
# everything else (so they keep compiling) but run only through `make bench`.
find_package(benchmark REQUIRED)
file(GLOB TOVREN_BENCH_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*_bench.cpp)
foreach(bench_file ${TOVREN_BENCH_FILES})
  get_filename_component(name ${bench_file} NAME_WE)
  add_executable(${name} ${bench_file})
  # tests/support (the loopback HTTP stub) serves what a benchmark downloads.
  target_link_libraries(${name} PRIVATE tovren_core tovren_test_support benchmark::benchmark)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endforeach()

# The loopback game server on its own, for bench/local_server.sh. It lives outside build/bench,
# whose every binary tools/run-benchmarks runs.
add_executable(local_server_standalone ${CMAKE_SOURCE_DIR}/bench/local_server_standalone.cpp)
target_link_libraries(local_server_standalone PRIVATE tovren_core)
set_target_properties(local_server_standalone PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench-support)

# The bare Qt WebEngine window that bench/desktop_startup.mts measures the launcher against.
add_executable(bare-window ${CMAKE_SOURCE_DIR}/bench/bare_window_qt.cpp)
target_compile_definitions(bare-window PRIVATE QT_NO_KEYWORDS)
target_link_libraries(bare-window PRIVATE tovren_desktop)
set_target_properties(bare-window PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench-support)

# The start-up and memory benchmark once on a short setting, so that it keeps working. Its
# figures depend on the machine and are not checked; a figure it cannot take fails it.
add_test(NAME bench_desktop_startup_short
  COMMAND ${CMAKE_SOURCE_DIR}/tools/isolated-net env ROUNDS=1 IDLE_MS=3000 QUIET_MS=500 HIDDEN_MS=1000
    BUILD_DIR=${CMAKE_BINARY_DIR} bash ${CMAKE_SOURCE_DIR}/bench/desktop_startup.sh
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
set_tests_properties(bench_desktop_startup_short PROPERTIES LABELS bench TIMEOUT 600)
if(NOT TOVREN_E2E_ISOLATED)
  set_tests_properties(bench_desktop_startup_short PROPERTIES RESOURCE_LOCK port_27088)
endif()

# The page benchmark (bench/page_scale.sh: the chat, catalogue and friends views in Chromium
# against big worlds of the stand-in web API) once on a short setting, so that it keeps working.
# Its figures depend on the machine and are not checked; a figure it cannot take fails it.
add_test(NAME bench_page_scale_short
  COMMAND ${CMAKE_SOURCE_DIR}/tools/isolated-net env SHORT=1 bash ${CMAKE_SOURCE_DIR}/bench/page_scale.sh
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
set_tests_properties(bench_page_scale_short PROPERTIES LABELS bench TIMEOUT 900
  ENVIRONMENT_MODIFICATION "PATH=path_list_prepend:${TOVREN_NODE_BIN}")
