# Shared build settings and the helpers that define layers and test programs.

set(ZERVA_WARNINGS -Wall -Wextra -Wpedantic -Wnon-virtual-dtor)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND ZERVA_WARNINGS -Wshadow=local)
else()
  list(APPEND ZERVA_WARNINGS -Wshadow)
endif()
if(ZERVA_WERROR)
  list(APPEND ZERVA_WARNINGS -Werror)
  # g++ 12's optimiser reports false uninitialised warnings inside the
  # standard library's string code; keep them visible but not fatal there.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    list(APPEND ZERVA_WARNINGS -Wno-error=maybe-uninitialized)
  endif()
endif()
# g++ 12 reports false -Wrestrict overlaps in the standard library's string
# concatenation at -O2 and above (fixed in g++ 13); the sanitizer suite checks
# real overlapping copies.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND ZERVA_WARNINGS -Wno-restrict)
endif()

# Warnings for test and benchmark programs. g++ 12's optimiser reports false
# -Warray-bounds and -Wstringop-overflow inside the standard library's string
# code for the texts tests assemble (fixed in g++ 13); the tests run under
# the sanitizers, which catch real overruns.
set(ZERVA_TEST_WARNINGS ${ZERVA_WARNINGS})
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND ZERVA_TEST_WARNINGS -Wno-array-bounds -Wno-stringop-overflow)
endif()

