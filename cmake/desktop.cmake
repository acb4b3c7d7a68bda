# The desktop layer: the application context with the embedded page, the Qt half of the
# desktop framework, and the launcher executable.
enable_language(ASM)
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets DBus WebEngineCore WebEngineWidgets)
pkg_check_modules(BROTLIENC REQUIRED IMPORTED_TARGET libbrotlienc)

# Build step: compress web/dist into one blob with its index (see cmake/embed_assets.cpp).
add_executable(embed_assets ${CMAKE_SOURCE_DIR}/cmake/embed_assets.cpp ${CMAKE_SOURCE_DIR}/src/context/content_types.cpp
  ${CMAKE_SOURCE_DIR}/src/context/brotli_store.cpp)
target_include_directories(embed_assets PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(embed_assets PRIVATE PkgConfig::BROTLIENC)

set(TOVREN_ASSETS_DIR ${CMAKE_BINARY_DIR}/generated/assets)
add_custom_command(
  OUTPUT ${TOVREN_ASSETS_DIR}/embedded_assets.bin ${TOVREN_ASSETS_DIR}/embedded_assets_index.cpp
         ${TOVREN_ASSETS_DIR}/embedded_assets_blob.S
  COMMAND embed_assets ${TOVREN_WEB_DIST} ${TOVREN_ASSETS_DIR}
  DEPENDS embed_assets ${CMAKE_BINARY_DIR}/web-dist.stamp
  COMMENT "Compressing the page into the embedded asset table"
  VERBATIM)
set_source_files_properties(${TOVREN_ASSETS_DIR}/embedded_assets_blob.S PROPERTIES
  OBJECT_DEPENDS ${TOVREN_ASSETS_DIR}/embedded_assets.bin)

file(GLOB TOVREN_CONTEXT_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/context/*.cpp)
add_library(tovren_context STATIC ${TOVREN_CONTEXT_SOURCES}
  ${TOVREN_ASSETS_DIR}/embedded_assets_index.cpp ${TOVREN_ASSETS_DIR}/embedded_assets_blob.S)
target_link_libraries(tovren_context PUBLIC tovren_core)

# Qt files of the framework (*_qt.cpp / *_qt.hpp), wherever they live under src/.
file(GLOB_RECURSE TOVREN_QT_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*_qt.cpp ${CMAKE_SOURCE_DIR}/src/*_qt.hpp)
add_library(tovren_desktop STATIC ${TOVREN_QT_SOURCES})
set_target_properties(tovren_desktop PROPERTIES AUTOMOC ON)
# `emit` is a name of ours (the event emitter), so Qt keeps to its Q_SIGNALS, Q_SLOTS and Q_EMIT.
target_compile_definitions(tovren_desktop PUBLIC QT_NO_KEYWORDS)
target_link_libraries(tovren_desktop PUBLIC tovren_core tovren_context
  Qt6::Core Qt6::Gui Qt6::Widgets Qt6::DBus Qt6::WebEngineCore Qt6::WebEngineWidgets)

# Start-up (`run`) builds the desktop application, so it is compiled here rather than in the core.
add_executable(tovren-launcher ${CMAKE_SOURCE_DIR}/src/main.cpp ${CMAKE_SOURCE_DIR}/src/lib/run.cpp)
target_link_libraries(tovren-launcher PRIVATE tovren_desktop tovren_context tovren_core)
set_target_properties(tovren-launcher PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
