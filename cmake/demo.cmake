# What `make run` (tools/run-launcher) needs for its demo: a small game, built with the project
# and packed into the zip the demo service offers (the service packs the same program into a
# package of every other title), the helper that points the demo's launcher at the demo service,
# and the one that tells whether a launcher runs already.
find_package(Qt6 6.4 REQUIRED COMPONENTS Network)

add_executable(tovren-demo-game ${CMAKE_SOURCE_DIR}/demo/game/main.cpp ${CMAKE_SOURCE_DIR}/demo/game/game_server.cpp
  ${CMAKE_SOURCE_DIR}/demo/game/game_window.cpp)
set_target_properties(tovren-demo-game PROPERTIES AUTOMOC ON RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/demo/DemoGame)
target_compile_definitions(tovren-demo-game PRIVATE QT_NO_KEYWORDS)
target_link_libraries(tovren-demo-game PRIVATE Qt6::Widgets Qt6::Network)

# The package: DemoGame/ with the game (its execute bit kept) and its README.
set(TOVREN_DEMO_ZIP ${CMAKE_BINARY_DIR}/demo/demo-game.zip)
add_custom_command(
  OUTPUT ${TOVREN_DEMO_ZIP}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/demo/game/README.txt ${CMAKE_BINARY_DIR}/demo/DemoGame/README.txt
  COMMAND ${CMAKE_COMMAND} -E tar cf ${TOVREN_DEMO_ZIP} --format=zip --mtime=2026-01-01 DemoGame
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/demo
  DEPENDS tovren-demo-game ${CMAKE_SOURCE_DIR}/demo/game/README.txt
  COMMENT "Packing the demo game"
  VERBATIM)
add_custom_target(demo_game_zip ALL DEPENDS ${TOVREN_DEMO_ZIP})

add_executable(tovren-demo-profile ${CMAKE_SOURCE_DIR}/demo/profile/main.cpp)
set_target_properties(tovren-demo-profile PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/demo)
target_link_libraries(tovren-demo-profile PRIVATE tovren_core Qt6::Widgets Qt6::WebEngineCore)

add_executable(tovren-demo-instance ${CMAKE_SOURCE_DIR}/demo/instance/main.cpp)
set_target_properties(tovren-demo-instance PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/demo)
target_link_libraries(tovren-demo-instance PRIVATE tovren_core)

# `make run` builds only this: the launcher (with the page) and what its demo runs, among them
# the tests' fake notification server (tests.cmake), which serves the demo's private bus.
# `make build` and `make test` build everything.
add_custom_target(run_parts)
add_dependencies(run_parts tovren-launcher demo_game_zip tovren-demo-profile tovren-demo-instance fake-desktop-bus)
