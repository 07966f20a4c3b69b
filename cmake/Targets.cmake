# One static library per folder of the layout, its tests beside it.
#
# onprem_library(<target> [DEPS <targets...>])
#   Builds every *.cpp of the calling folder except *_test.cpp into a static library named <target>
#   (an INTERFACE library when the folder has headers only), includes resolve from the repository root
#   ("libs/platform/json/codec.h"). Every *_test.cpp of the folder is built into <target>_test, linked
#   with GoogleTest/GoogleMock and registered with CTest.
#   TEST_DEPS adds libraries only the tests need (fakes under testing/).
#   Both targets build as unity builds while ONPREM_UNITY is on: the folder's files are compiled in batches
#   of ONPREM_UNITY_BATCH_SIZE, so the protocol, gRPC and Asio/Beast headers are parsed once a batch rather
#   than once a file. File-local names therefore have to be unique within a folder.
#
# onprem_executable(<target> SOURCES <files...> [DEPS <targets...>])
#   A program of ours: includes from the repository root, links DEPS, warnings as errors.
#
# Every target of ours is recorded with its folder and the dependencies it declares (onprem_layer); the
# layer check (tools/layer_check) compares what each unit includes with that record, so the arrows between
# folders are the DEPS written here and nowhere else.
option(ONPREM_UNITY "Compile each folder's files in batches (off: one unit per file, for a one-file edit loop)" ON)
set(ONPREM_UNITY_BATCH_SIZE 8 CACHE STRING "Files per batch of a unity build")

function(onprem_library target)
  cmake_parse_arguments(ARG "" "" "DEPS;TEST_DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(tests)
    list(REMOVE_ITEM sources ${tests})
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
    target_link_libraries(${target}_test PRIVATE ${target} ${ARG_TEST_DEPS} GTest::gmock GTest::gtest_main)
    set_target_properties(${target}_test PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    onprem_warnings(${target}_test)
    onprem_test_optimization(${target}_test)
    onprem_unity(${target}_test)
    gtest_discover_tests(${target}_test DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                         WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
    onprem_layer(${target}_test FOLDER ${CMAKE_CURRENT_SOURCE_DIR} DEPS ${target} ${ARG_TEST_DEPS})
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

# The table the layer check reads, written once every folder is configured (rewritten only on change).
set(ONPREM_LAYER_TABLE ${CMAKE_BINARY_DIR}/layer_targets.txt)
function(onprem_write_layer_table)
  get_property(targets GLOBAL PROPERTY ONPREM_LAYER_TARGETS)
  set(text "# target\tfolder\tdeclared dependencies (cmake/Targets.cmake writes this at configure time)\n")
  foreach(target IN LISTS targets)
    get_property(folder GLOBAL PROPERTY ONPREM_LAYER_FOLDER_${target})
    get_property(deps GLOBAL PROPERTY ONPREM_LAYER_DEPS_${target})
    list(JOIN deps " " deps)
    string(APPEND text "${target}\t${folder}\t${deps}\n")
  endforeach()
  file(GENERATE OUTPUT ${ONPREM_LAYER_TABLE} CONTENT "${text}")
endfunction()
