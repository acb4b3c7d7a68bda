# What `make run` (tools/run-launcher) needs for its demo: a small game, built with the project
# and packed into the zip the demo service offers, and the helper that points a launcher
# web-view profile at the demo service.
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
target_link_libraries(tovren-demo-profile PRIVATE Qt6::Widgets Qt6::WebEngineCore)
