# One CMake library target per source folder; one GoogleTest program per test folder.

# sv_module(NAME <target> [RECURSE] [DEPS <targets...>] [PKGS <pkg-config modules...>] [LIBS <libraries...>])
# Builds every .cpp and .c file of the calling folder (with RECURSE, of its subfolders too) into a
# static library named <target>.
# The project root is the include root, so headers are included as "platform/sys/sys.h".
function(sv_module)
  cmake_parse_arguments(M "RECURSE" "NAME" "DEPS;PKGS;LIBS" ${ARGN})
  if(M_RECURSE)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
      ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  else()
    file(GLOB sources CONFIGURE_DEPENDS
      ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  endif()
  if(sources)
    add_library(${M_NAME} STATIC ${sources})
    set(scope PUBLIC)
  else()
    add_library(${M_NAME} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(${M_NAME} ${scope} ${PROJECT_SOURCE_DIR})
  if(M_DEPS)
    target_link_libraries(${M_NAME} ${scope} ${M_DEPS})
  endif()
  foreach(pkg IN LISTS M_PKGS)
    string(MAKE_C_IDENTIFIER "SV_PKG_${pkg}" var)
    if(NOT TARGET PkgConfig::${var})
      pkg_check_modules(${var} REQUIRED IMPORTED_TARGET GLOBAL ${pkg})
    endif()
    target_link_libraries(${M_NAME} ${scope} PkgConfig::${var})
  endforeach()
  if(M_LIBS)
    target_link_libraries(${M_NAME} ${scope} ${M_LIBS})
  endif()
endfunction()

# Maps a source folder such as platform/sys to its target name platform_sys.
function(sv_target_of folder out)
  string(REPLACE "/" "_" name ${folder})
  set(${out} ${name} PARENT_SCOPE)
endfunction()

# Builds tests/<folder>/*.cpp into one program test_<target> linked with the folder's target.
# Every test runs headless: SDL's offscreen video driver (which still gives an OpenGL context
# through Mesa) and its dummy audio driver.
# The environment of every test program, for its discovery and its runs alike. It goes through
# `env` as the program's launcher, since a test property holding a list does not survive discovery.
set(SV_TEST_ENVIRONMENT
  SDL_VIDEODRIVER=offscreen
  SDL_AUDIODRIVER=dummy
  ASAN_OPTIONS=detect_leaks=1
  LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp
  UBSAN_OPTIONS=print_stacktrace=1)
# Whole-stage and whole-game runs skip themselves unless SV_LONG_RUNS is set in their environment.
if(SV_LONG_RUNS)
  list(APPEND SV_TEST_ENVIRONMENT SV_LONG_RUNS=1)
endif()

function(sv_add_test_folder folder)
  set(dir ${PROJECT_SOURCE_DIR}/tests/${folder})
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT sources)
    return()
  endif()
  sv_target_of(${folder} target)
  set(exe test_${target})
  add_executable(${exe} ${sources})
  target_link_libraries(${exe} PRIVATE GTest::gtest GTest::gtest_main GTest::gmock)
  if(TARGET ${target})
    target_link_libraries(${exe} PRIVATE ${target})
  endif()
  target_include_directories(${exe} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${exe} PRIVATE SV_TEST_SOURCE_DIR="${dir}")
  if(TARGET sv_test_support)
    target_link_libraries(${exe} PRIVATE sv_test_support)
  endif()
  # The game's test programs run the game through the harness.
  if(folder MATCHES "^game/" AND TARGET game_harness)
    target_link_libraries(${exe} PRIVATE game_harness)
  endif()
  set(work ${CMAKE_CURRENT_BINARY_DIR}/testwork/${target})
  file(MAKE_DIRECTORY ${work})
  set_target_properties(${exe} PROPERTIES CROSSCOMPILING_EMULATOR "env;${SV_TEST_ENVIRONMENT}")
  # A test folder may add entries of its own, such as a run under a real X display, and name its
  # time-related tests in timing_tests (a GoogleTest filter).
  set(timing_tests "")
  if(EXISTS ${dir}/tests.cmake)
    include(${dir}/tests.cmake)
  endif()
  # The time-related tests carry the label "timing" (scripts/stress-timing runs them under load);
  # the target timing_tests builds the programs that hold them.
  if(timing_tests)
    sv_discover_tests(${exe} ${work} "${timing_tests}" timing)
    sv_discover_tests(${exe} ${work} "-${timing_tests}" "")
    if(NOT TARGET timing_tests)
      add_custom_target(timing_tests)
    endif()
    add_dependencies(timing_tests ${exe})
  else()
    sv_discover_tests(${exe} ${work} "*" "")
  endif()
endfunction()

# Registers the tests of exe that match filter, with the given labels (none when empty).
function(sv_discover_tests exe work filter labels)
  set(properties TIMEOUT 300)
  if(labels)
    list(APPEND properties LABELS ${labels})
  endif()
  gtest_discover_tests(${exe}
    WORKING_DIRECTORY ${work}
    TEST_FILTER "${filter}"
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${properties})
endfunction()
