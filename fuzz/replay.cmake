# zerva_fuzz_replay(<test target>)
# Compiles every fuzz target into the test program, its entry point renamed
# fuzz_entry_<name> (name: the file name without "_fuzz"), and writes the
# list of names to fuzz_targets.inc, so that the sanitizer suite replays each
# target's seed corpus and crash reproducers without clang.
function(zerva_fuzz_replay target)
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/fuzz/*_fuzz.cpp)
  set(names "")
  foreach(src IN LISTS sources)
    get_filename_component(stem ${src} NAME_WE)
    string(REGEX REPLACE "_fuzz$" "" short ${stem})
    target_sources(${target} PRIVATE ${src})
    set_source_files_properties(${src} TARGET_DIRECTORY ${target} PROPERTIES
      COMPILE_DEFINITIONS "LLVMFuzzerTestOneInput=fuzz_entry_${short}"
      SKIP_PRECOMPILE_HEADERS ON
      SKIP_UNITY_BUILD_INCLUSION ON)
    string(APPEND names "ZERVA_FUZZ_TARGET(${short})\n")
  endforeach()
  file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/fuzz_targets.inc CONTENT "${names}")
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR})
  target_compile_definitions(${target} PRIVATE ZERVA_FUZZ_DIR="${PROJECT_SOURCE_DIR}/fuzz")
endfunction()
