# The layer check against small trees made here: a clean one passes, and each way of breaking
# the layers fails with the offending file and line named.
#   cmake -DCHECKER=<cmake/check_layers.cmake> -DWORK_DIR=<scratch folder> -P check_layers_test.cmake

cmake_minimum_required(VERSION 3.25)

# Each case: name | files as path=content pairs separated by '|' | core sources | expected text
# (empty for a pass). Contents use \n for line breaks.
set(clean_files
    "src/lib/run.cpp=#include \"lib/run.hpp\"\\n#include <QApplication>"
    "src/lib/run.hpp=#pragma once"
    "src/packages/download.cpp=#include \"runtime/task_runtime.hpp\"\\n#include <queue>"
    "src/runtime/task_runtime.hpp=#pragma once\\n#include <asio/awaitable.hpp>"
    "src/platform/desktop/tray_qt.cpp=#include <QSystemTrayIcon>"
    "src/platform/desktop/tray.hpp=#pragma once"
    "src/platform/desktop/builder.hpp=#pragma once\\n#include \"platform/desktop/app_description.hpp\"\\n#include \"json/value.hpp\""
    "src/platform/desktop/app_description.hpp=#pragma once\\n#include \"platform/desktop/context_menu.hpp\""
    "src/context/desktop_description.hpp=#pragma once\\n#include \"platform/desktop/app_description.hpp\"")
set(clean_core "src/packages/download.cpp")

set(failures 0)

function(run_case name core expected)
  set(root ${WORK_DIR}/${name})
  file(REMOVE_RECURSE ${root})
  foreach(entry IN LISTS ARGN)
    string(FIND "${entry}" "=" at)
    string(SUBSTRING "${entry}" 0 ${at} path)
    math(EXPR from "${at} + 1")
    string(SUBSTRING "${entry}" ${from} -1 content)
    string(REPLACE "\\n" "\n" content "${content}")
    file(WRITE ${root}/${path} "${content}\n")
  endforeach()
  string(REPLACE "," "\n" core_lines "${core}")
  file(WRITE ${root}/core_sources.txt "${core_lines}\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_ROOT=${root} -DCORE_SOURCES_FILE=${root}/core_sources.txt
                          -P ${CHECKER}
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(expected STREQUAL "")
    if(NOT result EQUAL 0)
      message(SEND_ERROR "${name}: expected a pass, got ${result}:\n${output}")
    endif()
    return()
  endif()
  if(result EQUAL 0)
    message(SEND_ERROR "${name}: expected a failure naming \"${expected}\", but the check passed:\n${output}")
    return()
  endif()
  string(FIND "${output}" "${expected}" found)
  if(found EQUAL -1)
    message(SEND_ERROR "${name}: the failure does not name \"${expected}\":\n${output}")
  endif()
endfunction()

# The command layer may include lib/ and Qt outside the core; subsystems may include runtime/
# and the desktop framework, which includes only its own layer.
run_case(clean "${clean_core}" "" ${clean_files})

foreach(folder settings packages updater launch local_server engines p4 kvsc context json platform runtime text)
  run_case(lib_in_${folder} "${clean_core}" "src/${folder}/deep/x.hpp:2: `#include \"lib/task_runtime.hpp\"`"
           ${clean_files} "src/${folder}/deep/x.hpp=#pragma once\\n#include \"lib/task_runtime.hpp\"")
endforeach()
run_case(angle_lib_include "${clean_core}" "src/updater/self_update.cpp:1:"
         ${clean_files} "src/updater/self_update.cpp=#include <lib/app_exiting.hpp>")

run_case(qt_in_a_core_source "${clean_core},src/settings/store.cpp" "src/settings/store.cpp:3: `#include <QString>`"
         ${clean_files} "src/settings/store.cpp=// store\\n\\n#include <QString>")
run_case(qt_module_path_in_core "src/text/text.cpp" "src/text/text.cpp:1: `#include <QtCore/qglobal.h>`"
         ${clean_files} "src/text/text.cpp=#include <QtCore/qglobal.h>")
run_case(qt_in_a_header_the_core_reaches "${clean_core}"
         "src/runtime/task_runtime.hpp:3: `#include <QThread>`: the core (tovren_core) is built without Qt"
         ${clean_files} "src/runtime/task_runtime.hpp=#pragma once\\n#include \"runtime/pool.hpp\"\\n#include <QThread>"
         "src/runtime/pool.hpp=#pragma once")
run_case(qt_two_headers_away_through_a_relative_include "${clean_core}" "src/runtime/detail/pool.hpp:1:"
         ${clean_files} "src/runtime/task_runtime.hpp=#include \"detail/pool.hpp\""
         "src/runtime/detail/pool.hpp=#include <QMutex>")

# The desktop framework, like all of the platform layer, is below the subsystems: it is handed
# what it needs of them (the application context) and includes none.
foreach(subsystem settings packages updater launch local_server engines p4 kvsc context)
  run_case(desktop_includes_${subsystem} "${clean_core}"
           "src/platform/desktop/builder.hpp:2: `#include \"${subsystem}/x.hpp\"`: src/platform is below the subsystems"
           ${clean_files} "src/platform/desktop/builder.hpp=#pragma once\\n#include \"${subsystem}/x.hpp\"")
endforeach()
run_case(desktop_qt_file_includes_the_context "${clean_core}"
         "src/platform/desktop/web_view_qt.cpp:3: `#include <context/app_context.hpp>`"
         ${clean_files} "src/platform/desktop/web_view_qt.cpp=#include <QWebEngineView>\\n\\n#include <context/app_context.hpp>")
foreach(folder json runtime text)
  run_case(${folder}_includes_a_subsystem "${clean_core}"
           "src/${folder}/deep/x.hpp:1: `#include \"settings/store.hpp\"`: src/${folder} is below the subsystems"
           ${clean_files} "src/${folder}/deep/x.hpp=#include \"settings/store.hpp\"")
endforeach()