if(ZERVA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# lld links the large (sanitizer) programs several times faster than the
# default linker; scripts/deps.sh installs it.
find_program(ZERVA_LLD ld.lld)
if(ZERVA_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# libFuzzer needs clang; every layer gets its coverage instrumentation.
if(ZERVA_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "ZERVA_FUZZ needs clang (-DCMAKE_CXX_COMPILER=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# Unity (jumbo) builds: the sources of one folder compile in batches, each
# batch as one unit, which cuts a full build's time by re-reading the shared
# headers once per batch. Incremental work may prefer -DZERVA_UNITY=OFF, which
# rebuilds a single changed file.
option(ZERVA_UNITY "Compile the sources of each folder in batches, one unit per batch" ON)
set(ZERVA_UNITY_BATCH_SIZE 8 CACHE STRING "Most sources of one folder in one unity batch")
# g++ takes the sources a batch includes for headers, and warns about the
# file-local fixture classes that tests derive from.
if(ZERVA_UNITY AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND ZERVA_WARNINGS -Wno-subobject-linkage)
  list(APPEND ZERVA_TEST_WARNINGS -Wno-subobject-linkage)
endif()

# zerva_unity(<target> <sources...>)
# Splits the given sources of the target into unity batches of at most
# ZERVA_UNITY_BATCH_SIZE files of one folder, of even sizes. Sources not
# given (generated ones) compile on their own.
function(zerva_unity target)
  if(NOT ZERVA_UNITY)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  set(folders "")
  foreach(src IN LISTS ARGN)
    get_filename_component(folder ${src} DIRECTORY)
    string(MAKE_C_IDENTIFIER "${folder}" key)
    list(APPEND folders ${key})
    list(APPEND files_${key} ${src})
  endforeach()
  list(REMOVE_DUPLICATES folders)
  foreach(key IN LISTS folders)
    list(LENGTH files_${key} count)
    math(EXPR batches "(${count} + ${ZERVA_UNITY_BATCH_SIZE} - 1) / ${ZERVA_UNITY_BATCH_SIZE}")
    set(index 0)
    foreach(src IN LISTS files_${key})
      math(EXPR batch "${index} * ${batches} / ${count}")
      file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${src})
      get_filename_component(rel ${rel} DIRECTORY)
      string(MAKE_C_IDENTIFIER "${rel}" group)
      set_source_files_properties(${src} PROPERTIES UNITY_GROUP "${group}_${batch}")
      math(EXPR index "${index} + 1")
    endforeach()
  endforeach()
endfunction()

# Layers whose sources lie in a sub-folder of this one and so are not part of it.
set(ZERVA_NESTED_LAYERS engine/data engine/formula components/grid/base_grid
  components/grid/filter storage/file storage/meta)

# zerva_layer(<target> [DEPS <targets...>])
# Builds every .cpp under the calling folder (nested layers excluded) into one library.
function(zerva_layer target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(RELATIVE_PATH here ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(nested IN LISTS ZERVA_NESTED_LAYERS)
    string(FIND "${nested}" "${here}/" pos)
    if(pos EQUAL 0)
      list(FILTER sources EXCLUDE REGEX "^${PROJECT_SOURCE_DIR}/${nested}/")
    endif()
  endforeach()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>
                                               $<INSTALL_INTERFACE:include/zervacube>)
  target_compile_options(${target} PRIVATE ${ZERVA_WARNINGS})
  # The classes its code publishes are the library's own (tobject.h).
  target_compile_definitions(${target} PRIVATE ZERVA_LIBRARY_SOURCE)
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  set_property(GLOBAL APPEND PROPERTY ZERVA_LAYER_MAP "${here}=${target}")
  zerva_unity(${target} ${sources})
endfunction()

# The layer target that owns a source path (longest matching layer folder).
function(zerva_layer_of path out)
  get_property(map GLOBAL PROPERTY ZERVA_LAYER_MAP)
  set(best "")
  set(best_len 0)
  foreach(entry IN LISTS map)
    string(REPLACE "=" ";" pair "${entry}")
    list(GET pair 0 dir)
    list(GET pair 1 tgt)
    string(FIND "${path}/" "${dir}/" pos)
    string(LENGTH "${dir}" len)
    if(pos EQUAL 0 AND len GREATER best_len)
      set(best ${tgt})
      set(best_len ${len})
    endif()
  endforeach()
  set(${out} ${best} PARENT_SCOPE)
endfunction()

# zerva_stored_forms(<target> [DIR <folder>])
# Converts each text form file under the calling folder's stored/ (or the
# folder given by DIR) into stored form data, "stored_forms/<name>_dfm.inc",
# that the target's units include. The array is called k_<name>, so that
# units of one unity batch never define the same one.
function(zerva_stored_forms target)
  cmake_parse_arguments(ARG "" "DIR" "" ${ARGN})
  if(NOT ARG_DIR)
    set(ARG_DIR ${CMAKE_CURRENT_SOURCE_DIR}/stored)
  endif()
  file(GLOB forms CONFIGURE_DEPENDS ${ARG_DIR}/*.dfm)
  set(outputs)
  foreach(dfm IN LISTS forms)
    get_filename_component(stem ${dfm} NAME_WE)
    set(symbol k_${stem})
    set(inc ${CMAKE_CURRENT_BINARY_DIR}/stored_forms/${stem}_dfm.inc)
    add_custom_command(
      OUTPUT ${inc}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/stored_forms
      COMMAND stored_form_maker ${dfm} ${inc} ${symbol}
      DEPENDS stored_form_maker ${dfm}
      COMMENT "Converting stored form ${stem}"
      VERBATIM)
    list(APPEND outputs ${inc})
  endforeach()
  target_sources(${target} PRIVATE ${outputs})
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR})
endfunction()

# zerva_check_includes(<target> <folders...>)
# Stops the configuration when a file of the calling folder includes a header
# of the tree outside that folder and the folders given: a layer that must
# not know the layers above it says so here, and the build keeps it so.
function(zerva_check_includes target)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(RELATIVE_PATH here ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(wrong "")
  foreach(f IN LISTS files)
    file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" header "${line}")
      if(NOT EXISTS ${PROJECT_SOURCE_DIR}/${header})
        continue()  # the standard library, a system library or a generated file
      endif()
      set(allowed FALSE)
      foreach(folder IN ITEMS ${here} ${ARGN})
        string(FIND "${header}" "${folder}/" pos)
        if(pos EQUAL 0)
          set(allowed TRUE)
        endif()
      endforeach()
      if(NOT allowed)
        file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${f})
        list(APPEND wrong "  ${rel} includes ${header}")
      endif()
    endforeach()
  endforeach()
  if(wrong)
    list(JOIN wrong "\n" wrong)
    string(REPLACE ";" " " folders "${ARGN}")
    message(FATAL_ERROR "${target} (${here}/) may include only headers of ${folders}:\n${wrong}")
  endif()
endfunction()
