# Builds the page with Vite. The deployment values reach the page as build-time defines. Vite
# prints only warnings and errors here; the page's budget check prints one line with the first
# screen's size (`npm run build -w web` shows Vite's chunk tables as well).
# The Node that tools/install-deps chose: its project-local one when the system's was too old.
# Every node and npm command runs with that node's folder first on PATH, so that npm and the
# tools' `#!/usr/bin/env node` scripts use it too.
# Looked up at every configure (a cached entry of an older configure would hide a new .tools/node).
unset(NODE_EXECUTABLE CACHE)
find_program(NODE_EXECUTABLE node HINTS ${CMAKE_SOURCE_DIR}/.tools/node/bin NO_CACHE REQUIRED)
find_program(NPM_EXECUTABLE npm REQUIRED)
get_filename_component(TOVREN_NODE_BIN ${NODE_EXECUTABLE} DIRECTORY)
set(TOVREN_WITH_NODE ${CMAKE_COMMAND} -E env --modify PATH=path_list_prepend:${TOVREN_NODE_BIN})
file(GLOB_RECURSE TOVREN_WEB_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/web/*.ts ${CMAKE_SOURCE_DIR}/web/*.tsx ${CMAKE_SOURCE_DIR}/web/*.css
  ${CMAKE_SOURCE_DIR}/web/*.html ${CMAKE_SOURCE_DIR}/web/*.js ${CMAKE_SOURCE_DIR}/web/*.json
  ${CMAKE_SOURCE_DIR}/web/public/*)
list(FILTER TOVREN_WEB_SOURCES EXCLUDE REGEX "/web/(node_modules|dist)/")
list(FILTER TOVREN_WEB_SOURCES EXCLUDE REGEX "\\.test\\.tsx?$")
set(TOVREN_WEB_DIST ${CMAKE_SOURCE_DIR}/web/dist)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/web-dist.stamp
  COMMAND ${TOVREN_WITH_NODE}
    TOVREN_API_BASE_URL=${TOVREN_API_BASE_URL}
    TOVREN_P4_DEFAULT_HOST=${TOVREN_P4_DEFAULT_HOST}
    TOVREN_MAINTAINER_NAME=${TOVREN_MAINTAINER_NAME}
    TOVREN_STOCK_IMAGE_HOST=${TOVREN_STOCK_IMAGE_HOST}
    TOVREN_DOWNLOAD_HOST=${TOVREN_DOWNLOAD_HOST}
    ${NPM_EXECUTABLE} run --silent build -w web -- --logLevel warn
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/web-dist.stamp
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
  DEPENDS ${TOVREN_WEB_SOURCES} ${CMAKE_SOURCE_DIR}/package-lock.json
  COMMENT "Building the page with Vite"
  VERBATIM)
add_custom_target(web_dist ALL DEPENDS ${CMAKE_BINARY_DIR}/web-dist.stamp)
