# One static library per folder of the layout, its tests beside it.
#
# onprem_library(<target> [DEPS <targets...>])
#   Builds every *.cpp of the calling folder except *_test.cpp into a static library named <target>
#   (an INTERFACE library when the folder has headers only), includes resolve from the repository root
#   ("libs/platform/json/codec.h"). Every *_test.cpp of the folder is built into <target>_test, linked
#   with GoogleTest/GoogleMock and the tests' own main (testing/support/main: it shuts the background
#   executor down before the exit), and registered with CTest.
#   TEST_DEPS adds libraries only the tests need (fakes under testing/); the tests and their support declare
#   the library, its DEPS and the TEST_DEPS.
#   TEST_SUPPORT names sources of the folder that only its tests use (the bodies of shared test fixtures):
#   they are compiled once into the static library <target>_test_support, which the tests link, instead
#   of being parsed again by every test unit that includes the fixture.
#   Both targets build as unity builds while ONPREM_UNITY is on: the folder's files are compiled in batches
#   of ONPREM_UNITY_BATCH_SIZE, so the protocol, gRPC and Asio/Beast headers are parsed once a batch rather
#   than once a file. File-local names therefore have to be unique within a folder.
#
# onprem_executable(<target> SOURCES <files...> [DEPS <targets...>])
#   A program of ours: includes from the repository root, links DEPS, warnings as errors.
#
# Every target of ours is recorded with its folder and the dependencies it declares (onprem_layer); the
# layer check (tools/layer_check) compares what each file includes with what its target declares itself, so
# the arrows between folders are the DEPS written here and nowhere else. A cycle among those declarations
# fails the configure step.
option(ONPREM_UNITY "Compile each folder's files in batches (off: one unit per file, for a one-file edit loop)" ON)
set(ONPREM_UNITY_BATCH_SIZE 8 CACHE STRING "Files per batch of a unity build")

