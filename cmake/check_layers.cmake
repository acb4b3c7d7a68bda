# The one-way layers of the native side, checked from the sources' own includes:
#  - a subsystem folder (and the runtime, platform, json and text below them) never includes
#    the command layer `lib/`;
#  - the folders below the subsystems (platform with its desktop framework, runtime, json, text)
#    include no subsystem: what they need of one is handed in from above;
#  - the core (every source of tovren_core and each project header it reaches) includes no Qt.
# Prints every offending include with its file and line, and fails when there is one.
#   cmake -DSOURCE_ROOT=<repo> -DCORE_SOURCES_FILE=<file listing core sources> -P check_layers.cmake
# The list holds one path a line, absolute or relative to SOURCE_ROOT.

cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_ROOT OR NOT CORE_SOURCES_FILE)
  message(FATAL_ERROR "check_layers: SOURCE_ROOT and CORE_SOURCES_FILE are required")
endif()

get_filename_component(SOURCE_ROOT ${SOURCE_ROOT} REALPATH)

set(SUBSYSTEMS settings packages updater launch local_server engines p4 kvsc context)
set(LOWER_FOLDERS json platform runtime text)
set(SUBSYSTEM_FOLDERS ${SUBSYSTEMS} ${LOWER_FOLDERS})
set(QT_INCLUDE_REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](Q[A-Z][A-Za-z0-9_]*|Qt[A-Za-z0-9]+/[^>\"]*)[>\"]")
set(PROJECT_INCLUDE_REGEX "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"")
set(LIB_INCLUDE_REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](lib/[^>\"]*)[>\"]")
list(JOIN SUBSYSTEMS "|" subsystem_alternatives)
set(SUBSYSTEM_INCLUDE_REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]((${subsystem_alternatives})/[^>\"]*)[>\"]")

set(violations "")

# Sets `out` to the lines of `file` that match `regex`, each as "<line number>:<text>".
function(matching_lines file regex out)
  file(STRINGS ${file} lines)
  set(found "")
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(line MATCHES "${regex}")
      string(REPLACE ";" "," line "${line}")
      list(APPEND found "${number}:${line}")
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# Adds one line to `violations` for every line of `file` that matches `regex`: the file
# relative to the root, the line number, the include as written, then `why`.
function(report_matches file regex why)
  matching_lines(${file} "${regex}" found)
  file(RELATIVE_PATH rel ${SOURCE_ROOT} ${file})
  set(listed "${violations}")
  foreach(hit IN LISTS found)
    string(REGEX MATCH "^([0-9]+):(.*)$" _ "${hit}")
    string(STRIP "${CMAKE_MATCH_2}" text)
    list(APPEND listed "${rel}:${CMAKE_MATCH_1}: `${text}`: ${why}")
  endforeach()
  set(violations "${listed}" PARENT_SCOPE)
endfunction()

# 1. No subsystem includes lib/.
foreach(folder IN LISTS SUBSYSTEM_FOLDERS)
  file(GLOB_RECURSE files ${SOURCE_ROOT}/src/${folder}/*.cpp ${SOURCE_ROOT}/src/${folder}/*.hpp
       ${SOURCE_ROOT}/src/${folder}/*.h)
  foreach(file IN LISTS files)
    report_matches(${file} "${LIB_INCLUDE_REGEX}" "src/${folder} is below the command layer and never includes lib/")
  endforeach()
endforeach()

# 2. Nothing below the subsystems includes one.
foreach(folder IN LISTS LOWER_FOLDERS)
  file(GLOB_RECURSE files ${SOURCE_ROOT}/src/${folder}/*.cpp ${SOURCE_ROOT}/src/${folder}/*.hpp
       ${SOURCE_ROOT}/src/${folder}/*.h)
  foreach(file IN LISTS files)
    report_matches(${file} "${SUBSYSTEM_INCLUDE_REGEX}" "src/${folder} is below the subsystems and includes none of them")
  endforeach()
endforeach()

# 3. No Qt in the core: walk the core's sources and every project header they include.
file(STRINGS ${CORE_SOURCES_FILE} core_sources)
set(pending "")
foreach(source IN LISTS core_sources)
  if(NOT IS_ABSOLUTE ${source})
    set(source ${SOURCE_ROOT}/${source})
  endif()
  get_filename_component(source ${source} REALPATH)
  list(APPEND pending ${source})
endforeach()
set(seen "")
while(pending)
  list(POP_FRONT pending file)
  if(file IN_LIST seen OR NOT EXISTS ${file})
    continue()
  endif()
  list(APPEND seen ${file})
  report_matches(${file} "${QT_INCLUDE_REGEX}" "the core (tovren_core) is built without Qt")
  matching_lines(${file} "${PROJECT_INCLUDE_REGEX}" includes)
  get_filename_component(folder ${file} DIRECTORY)
  foreach(hit IN LISTS includes)
    string(REGEX MATCH "\"([^\"]+)\"" _ "${hit}")
    set(name ${CMAKE_MATCH_1})
    foreach(candidate ${folder}/${name} ${SOURCE_ROOT}/src/${name})
      if(EXISTS ${candidate} AND NOT IS_DIRECTORY ${candidate})
        get_filename_component(candidate ${candidate} REALPATH)
        list(APPEND pending ${candidate})
        break()
      endif()
    endforeach()
  endforeach()
endwhile()

if(violations)
  list(LENGTH violations count)
  list(JOIN violations "\n  " listed)
  message(FATAL_ERROR "Layer check: ${count} include(s) run against the layers:\n  ${listed}")
endif()
list(LENGTH seen walked)
message(STATUS "Layer check: no subsystem includes lib/, nothing below them includes one, and the core's ${walked} files include no Qt")
