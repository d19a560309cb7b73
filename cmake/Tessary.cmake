# Helpers shared by every deliverable and test folder.

set(_tessary_cmake_dir ${CMAKE_CURRENT_LIST_DIR})

# tessary_library(<target> SOURCES ... LINKS ... [PRIVATE_LINKS ...])
# A shared library of one deliverable; its headers are included as
# "<folder>/<header>.h" from the project root. LINKS are the libraries its
# headers expose to their users, PRIVATE_LINKS those only its sources use.
function(tessary_library target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS;PRIVATE_LINKS" ${ARGN})
  add_library(${target} SHARED ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_LINKS} PRIVATE ${ARG_PRIVATE_LINKS})
  set_target_properties(${target} PROPERTIES
    VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION_MAJOR}
    CXX_VISIBILITY_PRESET default)
  target_compile_definitions(${target} PRIVATE TESSARY_VERSION="${PROJECT_VERSION}")
  tessary_version_note(${target})
endfunction()

# tessary_version_note(<target> [VERSION <major>[.<minor>[.<build>[.<revision>]]]])
# Gives a library or program the ELF note that carries its version (the
# project's by default); missing words are 0. Every binary we ship has one,
# so the about box can list the version of each file without loading it.
function(tessary_version_note target)
  cmake_parse_arguments(ARG "" "VERSION" "" ${ARGN})
  if(NOT DEFINED ARG_VERSION)
    set(ARG_VERSION ${PROJECT_VERSION})
  endif()
  if(NOT ARG_VERSION MATCHES "^[0-9]+(\\.[0-9]+)?(\\.[0-9]+)?(\\.[0-9]+)?$")
    message(FATAL_ERROR "tessary_version_note(${target}): \"${ARG_VERSION}\" is no version")
  endif()
  string(REPLACE "." ";" words "${ARG_VERSION}")
  list(LENGTH words count)
  while(count LESS 4)
    list(APPEND words 0)
    math(EXPR count "${count} + 1")
  endwhile()
  foreach(index RANGE 3)
    list(GET words ${index} word)
    # The words are read back as signed 16-bit values.
    if(word GREATER 32767)
      message(FATAL_ERROR "tessary_version_note(${target}): ${word} is above 32767")
    endif()
    math(EXPR WORD${index} "${word}")
  endforeach()
  set(note ${CMAKE_CURRENT_BINARY_DIR}/${target}_versionnote.cpp)
  configure_file(${_tessary_cmake_dir}/versionnote.cpp.in ${note} @ONLY)
  target_sources(${target} PRIVATE ${note})
  set_target_properties(${target} PROPERTIES TESSARY_VERSION_NOTE ON)
endfunction()

# tessary_test(<name> LABEL <label> [DATABASE] [SESSION_BUS] [SHARDS <n> | DPIS <dpi>...] SOURCES ... LINKS ...)
# One test program (GoogleTest or Qt Test), offscreen at a font dpi of 96.
# DATABASE tests run with the parameters of the private PostgreSQL cluster in
# their environment, SESSION_BUS tests on a private session bus of their own.
# A long GoogleTest program with SHARDS runs as <n> tests <name>_shard<i> side
# by side, each with a share of its cases; a program with DPIS runs as one
# test <name>_<dpi>dpi at each font dpi given. The names of the tests go to
# <name>_TESTS.
function(tessary_test name)
  cmake_parse_arguments(ARG "DATABASE;QTEST;SESSION_BUS" "LABEL;SHARDS" "SOURCES;LINKS;DPIS" ${ARGN})
  if(NOT ARG_LABEL)
    message(FATAL_ERROR "tessary_test(${name}) needs a LABEL")
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LINKS})
  if(NOT ARG_QTEST)
    target_link_libraries(${name} PRIVATE tessary_testmain)
  endif()
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  set(command $<TARGET_FILE:${name}>)
  if(ARG_SESSION_BUS)
    set(command dbus-run-session -- ${command})
  endif()
  if(ARG_DATABASE)
    set(command ${PROJECT_SOURCE_DIR}/scripts/with-testdb ${CMAKE_BINARY_DIR}/testdb.env ${command})
  endif()
  set(environment "QT_QPA_PLATFORM=offscreen;TESSARY_SOURCE_DIR=${PROJECT_SOURCE_DIR};LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0;UBSAN_OPTIONS=print_stacktrace=1")
  set(tests)
  if(ARG_SHARDS)
    math(EXPR last "${ARG_SHARDS} - 1")
    foreach(index RANGE ${last})
      set(test ${name}_shard${index})
      add_test(NAME ${test} COMMAND ${command})
      set_tests_properties(${test} PROPERTIES ENVIRONMENT
        "${environment};QT_FONT_DPI=96;TESSARY_REGISTRY=${CMAKE_BINARY_DIR}/test-registry/${test}.ini;GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${index}")
      list(APPEND tests ${test})
    endforeach()
  elseif(ARG_DPIS)
    foreach(dpi ${ARG_DPIS})
      set(test ${name}_${dpi}dpi)
      add_test(NAME ${test} COMMAND ${command})
      set_tests_properties(${test} PROPERTIES ENVIRONMENT
        "${environment};QT_FONT_DPI=${dpi};TESSARY_REGISTRY=${CMAKE_BINARY_DIR}/test-registry/${test}.ini")
      list(APPEND tests ${test})
    endforeach()
  else()
    add_test(NAME ${name} COMMAND ${command})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT
      "${environment};QT_FONT_DPI=96;TESSARY_REGISTRY=${CMAKE_BINARY_DIR}/test-registry/${name}.ini")
    set(tests ${name})
  endif()
  if(ARG_DATABASE)
    set_tests_properties(${tests} PROPERTIES FIXTURES_REQUIRED testdb)
  endif()
  set_tests_properties(${tests} PROPERTIES LABELS "${ARG_LABEL}" TIMEOUT 600)
  set(${name}_TESTS ${tests} PARENT_SCOPE)
endfunction()

# tessary_sanitizer_build_only(<test>...)
# Tests whose second run in the optimized build finds nothing the sanitizer
# build has not: scripts, picture scenes and slow walks over real windows.
# They stay in the sanitizer build and are left out of the other.
function(tessary_sanitizer_build_only)
  if(NOT TESSARY_SANITIZE)
    set_tests_properties(${ARGN} PROPERTIES DISABLED TRUE)
  endif()
endfunction()
