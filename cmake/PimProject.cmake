# Helpers that turn a folder into a library and a test folder into a test program.
# Sources are picked up by folder, so adding a unit needs no edit here.

set(PIM_WARNINGS -Wall -Wextra)

# ---- Build speed ----------------------------------------------------------------------------
# Precompiled headers: the Qt, standard and test headers that most units include,
# compiled once per kind of target in a small target of its own (pim_pch_<kind>)
# and reused by every target of that kind (their compile flags agree).
#
# Unity builds: the units of a library or test program are compiled in
# PIM_UNITY_GROUPS batches. A unit's batch follows from its path alone (a
# digest of it), so adding a unit never moves the others: a clash shows in the
# batch of the unit that brought it. A unit that cannot share its batch (a
# file-local name that another unit of the batch defines too, a macro it leaves
# defined) gets a distinct name, or is named in a pim_no_unity(...) line of its
# folder's CMakeLists.txt and compiled alone. Each batch parses the headers its
# units share once, so fewer batches cost less CPU in all (foundation: 92
# CPU-seconds in 8 batches, 74 in 4), while 4 per target still give two cores
# enough to compile side by side.
option(PIM_PRECOMPILED_HEADERS "Precompile the Qt, standard and test headers" ON)
option(PIM_UNITY_BUILD "Compile the units of each target in batches" OFF)
set(PIM_UNITY_GROUPS 4 CACHE STRING "The number of batches the units of a target are compiled in")

set(PIM_PCH_core <algorithm> <array> <cmath> <cstdint> <functional> <map> <memory> <mutex> <optional> <set>
    <string> <utility> <vector> <QByteArray> <QCoreApplication> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash>
    <QList> <QLocale> <QMap> <QObject> <QRegularExpression> <QSet> <QString> <QStringList> <QVariant>)
set(PIM_PCH_gui ${PIM_PCH_core} <QColor> <QFont> <QImage> <QPixmap>)
set(PIM_PCH_widgets ${PIM_PCH_gui} <QAction> <QApplication> <QLabel> <QLayout> <QPainter> <QWidget>)
# (the printers of Qt values first: every test source sees them first)
set(PIM_PCH_test "${PROJECT_SOURCE_DIR}/tests/common/QtPrinters.h" <gmock/gmock.h> <gtest/gtest.h>)

# The most a target's link closure gives of Qt: "widgets", "gui" or "core".
function(pim_qt_level out)
  set(level core)
  set(queue ${ARGN})
  set(seen)
  while(queue)
    list(POP_FRONT queue lib)
    if(lib IN_LIST seen OR NOT TARGET ${lib})
      continue()
    endif()
    list(APPEND seen ${lib})
    if(lib STREQUAL "Qt6::Widgets")
      set(level widgets)
      break()
    elseif(lib STREQUAL "Qt6::Gui")
      set(level gui)
    endif()
    get_target_property(type ${lib} TYPE)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(libs ${lib} LINK_LIBRARIES)
      if(libs)
        list(APPEND queue ${libs})
      endif()
    endif()
    get_target_property(libs ${lib} INTERFACE_LINK_LIBRARIES)
    if(libs)
      list(APPEND queue ${libs})
    endif()
  endwhile()
  set(${out} ${level} PARENT_SCOPE)
endfunction()

