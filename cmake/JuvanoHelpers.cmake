# juvano_library(NAME DIR [LINKS ...]): a static library of every .cpp below DIR,
# except main.cpp files (those belong to executables).
function(juvano_library name dir)
  cmake_parse_arguments(A "" "" "LINKS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
  list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
  foreach(ex IN LISTS A_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "${ex}")
  endforeach()
  if(NOT srcs)
    # A layer that has no code yet still exists, so others can link it.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${A_LINKS})
    return()
  endif()
  add_library(${name} STATIC ${srcs})
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_LINKS})
endfunction()

# juvano_app_executable(NAME SOURCES... LINKS ...): a program of build/app/.
function(juvano_app_executable name)
  cmake_parse_arguments(A "" "SUBDIR" "SOURCES;LINKS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LINKS})
  set_target_properties(${name} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${JUVANO_APP_DIR}/${A_SUBDIR})
  add_dependencies(juvano_app ${name})
endfunction()

# juvano_test_folder(DIR LINKS ...): one GoogleTest program per DIR/*_test.cpp.
# Every test runs with the application folder and the source tree known, and
# in a folder of its own, so that `ctest -j` runs never meet.
function(juvano_test_folder dir)
  cmake_parse_arguments(A "" "" "LINKS" ${ARGN})
  set(full ${CMAKE_CURRENT_SOURCE_DIR}/${dir})
  if(NOT EXISTS ${full})
    return()
  endif()
  if(EXISTS ${full}/CMakeLists.txt)
    add_subdirectory(${dir})
  endif()
  file(GLOB tests CONFIGURE_DEPENDS ${full}/*_test.cpp)
  foreach(t IN LISTS tests)
    get_filename_component(base ${t} NAME_WE)
    string(REPLACE "/" "_" prefix ${dir})
    set(exe ${prefix}_${base})
    add_executable(${exe} ${t})
    target_link_libraries(${exe} PRIVATE ${A_LINKS} jvtestsupport GTest::gmock GTest::gtest_main)
    target_compile_definitions(${exe} PRIVATE
      JUVANO_APP_DIR="${JUVANO_APP_DIR}"
      JUVANO_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
      JUVANO_BINARY_DIR="${CMAKE_BINARY_DIR}")
    set_target_properties(${exe} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/${dir})
    add_dependencies(${exe} juvano_app juvano_test_programs)
    # Tests of threads and lifetimes, and tests on the whole road, outside the controller's own
    # folder: their label still begins with the folder's, and the sanitizer builds select them
    # by its ending.
    set(label ${prefix})
    if("${dir}/${base}" IN_LIST JUVANO_THREAD_TESTS)
      set(label ${prefix}_threads)
    elseif("${dir}/${base}" IN_LIST JUVANO_ROAD_TESTS)
      set(label ${prefix}_road)
    endif()
    # Every folder of the controller program's tests, and every label the sanitizer run selects
    # by its ending (a test folder of its own may be named threads or road).
    if(TARGET juvano_sanitizer_tests AND
       (dir MATCHES "^controller/app(/|$)" OR label MATCHES "_(threads|road)$"))
      add_dependencies(juvano_sanitizer_tests ${exe})
    endif()
    gtest_discover_tests(${exe}
      WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests/${dir}
      DISCOVERY_TIMEOUT 60
      PROPERTIES TIMEOUT ${JUVANO_TEST_TIMEOUT} LABELS ${label})
  endforeach()
endfunction()

# juvano_benchmark(NAME SOURCE LINKS ...): a Google Benchmark program in build/bench/.
function(juvano_benchmark name src)
  cmake_parse_arguments(A "" "" "LINKS" ${ARGN})
  add_executable(${name} ${src})
  target_link_libraries(${name} PRIVATE ${A_LINKS} benchmark::benchmark)
  target_compile_definitions(${name} PRIVATE JUVANO_APP_DIR="${JUVANO_APP_DIR}")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  add_dependencies(${name} juvano_app)
endfunction()

# What build/app/ needs (its programs, plug-ins, tools and files) and the GPIB test double of
# build/lib/ beside it: `scripts/setup --app` builds only this. Programs the tests alone start
# belong to juvano_test_programs, which every test program waits for.
add_custom_target(juvano_app ALL)
add_custom_target(juvano_test_programs ALL)
include(GoogleTest)

# juvano_plugin_package(ADDON META OUTPUT [FOR TARGET]): the plug-in package OUTPUT
# ("<addon>.rsc"), a zip archive of the description META (as "meta.xml") and the picture that
# jv_pluginpictures draws for ADDON (as "pixmap.png"); built with TARGET (juvano_app unless
# named).
function(juvano_plugin_package addon meta output)
  cmake_parse_arguments(A "" "FOR" "" ${ARGN})
  if(NOT A_FOR)
    set(A_FOR juvano_app)
  endif()
  set(stage ${CMAKE_CURRENT_BINARY_DIR}/package_${addon})
  file(MAKE_DIRECTORY ${stage})
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E copy ${meta} ${stage}/meta.xml
    COMMAND jv_pluginpictures ${addon} ${stage}/pixmap.png
    COMMAND ${CMAKE_COMMAND} -E rm -f ${output}
    COMMAND ${CMAKE_COMMAND} -E tar cf ${output} --format=zip -- meta.xml pixmap.png
    WORKING_DIRECTORY ${stage}
    DEPENDS ${meta} jv_pluginpictures
    COMMENT "Packing the plug-in package ${addon}.rsc"
    VERBATIM)
  add_custom_target(juvano_package_${addon} DEPENDS ${output})
  add_dependencies(${A_FOR} juvano_package_${addon})
endfunction()

# juvano_app_programs(OUTPUT): the file OUTPUT names, one a line, every program and shared
# library that juvano_app builds (through the targets it waits for, too). Called once every
# folder has added its part.
function(juvano_app_programs output)
  set(pending juvano_app)
  set(seen "")
  set(files "")
  while(pending)
    list(POP_FRONT pending target)
    if(target IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${target})
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY)$")
      list(APPEND files "$<TARGET_FILE:${target}>")
    endif()
    get_target_property(deps ${target} MANUALLY_ADDED_DEPENDENCIES)
    if(deps)
      list(APPEND pending ${deps})
    endif()
  endwhile()
  list(JOIN files "\n" content)
  file(GENERATE OUTPUT ${output} CONTENT "${content}\n")
endfunction()
