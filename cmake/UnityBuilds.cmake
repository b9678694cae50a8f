# Unity builds for the targets whose sources make up most of a build: the two app libraries,
# the engine, the bridge and its BlueZ backend, the account server's core, and the test
# programs and libraries under tests/. Their sources are compiled eight at a time as one: the
# headers, the templates they instantiate and the inline code each source would otherwise
# compile and (in a sanitizer tree) instrument again are done once per batch. A cold
# ASan+UBSan tree builds in about half the time.
#
# Off by default: a change to one source recompiles its whole batch, which a developer's
# edit-and-build loop and the compiler cache both lose by. On in CI (.ci/run), which builds
# every tree from nothing. With it on, helpers in an anonymous namespace or `static` share
# one scope with the other sources of their batch: two of the same name and signature no
# longer compile, so a helper used by several sources belongs in a shared header.
option(POLARUNE_UNITY "Compile the app libraries and the tests eight sources at a time" OFF)

# Called once every target exists (at the end of the top-level CMakeLists.txt).
function(polarune_unity_builds)
  if(NOT POLARUNE_UNITY)
    return()
  endif()
  set(targets app_core app_screens polarune_engine thermlink_objects polarune_wchble_bluez
              account_server_core)
  if(POLARUNE_TESTS)
    polarune_targets_under(${PROJECT_SOURCE_DIR}/tests "EXECUTABLE;STATIC_LIBRARY" tests)
    list(APPEND targets ${tests})
  endif()
  foreach(t ${targets})
    if(TARGET ${t})
      set_target_properties(${t} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    endif()
  endforeach()
endfunction()