# Gives <target> the precompiled headers of its kind (pim_qt_level of its
# libraries, and "test-" before it for a test program) and its unity build.
function(pim_speed_up target kind)
  # moc reads only sources, so it need not wait for the libraries the target
  # links: the layers compile side by side.
  set_target_properties(${target} PROPERTIES AUTOGEN_ORIGIN_DEPENDS OFF)
  if(PIM_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
    # (a unit's file-local types used by its classes are no fault in a batch)
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    # once the folder has added all its sources to the target
    cmake_language(EVAL CODE "cmake_language(DEFER CALL pim_unity_groups [[${target}]])")
  endif()
  if(NOT PIM_PRECOMPILED_HEADERS)
    return()
  endif()
  set(holder pim_pch_${kind})
  if(NOT TARGET ${holder})
    set(source "${PROJECT_BINARY_DIR}/pim_pch/${kind}.cpp")
    if(NOT EXISTS "${source}")
      file(WRITE "${source}" "// The precompiled headers of the ${kind} targets are made here.\n")
    endif()
    add_library(${holder} STATIC "${source}")
    # (nothing of Qt's own code generation here)
    set_target_properties(${holder} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
    target_compile_options(${holder} PRIVATE ${PIM_WARNINGS})
    string(REGEX REPLACE "^test-" "" level "${kind}")
    set(headers ${PIM_PCH_${level}})
    if(kind MATCHES "^test-")
      list(PREPEND headers ${PIM_PCH_test})
      target_link_libraries(${holder} PRIVATE pim_test_support GTest::gmock)
    endif()
    if(level STREQUAL "widgets")
      target_link_libraries(${holder} PRIVATE Qt6::Widgets)
    elseif(level STREQUAL "gui")
      target_link_libraries(${holder} PRIVATE Qt6::Gui)
    else()
      target_link_libraries(${holder} PRIVATE Qt6::Core)
    endif()
    target_precompile_headers(${holder} PRIVATE ${headers})
  endif()
  target_precompile_headers(${target} REUSE_FROM ${holder})
  # moc's file of the target holds next to nothing (each unit compiles its own
  # moc output with it): loading the precompiled headers would cost it seconds.
  set_source_files_properties("${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp"
                              PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# Puts each unit of <target> in its batch (see PIM_UNITY_GROUPS).
function(pim_unity_groups target)
  get_target_property(sources ${target} SOURCES)
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.cpp$")
      continue()
    endif()
    get_filename_component(path "${source}" ABSOLUTE)
    file(RELATIVE_PATH name "${PROJECT_SOURCE_DIR}" "${path}")
    string(MD5 digest "${name}")
    string(SUBSTRING "${digest}" 0 4 digest)
    math(EXPR group "0x${digest} % ${PIM_UNITY_GROUPS}")
    set_source_files_properties("${path}" PROPERTIES UNITY_GROUP "${target}_${group}")
  endforeach()
endfunction()

# Leaves the named units (paths from the current folder) out of the unity batches.
function(pim_no_unity)
  foreach(file IN LISTS ARGN)
    get_filename_component(path "${file}" ABSOLUTE)
    set_source_files_properties("${path}" PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endfunction()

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
  cmake_parse_arguments(ARG "" "" "DEPS;UI_DEPS;NO_UNITY" ${ARGN})
  pim_no_unity(${ARG_NO_UNITY})
  file(GLOB sources CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  if(sources)
    add_library(${name} STATIC ${sources})
    pim_moc_follows_headers(${name} ${sources})
    target_include_directories(${name} PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}")
    target_compile_options(${name} PRIVATE ${PIM_WARNINGS})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    pim_qt_level(level ${ARG_DEPS})
    pim_speed_up(${name} ${level})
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
      pim_speed_up(${name}_ui widgets)
    endif()
  endif()
endfunction()

# pim_add_test_folder(<name> LIBS <targets>... [GUI] [SHARDS <n>] [PORTS <gtest filter>])
# One GoogleTest program per test folder, from every .cpp in it, with the shared
# test main. GUI programs get a QApplication on the offscreen platform.
#
# CTest runs the program whole, its tests shuffled (tests/common/
# run-test-program.sh: the seed is TEST_SEED or a new one, printed with the
# command that repeats the run), as <name>_tests, or in SHARDS parts
# <name>_tests:<k>/<n> that GoogleTest deals (label "whole"). The tests that
# match the PORTS filter bind the fixed pairing ports: they run as
# <name>_tests:ports under the "pairing-ports" lock, and the shards leave them
# out. Each test is also registered on its own under its GoogleTest name
# (label "each", for `ctest -R`; those of the PORTS filter under the same lock);
# ./test.sh runs only label "whole".
function(pim_add_test_folder name)
  cmake_parse_arguments(ARG "GUI" "SHARDS;PORTS" "LIBS;NO_UNITY" ${ARGN})
  pim_no_unity(${ARG_NO_UNITY})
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
  if(ARG_GUI)
    pim_speed_up(${target} test-widgets)
  else()
    pim_qt_level(level pim_test_main ${ARG_LIBS})
    pim_speed_up(${target} test-${level})
  endif()
  set(environment
      "QT_QPA_PLATFORM=offscreen;LD_AUDIT=$<TARGET_FILE:pim_test_library_search>")
  add_dependencies(${target} pim_test_library_search)
  # One variable only: the discovery script splits a list value. (The
  # embedded engine's lock folder is each process's own, below its private
  # runtime folder.)
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
      LABELS each
      TIMEOUT 300)
  pim_add_whole_test(${target} "${ARG_SHARDS}" "${ARG_PORTS}" "${environment}")
endfunction()

# The CTest tests that run <target> whole (see pim_add_test_folder). A shard
# may take up to PIM_TEST_SHARD_TIMEOUT seconds.
set(PIM_TEST_SHARD_TIMEOUT 1200)
set(PIM_TEST_RUNNER "${CMAKE_CURRENT_LIST_DIR}/../tests/common/run-test-program.sh")
function(pim_add_whole_test target shards ports environment)
  if(NOT shards)
    set(shards 1)
  endif()
  set(filter "")
  if(ports)
    add_test(NAME ${target}:ports
             COMMAND "${PIM_TEST_RUNNER}" $<TARGET_FILE:${target}> 1 0 "--gtest_filter=${ports}")
    set_tests_properties(${target}:ports PROPERTIES
      LABELS whole ENVIRONMENT "${environment}" TIMEOUT ${PIM_TEST_SHARD_TIMEOUT}
      RESOURCE_LOCK pairing-ports COST 1000)
    set(filter "--gtest_filter=-${ports}")
    # Registered one by one (label "each"), the same tests take turns too. The
    # discovered test names are known only when ctest runs, so the lock is
    # set there, after the discovery's own include file.
    string(REPLACE "." "\\\\." pattern "${ports}")
    string(REPLACE "*" ".*" pattern "${pattern}")
    string(REPLACE "?" "." pattern "${pattern}")
    string(REPLACE ":" "|" pattern "${pattern}")
    set(locks "${CMAKE_CURRENT_BINARY_DIR}/${target}_locks.cmake")
    file(WRITE "${locks}" "foreach(test IN LISTS ${target}_TESTS)
  if(test MATCHES \"^(${pattern})$\")
    set_tests_properties(\"\${test}\" PROPERTIES RESOURCE_LOCK pairing-ports)
  endif()
endforeach()
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${locks}")
  endif()
  math(EXPR last "${shards} - 1")
  foreach(index RANGE ${last})
    if(shards EQUAL 1)
      set(test ${target})
    else()
      math(EXPR number "${index} + 1")
      set(test ${target}:${number}/${shards})
    endif()
    add_test(NAME ${test} COMMAND "${PIM_TEST_RUNNER}" $<TARGET_FILE:${target}> ${shards} ${index} ${filter})
    # The longest programs, cut in the most shards, start first.
    set_tests_properties(${test} PROPERTIES
      LABELS whole ENVIRONMENT "${environment}" TIMEOUT ${PIM_TEST_SHARD_TIMEOUT} COST ${shards})
  endforeach()
endfunction()
