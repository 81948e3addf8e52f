# Links a fuzz target with what its source names, so that the fuzz build compiles only what
# the target needs:
#   // fuzz-link: engine_io            libraries to link
#   // fuzz-source: client/core/x.cpp  game sources (from the repository root) compiled in
# Without a fuzz-link line the target links the whole game.
function(veldrun_fuzz_link target src)
  file(STRINGS ${src} links REGEX "^// fuzz-link: ")
  file(STRINGS ${src} sources REGEX "^// fuzz-source: ")
  set(libs "")
  foreach(line ${links})
    string(REGEX REPLACE "^// fuzz-link: " "" rest "${line}")
    separate_arguments(rest)
    list(APPEND libs ${rest})
  endforeach()
  if(NOT libs)
    set(libs veldrun_game)
  endif()
  foreach(line ${sources})
    string(REGEX REPLACE "^// fuzz-source: " "" rest "${line}")
    separate_arguments(rest)
    foreach(f ${rest})
      target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/${f})
    endforeach()
  endforeach()
  target_link_libraries(${target} PRIVATE ${libs})
endfunction()
