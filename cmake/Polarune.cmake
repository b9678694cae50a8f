# Small helpers shared by every area's CMakeLists.txt.

# Adds every immediate subfolder of the current source folder that has a CMakeLists.txt,
# so areas can grow new parts without editing a shared list.
function(polarune_add_subdirectories)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# polarune_targets_under(dir "TYPE;..." out): every target of the given types (EXECUTABLE,
# STATIC_LIBRARY, ...) defined under <dir> and its subfolders, for settings applied once every
# target exists.
function(polarune_targets_under dir types out)
  set(result "")
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    if(type IN_LIST types)
      list(APPEND result ${t})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(d ${subdirs})
    polarune_targets_under(${d} "${types}" sub)
    list(APPEND result ${sub})
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# polarune_add_gtest(NAME name SOURCES a.cpp ... LIBS lib ... [ENV VAR=value ...] [LABELS l ...])
# A GoogleTest executable registered with CTest as one test (gtest_discover_tests would run
# every binary at build time, which costs minutes on a two-core machine).
function(polarune_add_gtest)
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS;ENV;LABELS" ${ARGN})
  if(NOT POLARUNE_TESTS)
    return()
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${T_ENV}")
  if(T_LABELS)
    set_tests_properties(${T_NAME} PROPERTIES LABELS "${T_LABELS}")
  endif()
  if("threads" IN_LIST T_LABELS)
    set_property(GLOBAL APPEND PROPERTY POLARUNE_THREADED_TESTS ${T_NAME})
  endif()
endfunction()

# polarune_add_fuzzer(NAME name SOURCES fuzz.cpp ... [INSTRUMENTED src ...] LIBS lib ...
#                     CORPUS dir)
# With POLARUNE_FUZZ (clang) it builds a libFuzzer binary. Otherwise it builds the same
# LLVMFuzzerTestOneInput with a small driver that replays every file of the seed corpus,
# registered as a test, so the corpus keeps passing in every ordinary build. INSTRUMENTED
# names program sources that a libFuzzer build compiles in for coverage; a replay takes the
# same code from LIBS, which already hold it, rather than compiling it again.
function(polarune_add_fuzzer)
  cmake_parse_arguments(F "" "NAME;CORPUS" "SOURCES;INSTRUMENTED;LIBS" ${ARGN})
  if(POLARUNE_FUZZ)
    add_executable(${F_NAME} ${F_SOURCES} ${F_INSTRUMENTED})
    target_compile_options(${F_NAME} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
    set_property(GLOBAL APPEND PROPERTY POLARUNE_FUZZERS "${F_NAME}|${F_CORPUS}")
  elseif(POLARUNE_TESTS)
    add_executable(${F_NAME}_replay ${F_SOURCES} ${PROJECT_SOURCE_DIR}/cmake/fuzz_replay_main.cpp)
    target_link_libraries(${F_NAME}_replay PRIVATE ${F_LIBS})
    add_test(NAME ${F_NAME}_replay COMMAND ${F_NAME}_replay ${F_CORPUS})
    set_tests_properties(${F_NAME}_replay PROPERTIES TIMEOUT 120)
  endif()
endfunction()

# polarune_install_gzipped(file DESTINATION dir [COMPONENT c]): installs file.gz, compressed
# at build time with gzip -9n (no name or time stamp, so the bytes depend on the text only).
function(polarune_install_gzipped file)
  cmake_parse_arguments(G "" "DESTINATION;COMPONENT" "" ${ARGN})
  if(NOT G_COMPONENT)
    set(G_COMPONENT polarune)
  endif()
  get_filename_component(src ${file} ABSOLUTE)
  string(MD5 key "${src}${G_DESTINATION}")
  get_filename_component(name ${src} NAME)
  set(copy ${CMAKE_CURRENT_BINARY_DIR}/gzipped/${key}/${name})
  configure_file(${src} ${copy} COPYONLY)
  add_custom_command(OUTPUT ${copy}.gz COMMAND gzip -9nfk ${copy} DEPENDS ${copy} VERBATIM)
  add_custom_target(gzip_${key} ALL DEPENDS ${copy}.gz)
  install(FILES ${copy}.gz DESTINATION ${G_DESTINATION} COMPONENT ${G_COMPONENT})
endfunction()

# polarune_install_manual(page.N [COMPONENT c]): a manual page, in share/man/manN.
function(polarune_install_manual page)
  string(REGEX MATCH "[1-9]$" section ${page})
  polarune_install_gzipped(${page} DESTINATION share/man/man${section} ${ARGN})
endfunction()

# polarune_install_program(target MANUAL page.1 [COMPONENT c]): a command users run, in bin/
# with its manual page. One line per command; the default component is the main package.
function(polarune_install_program target)
  cmake_parse_arguments(P "" "MANUAL;COMPONENT" "" ${ARGN})
  if(NOT P_COMPONENT)
    set(P_COMPONENT polarune)
  endif()
  install(TARGETS ${target} RUNTIME DESTINATION bin COMPONENT ${P_COMPONENT})
  polarune_install_manual(${P_MANUAL} COMPONENT ${P_COMPONENT})
endfunction()
