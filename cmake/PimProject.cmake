# Helpers that turn a folder into a library and a test folder into a test program.
# Sources are picked up by folder, so adding a unit needs no edit here.

set(PIM_WARNINGS -Wall -Wextra)

# A header added to a folder after the first build must reach moc. The moc
# step of a target reruns only when a file it read before changes, so when the
# folder's list of headers changed since the last configure, its stamp is
# removed and the step runs again.
function(pim_moc_follows_headers target)
  set(headers ${ARGN})
  list(FILTER headers INCLUDE REGEX "\\.h$")
  list(SORT headers)
  string(JOIN "\n" content ${headers})
  set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_headers.txt")
  set(old "")
  if(EXISTS "${list_file}")
    file(READ "${list_file}" old)
  endif()
  if(NOT old STREQUAL content)
    file(WRITE "${list_file}" "${content}")
    file(REMOVE "${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp")
  endif()
endfunction()

# pim_add_layer(<name> [DEPS <targets>...] [UI_DEPS <targets>...])
# Builds the static library <name> from the .cpp/.h files of the current folder
# (not its subfolders). Widget code lives in the ui/ subfolder: when it exists it
# becomes the library <name>_ui, which links <name> and Qt Widgets. A layer whose
# units are all widget code has <name> only as the link to its DEPS.
function(pim_add_layer name)
  cmake_parse_arguments(ARG "" "" "DEPS;UI_DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  if(sources)
    add_library(${name} STATIC ${sources})
    pim_moc_follows_headers(${name} ${sources})
    target_include_directories(${name} PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}")
    target_compile_options(${name} PRIVATE ${PIM_WARNINGS})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
  if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/ui")
    file(GLOB ui_sources CONFIGURE_DEPENDS
         "${CMAKE_CURRENT_SOURCE_DIR}/ui/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/ui/*.h"
         "${CMAKE_CURRENT_SOURCE_DIR}/ui/*.ui")
    if(ui_sources)
      add_library(${name}_ui STATIC ${ui_sources})
      pim_moc_follows_headers(${name}_ui ${ui_sources})
      target_include_directories(${name}_ui PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}/ui")
      target_compile_options(${name}_ui PRIVATE ${PIM_WARNINGS})
      target_link_libraries(${name}_ui PUBLIC ${name} Qt6::Widgets ${ARG_UI_DEPS})
    endif()
  endif()
endfunction()

# pim_add_test_folder(<name> LIBS <targets>... [GUI])
# One GoogleTest program per test folder, from every .cpp in it, with the shared
# test main. GUI programs get a QApplication on the offscreen platform.
function(pim_add_test_folder name)
  cmake_parse_arguments(ARG "GUI" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  if(NOT sources)
    return()
  endif()
  set(target ${name}_tests)
  add_executable(${target} ${sources})
  pim_moc_follows_headers(${target} ${sources})
  target_compile_options(${target} PRIVATE ${PIM_WARNINGS})
  if(ARG_GUI)
    target_link_libraries(${target} PRIVATE pim_test_main_gui)
  else()
    target_link_libraries(${target} PRIVATE pim_test_main)
  endif()
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock)
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;FIREBIRD_LOCK=${PIM_TEST_FIREBIRD_LOCK}"
      TIMEOUT 300)
endfunction()