function(onprem_library target)
  cmake_parse_arguments(ARG "" "" "DEPS;TEST_DEPS;TEST_SUPPORT" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  list(TRANSFORM ARG_TEST_SUPPORT PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  if(tests)
    list(REMOVE_ITEM sources ${tests})
  endif()
  if(ARG_TEST_SUPPORT)
    list(REMOVE_ITEM sources ${ARG_TEST_SUPPORT})
  endif()
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
    onprem_warnings(${target})
    onprem_unity(${target})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()
  onprem_layer(${target} FOLDER ${CMAKE_CURRENT_SOURCE_DIR} DEPS ${ARG_DEPS})
  if(tests)
    add_executable(${target}_test ${tests})
    if(ARG_TEST_SUPPORT)
      add_library(${target}_test_support STATIC ${ARG_TEST_SUPPORT})
      target_link_libraries(${target}_test_support PUBLIC ${target} ${ARG_TEST_DEPS} GTest::gmock GTest::gtest)
      onprem_warnings(${target}_test_support)
      onprem_test_optimization(${target}_test_support)
      onprem_layer(${target}_test_support FOLDER ${CMAKE_CURRENT_SOURCE_DIR}
                   DEPS ${target} ${ARG_DEPS} ${ARG_TEST_DEPS})
      target_link_libraries(${target}_test PRIVATE ${target}_test_support)
    endif()
    target_link_libraries(${target}_test PRIVATE ${target} ${ARG_TEST_DEPS} GTest::gmock test_main)
    set_target_properties(${target}_test PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    onprem_warnings(${target}_test)
    onprem_test_optimization(${target}_test)
    onprem_unity(${target}_test)
    gtest_discover_tests(${target}_test DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                         WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
    onprem_layer(${target}_test FOLDER ${CMAKE_CURRENT_SOURCE_DIR} DEPS ${target} ${ARG_DEPS} ${ARG_TEST_DEPS})
  endif()
endfunction()

function(onprem_executable target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS})
  onprem_warnings(${target})
  onprem_layer(${target} FOLDER ${CMAKE_CURRENT_SOURCE_DIR} DEPS ${ARG_DEPS})
endfunction()

# A test's own code is compiled at -O1 in a Release tree: it is a quarter cheaper to compile than -O3, and
# what it tests (the libraries, the service binary) keeps the release flags. At -O1 GCC 12 takes the
# payload of a disengaged std::optional for a read (-Wmaybe-uninitialized on assigning one); the libraries
# keep that warning.
function(onprem_test_optimization target)
  target_compile_options(${target} PRIVATE $<$<CONFIG:Release>:-O1 -Wno-maybe-uninitialized>)
endfunction()

function(onprem_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

function(onprem_unity target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ${ONPREM_UNITY}
                                             UNITY_BUILD_BATCH_SIZE ${ONPREM_UNITY_BATCH_SIZE})
  # The compiler warns of a class whose members are of file-local types only when the class is in a
  # header; in a batch every file is included, so each such class of a .cpp would count as one. The
  # one-file build (ONPREM_UNITY off) keeps the warning.
  if(ONPREM_UNITY)
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# onprem_layer(<target> FOLDER <folder> [DEPS <targets...>])
#   Records a target for the layer check: the folder whose files it owns (the deepest target folder
#   holding a file owns it) and what it may use. Names that are no target of ours are kept and ignored.
function(onprem_layer target)
  cmake_parse_arguments(ARG "" "FOLDER" "DEPS" ${ARGN})
  set_property(GLOBAL APPEND PROPERTY ONPREM_LAYER_TARGETS ${target})
  set_property(GLOBAL PROPERTY ONPREM_LAYER_FOLDER_${target} ${ARG_FOLDER})
  set_property(GLOBAL PROPERTY ONPREM_LAYER_DEPS_${target} "${ARG_DEPS}")
endfunction()

# Depth first over the declarations from <target>; <path> holds the targets whose declarations lead here. A
# declaration of a target still on the path closes a cycle: a lower floor declares a higher one, and the
# configure step stops, naming the cycle and the files that declare it.
function(onprem_layer_visit target path)
  list(APPEND path ${target})
  set_property(GLOBAL PROPERTY ONPREM_LAYER_STATE_${target} open)
  get_property(deps GLOBAL PROPERTY ONPREM_LAYER_DEPS_${target})
  foreach(dep IN LISTS deps)
    get_property(ours GLOBAL PROPERTY ONPREM_LAYER_FOLDER_${dep} SET)
    if(NOT ours)
      continue()
    endif()
    get_property(state GLOBAL PROPERTY ONPREM_LAYER_STATE_${dep})
    if(state STREQUAL "open")
      list(FIND path ${dep} at)
      list(SUBLIST path ${at} -1 cycle)
      set(files "")
      foreach(member IN LISTS cycle)
        get_property(folder GLOBAL PROPERTY ONPREM_LAYER_FOLDER_${member})
        file(RELATIVE_PATH file ${PROJECT_SOURCE_DIR} ${folder}/CMakeLists.txt)
        list(APPEND files ${file})
      endforeach()
      list(REMOVE_DUPLICATES files)
      list(APPEND cycle ${dep})
      list(JOIN cycle " -> " round)
      list(JOIN files ", " files)
      message(FATAL_ERROR "The declared dependencies go round: ${round}. A target declares only targets on "
                          "floors below its own: drop the declaration that points up (a lower floor declaring a "
                          "higher one), or move what both use down to a floor below them. Declared in: ${files}.")
    elseif(NOT state STREQUAL "done")
      onprem_layer_visit(${dep} "${path}")
    endif()
  endforeach()
  set_property(GLOBAL PROPERTY ONPREM_LAYER_STATE_${target} done)
endfunction()

# The table the layer check reads, written once every folder is configured (rewritten only on change), after
# the declarations are known to have no cycle.
set(ONPREM_LAYER_TABLE ${CMAKE_BINARY_DIR}/layer_targets.txt)
function(onprem_write_layer_table)
  get_property(targets GLOBAL PROPERTY ONPREM_LAYER_TARGETS)
  foreach(target IN LISTS targets)
    get_property(state GLOBAL PROPERTY ONPREM_LAYER_STATE_${target})
    if(NOT state STREQUAL "done")
      onprem_layer_visit(${target} "")
    endif()
  endforeach()
  set(text "# target\tfolder\tdeclared dependencies (cmake/Targets.cmake writes this at configure time)\n")
  foreach(target IN LISTS targets)
    get_property(folder GLOBAL PROPERTY ONPREM_LAYER_FOLDER_${target})
    get_property(deps GLOBAL PROPERTY ONPREM_LAYER_DEPS_${target})
    list(JOIN deps " " deps)
    string(APPEND text "${target}\t${folder}\t${deps}\n")
  endforeach()
  file(GENERATE OUTPUT ${ONPREM_LAYER_TABLE} CONTENT "${text}")
endfunction()
