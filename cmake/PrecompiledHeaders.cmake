# Precompiled headers for the Qt-heavy targets. Most of a compile of an app or test source is
# spent parsing Qt's, the standard library's and GoogleTest's headers; each of these targets
# parses them once into a precompiled header that its sources load instead.
#
# GCC uses a precompiled header only when the compile's flags match the ones it was made
# with (-fPIC for libraries, -fPIE for executables, the sanitizers, the macros its headers
# test), and otherwise warns (-Winvalid-pch) and parses the headers as usual. So the two
# libraries have their own, and the test programs share one of three made by a small donor
# program of the same kind: with Qt Widgets, with Qt Core only, or without Qt.
#
# Off by default. A precompiled header is not byte-for-byte reproducible, so ccache, which
# hashes it, misses on every source that uses one whenever it is made anew (a new build tree,
# a worktree): where several trees share one cache, the cache saves more. On a machine without
# ccache (a fresh CI machine) turn it on with -DPOLARUNE_PCH=ON. The headers are included
# first in every source of these targets, so a source that uses a name Qt defines as a macro
# (signals, slots, emit) for something else no longer compiles with it on.
option(POLARUNE_PCH "Precompile the Qt, standard and GoogleTest headers" OFF)

set(POLARUNE_PCH_STD <algorithm> <array> <chrono> <cstdint> <functional> <map> <memory>
    <optional> <string> <string_view> <utility> <vector>)
set(POLARUNE_PCH_QT_CORE <QObject> <QString> <QStringList> <QTimer> <QDateTime> <QDir>
    <QFile> <QPointer> <QVector>)
set(POLARUNE_PCH_QT_WIDGETS ${POLARUNE_PCH_QT_CORE} <QApplication> <QWidget> <QLabel>
    <QPushButton> <QVBoxLayout> <QHBoxLayout> <QPainter> <QColor>)

function(_polarune_pch target)
  list(TRANSFORM ARGN PREPEND "$<$<COMPILE_LANGUAGE:CXX>:")
  list(TRANSFORM ARGN APPEND ">")
  target_precompile_headers(${target} PRIVATE ${ARGN})
endfunction()

# Sets <out>_widgets, <out>_core and <out>_gtest to whether <target> links Qt Widgets, Qt
# Core / GoogleTest, directly or through the libraries it links (whose usage requirements it
# then carries).
function(_polarune_links_qt target out)
  set(seen "")
  set(queue ${target})
  set(widgets OFF)
  set(core OFF)
  set(gtest OFF)
  while(queue)
    list(POP_FRONT queue t)
    if(t IN_LIST seen OR NOT TARGET ${t})
      continue()
    endif()
    list(APPEND seen ${t})
    if(t STREQUAL "Qt6::Widgets")
      set(widgets ON)
    elseif(t STREQUAL "Qt6::Core")
      set(core ON)
    elseif(t MATCHES "^GTest::")
      set(gtest ON)
    endif()
    get_target_property(imported ${t} IMPORTED)
    set(libs "")
    if(NOT imported)
      get_target_property(own ${t} LINK_LIBRARIES)
      if(own)
        list(APPEND libs ${own})
      endif()
    endif()
    get_target_property(iface ${t} INTERFACE_LINK_LIBRARIES)
    if(iface)
      list(APPEND libs ${iface})
    endif()
    foreach(l ${libs})
      # Private links of a static library ($<LINK_ONLY:...>) carry no headers or macros.
      if(NOT l MATCHES "^\\$<")
        list(APPEND queue ${l})
      endif()
    endforeach()
  endwhile()
  set(${out}_widgets ${widgets} PARENT_SCOPE)
  set(${out}_core ${core} PARENT_SCOPE)
  set(${out}_gtest ${gtest} PARENT_SCOPE)
endfunction()

# In a sanitizer tree the test programs' own sources are compiled without optimisation
# (POLARUNE_TEST_COMPILE_OPTIONS, -O0 there, empty elsewhere). They are over half of such a
# tree's compile time, and a test's run time goes to the program's code it drives, which
# keeps the tree's level (-O1). Called with the precompiled headers, once every target exists.
if(POLARUNE_SANITIZE)
  set(_polarune_test_options_default -O0)
else()
  set(_polarune_test_options_default "")
endif()
set(POLARUNE_TEST_COMPILE_OPTIONS "${_polarune_test_options_default}" CACHE STRING
    "Compile options added to the GoogleTest programs' own sources")

function(_polarune_test_compile_options)
  if(NOT POLARUNE_TESTS OR NOT POLARUNE_TEST_COMPILE_OPTIONS)
    return()
  endif()
  polarune_targets_under(${PROJECT_SOURCE_DIR}/tests EXECUTABLE programs)
  foreach(t ${programs})
    _polarune_links_qt(${t} qt)
    if(qt_gtest)
      target_compile_options(${t} PRIVATE ${POLARUNE_TEST_COMPILE_OPTIONS})
    endif()
  endforeach()
