# The launcher executable. Until the desktop shell exists it is a console program that shows
# what the native core can do so far.
add_executable(tovren-launcher ${CMAKE_SOURCE_DIR}/src/main.cpp)
target_link_libraries(tovren-launcher PRIVATE tovren_core)
add_dependencies(tovren-launcher web_dist)
set_target_properties(tovren-launcher PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
