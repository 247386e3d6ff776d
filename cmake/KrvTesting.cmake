# Tests that open sockets run each in a private network namespace of their own,
# so the simulated drives can bind 127.0.0.N:502 and nothing leaves the machine.
set(KRV_NETNS_RUN ${CMAKE_SOURCE_DIR}/scripts/netns_run.sh)

# krv_add_gtest(<name> SOURCES ... LIBS ... [QT] [NETNS] [PCH <group>] [LABELS ...]):
# one test program, GoogleTest or (QT) Qt Test, with the precompiled headers
# of the group (default TEST_QT for Qt Test, TEST_PLAIN for GoogleTest).
# Test programs are compiled without optimisation whatever the tree's build
# type: the code under test sits in the libraries, built as the tree says,
# and unoptimised test code compiles in about half the time.
set(KRV_TEST_COMPILE_OPTIONS -O0)

function(krv_add_gtest name)
  cmake_parse_arguments(T "NETNS;QT" "PCH" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_compile_options(${name} PRIVATE ${KRV_TEST_COMPILE_OPTIONS})
  if(T_QT)
    target_link_libraries(${name} PRIVATE ${T_LIBS} Qt5::Test)
    set(_pch TEST_QT)
  else()
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
    # GoogleTest programs declare no Qt objects of their own.
    set_target_properties(${name} PROPERTIES AUTOMOC OFF)
    set(_pch TEST_PLAIN)
  endif()
  if(T_PCH)
    set(_pch ${T_PCH})
  endif()
  krv_pch(${name} ${_pch})
  if(T_NETNS)
    add_test(NAME ${name} COMMAND ${KRV_NETNS_RUN} $<TARGET_FILE:${name}>)
  else()
    add_test(NAME ${name} COMMAND ${name})
  endif()
  set_tests_properties(${name} PROPERTIES
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KRV_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
    TIMEOUT 600)
  if(T_LABELS)
    krv_label_test(${name} ${T_LABELS})
  endif()
endfunction()

# krv_label_test(<test> <labels>...): the test's labels; a test labelled
# "threads" is also built by the target thread_tests.
function(krv_label_test name)
  set_tests_properties(${name} PROPERTIES LABELS "${ARGN}")
  if("threads" IN_LIST ARGN)
    set_property(GLOBAL APPEND PROPERTY KRV_THREAD_TESTS ${name})
  endif()
endfunction()

# krv_glob_library(<name> <dir> [libraries...]) builds one static library from every
# .cpp of a folder that holds that library's sources and nothing else.
function(krv_glob_library name dir)
  file(GLOB _srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  add_library(${name} STATIC ${_srcs})
  target_include_directories(${name} PUBLIC ${dir})
  target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()

# krv_glob_tests(<dir> <prefix> [QT] [NETNS] [PATHS] LIBS ... [LABELS ...]):
# one GoogleTest program per test_*.cpp (or, with QT, one Qt Test program per
# tst_*.cpp) of a folder, named <prefix>_<file>; the names are left in
# <prefix>_TESTS. Each sees the folder and tests/support. With PATHS each
# learns where the library, the simulated drive, the shipped definition file
# and the screenshot folder are, and is built after the library and the drive.
function(krv_glob_tests dir prefix)
  cmake_parse_arguments(G "QT;NETNS;PATHS" "" "LIBS;LABELS" ${ARGN})
  if(G_QT)
    set(_kind QT)
    file(GLOB _tests CONFIGURE_DEPENDS ${dir}/tst_*.cpp)
  else()
    set(_kind PCH TEST_CORE)
    file(GLOB _tests CONFIGURE_DEPENDS ${dir}/test_*.cpp)
  endif()
  if(G_NETNS)
    list(APPEND _kind NETNS)
  endif()
  set(_targets)
  foreach(_t ${_tests})
    get_filename_component(_n ${_t} NAME_WE)
    set(_target ${prefix}_${_n})
    krv_add_gtest(${_target} ${_kind} SOURCES ${_t} LIBS ${G_LIBS} LABELS ${G_LABELS})
    target_include_directories(${_target} PRIVATE ${dir} ${CMAKE_SOURCE_DIR}/tests/support)
    if(G_PATHS)
      add_dependencies(${_target} KRL_Comm_Int_x64 krv_drive_sim)
      target_compile_definitions(${_target} PRIVATE
        KRV_COMM_LIBRARY="$<TARGET_FILE:KRL_Comm_Int_x64>"
        KRV_DRIVE_SIM_EXE="$<TARGET_FILE:krv_drive_sim>"
        KRV_DEF_PARAMETERS="${CMAKE_SOURCE_DIR}/resources/Def_Parameters.par"
        KRV_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
    endif()
    list(APPEND _targets ${_target})
  endforeach()
  set(${prefix}_TESTS ${_targets} PARENT_SCOPE)
endfunction()