endfunction()

# Called once every target exists (at the end of the top-level CMakeLists.txt), so programs
# added anywhere under tests/, tools/ or fuzz/ are covered without naming them.
function(polarune_precompile_headers)
  _polarune_test_compile_options()
  if(NOT POLARUNE_PCH)
    return()
  endif()
  if(TARGET app_core)
    _polarune_pch(app_core ${POLARUNE_PCH_STD} <nlohmann/json.hpp> ${POLARUNE_PCH_QT_CORE})
  endif()
  if(TARGET app_screens)
    _polarune_pch(app_screens ${POLARUNE_PCH_STD} <nlohmann/json.hpp> ${POLARUNE_PCH_QT_WIDGETS})
  endif()
  if(NOT POLARUNE_TESTS)
    return()
  endif()

  set(main ${CMAKE_BINARY_DIR}/pch_donor_main.cpp)
  file(CONFIGURE OUTPUT ${main} CONTENT "int main() { return 0; }\n")
  set(test_headers ${POLARUNE_PCH_STD} <gtest/gtest.h>)
  add_executable(polarune_pch_tests ${main})
  target_link_libraries(polarune_pch_tests PRIVATE GTest::gtest Threads::Threads)
  _polarune_pch(polarune_pch_tests ${test_headers})
  add_executable(polarune_pch_tests_qt_core ${main})
  target_link_libraries(polarune_pch_tests_qt_core PRIVATE Qt6::Core GTest::gtest Threads::Threads)
  _polarune_pch(polarune_pch_tests_qt_core ${test_headers} ${POLARUNE_PCH_QT_CORE})
  add_executable(polarune_pch_tests_qt_widgets ${main})
  target_link_libraries(polarune_pch_tests_qt_widgets PRIVATE Qt6::Widgets GTest::gtest
                        Threads::Threads)
  _polarune_pch(polarune_pch_tests_qt_widgets ${test_headers} ${POLARUNE_PCH_QT_WIDGETS})
  foreach(donor polarune_pch_tests polarune_pch_tests_qt_core polarune_pch_tests_qt_widgets)
    set_target_properties(${donor} PROPERTIES EXCLUDE_FROM_ALL ON AUTOMOC OFF)
    target_compile_options(${donor} PRIVATE ${POLARUNE_TEST_COMPILE_OPTIONS})
  endforeach()

  # The test programs, the tools the tests run, and the fuzz targets' corpus replays (a
  # libFuzzer build compiles with other flags). The bare window stays as bare as can be.
  polarune_targets_under(${PROJECT_SOURCE_DIR}/tests EXECUTABLE programs)
  polarune_targets_under(${PROJECT_SOURCE_DIR}/tools EXECUTABLE tools)
  list(REMOVE_ITEM tools polarune-minimal-window)
  list(APPEND programs ${tools})
  if(NOT POLARUNE_FUZZ)
    polarune_targets_under(${PROJECT_SOURCE_DIR}/fuzz EXECUTABLE fuzz)
    list(APPEND programs ${fuzz})
  endif()
  get_directory_property(common_options DIRECTORY ${PROJECT_SOURCE_DIR} COMPILE_OPTIONS)
  set(donor_options ${common_options} ${POLARUNE_TEST_COMPILE_OPTIONS})
  foreach(t ${programs})
    # A program with flags of its own (say, no sanitizer) could not use the shared header.
    get_target_property(own ${t} PRECOMPILE_HEADERS)
    get_target_property(reused ${t} PRECOMPILE_HEADERS_REUSE_FROM)
    get_target_property(options ${t} COMPILE_OPTIONS)
    if(own OR reused OR NOT "${options}" STREQUAL "${donor_options}")
      continue()
    endif()
    _polarune_links_qt(${t} qt)
    # The shared headers were made with GoogleTest's macros (GTEST_HAS_PTHREAD): a program
    # without GoogleTest (a tool the tests run) could not load them and parses as usual.
    if(NOT qt_gtest)
      continue()
    endif()
    # The file AUTOMOC makes for the moc output of a program's headers is empty in every one
    # of these programs (their sources include their own moc output), yet with the header it
    # would load the whole precompiled header: some four seconds each in a sanitizer tree.
    get_target_property(bin ${t} BINARY_DIR)
    set_source_files_properties(${bin}/${t}_autogen/mocs_compilation.cpp TARGET_DIRECTORY ${t}
                                PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    if(qt_widgets)
      target_precompile_headers(${t} REUSE_FROM polarune_pch_tests_qt_widgets)
    elseif(qt_core)
      target_precompile_headers(${t} REUSE_FROM polarune_pch_tests_qt_core)
    else()
      target_precompile_headers(${t} REUSE_FROM polarune_pch_tests)
    endif()
  endforeach()
endfunction()
