# Helpers shared by every deliverable and test folder.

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
endfunction()

# tessary_test(<name> LABEL <label> [DATABASE] SOURCES ... LINKS ...)
# One test program (GoogleTest or Qt Test). DATABASE tests run with the
# parameters of the private PostgreSQL cluster in their environment.
function(tessary_test name)
  cmake_parse_arguments(ARG "DATABASE;QTEST" "LABEL" "SOURCES;LINKS" ${ARGN})
  if(NOT ARG_LABEL)
    message(FATAL_ERROR "tessary_test(${name}) needs a LABEL")
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LINKS})
  if(NOT ARG_QTEST)
    target_link_libraries(${name} PRIVATE tessary_testmain)
  endif()
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  if(ARG_DATABASE)
    add_test(NAME ${name}
      COMMAND ${PROJECT_SOURCE_DIR}/scripts/with-testdb ${CMAKE_BINARY_DIR}/testdb.env $<TARGET_FILE:${name}>)
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED testdb)
  else()
    add_test(NAME ${name} COMMAND ${name})
  endif()
  set_tests_properties(${name} PROPERTIES
    LABELS "${ARG_LABEL}"
    TIMEOUT 600
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_FONT_DPI=96;TESSARY_REGISTRY=${CMAKE_BINARY_DIR}/test-registry/${name}.ini;TESSARY_SOURCE_DIR=${PROJECT_SOURCE_DIR};LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0;UBSAN_OPTIONS=print_stacktrace=1")
endfunction()
