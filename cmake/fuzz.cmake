# libFuzzer harnesses: every fuzz/<name>_fuzz.cpp becomes build/fuzz/<name>, linked with the
# sources its fuzz/<name>.sources lists (globs allowed). libFuzzer needs clang (clang-16 with
# libstdc++ 12), so the objects are built by custom commands beside the g++ build. They belong
# to the default build, so a harness that no longer compiles or links fails every build;
# CTest runs each a few seconds on its seeds (tools/run-fuzzers), `make fuzz` as long as asked.
find_program(TOVREN_FUZZ_CXX clang++-16 REQUIRED)

set(TOVREN_FUZZ_DIR ${CMAKE_BINARY_DIR}/fuzz)
# asio recognises coroutines under clang only through <experimental/coroutine>; ours are the
# standard ones, hence ASIO_HAS_CO_AWAIT. `<expected>` of libstdc++ 12 needs the concepts macro.
set(TOVREN_FUZZ_FLAGS
  -std=c++2b -D__cpp_concepts=202002L -Wno-macro-redefined
  -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -O1 -g
  -DASIO_STANDALONE -DASIO_NO_DEPRECATED -DASIO_HAS_CO_AWAIT=1
  -I${CMAKE_SOURCE_DIR}/src -I${CMAKE_BINARY_DIR}/generated)
set(TOVREN_FUZZ_LAUNCHER "")
if(CMAKE_CXX_COMPILER_LAUNCHER)
  set(TOVREN_FUZZ_LAUNCHER ${CMAKE_CXX_COMPILER_LAUNCHER})
elseif(DEFINED ENV{CMAKE_CXX_COMPILER_LAUNCHER})
  set(TOVREN_FUZZ_LAUNCHER $ENV{CMAKE_CXX_COMPILER_LAUNCHER})
endif()

# One object per source file, shared by every harness that lists it.
function(tovren_fuzz_object source out_var)
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${source})
  set(object ${TOVREN_FUZZ_DIR}/obj/${rel}.o)
  get_property(known GLOBAL PROPERTY TOVREN_FUZZ_OBJECTS)
  if(NOT object IN_LIST known)
    get_filename_component(folder ${object} DIRECTORY)
    add_custom_command(
      OUTPUT ${object}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
      COMMAND ${TOVREN_FUZZ_LAUNCHER} ${TOVREN_FUZZ_CXX} ${TOVREN_FUZZ_FLAGS} -MD -MF ${object}.d -c ${source} -o ${object}
      DEPENDS ${source}
      DEPFILE ${object}.d
      COMMENT "Building fuzz object ${rel}"
      VERBATIM)
    set_property(GLOBAL APPEND PROPERTY TOVREN_FUZZ_OBJECTS ${object})
  endif()
  set(${out_var} ${object} PARENT_SCOPE)
endfunction()

file(GLOB TOVREN_FUZZ_HARNESSES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/*_fuzz.cpp)
set(TOVREN_FUZZ_BINARIES "")
foreach(harness ${TOVREN_FUZZ_HARNESSES})
  get_filename_component(stem ${harness} NAME_WE)
  string(REGEX REPLACE "_fuzz$" "" name ${stem})
  set(list_file ${CMAKE_SOURCE_DIR}/fuzz/${name}.sources)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${list_file})
  file(STRINGS ${list_file} lines)
  set(sources ${harness})
  foreach(line ${lines})
    string(REGEX REPLACE "#.*" "" line "${line}")
    string(STRIP "${line}" line)
    if(line STREQUAL "")
      continue()
    endif()
    file(GLOB matched CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${line})
    if(NOT matched)
      message(FATAL_ERROR "fuzz/${name}.sources: nothing matches ${line}")
    endif()
    list(APPEND sources ${matched})
  endforeach()
  list(REMOVE_DUPLICATES sources)

  set(objects "")
  foreach(source ${sources})
    tovren_fuzz_object(${source} object)
    list(APPEND objects ${object})
  endforeach()
  set(binary ${TOVREN_FUZZ_DIR}/${name})
  add_custom_command(
    OUTPUT ${binary}
    COMMAND ${TOVREN_FUZZ_CXX} -fsanitize=fuzzer,address,undefined ${objects} -pthread -o ${binary}
    DEPENDS ${objects}
    COMMENT "Linking fuzzer ${name}"
    VERBATIM)
  list(APPEND TOVREN_FUZZ_BINARIES ${binary})

  add_test(NAME fuzz_${name} COMMAND ${CMAKE_SOURCE_DIR}/tools/run-fuzzers 5 ${name} WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
  set_tests_properties(fuzz_${name} PROPERTIES LABELS fuzz TIMEOUT 300 ENVIRONMENT "BUILD_DIR=${CMAKE_BINARY_DIR}")
endforeach()
add_custom_target(fuzzers ALL DEPENDS ${TOVREN_FUZZ_BINARIES})
