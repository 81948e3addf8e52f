# A library from a list of sources; an interface library while it has none yet.
function(veldrun_library name sources)
  set(deps ${ARGN})
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
    target_link_libraries(${name} PUBLIC ${deps})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
    target_link_libraries(${name} INTERFACE ${deps})
  endif()
endfunction()

# One engine module: every .cpp below its folder.
function(veldrun_module name dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  veldrun_library(${name} "${srcs}" ${ARGN})
endfunction()

# A developer tool in tools/<dir>: its sources but main.cpp as a library (its tests link that),
# and the program built from main.cpp.
function(veldrun_tool program dir library)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/${dir}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX ".*/main\\.cpp$")
  if(srcs)
    veldrun_library(${library} "${srcs}" ${ARGN})
    add_executable(${program} tools/${dir}/main.cpp)
    target_link_libraries(${program} PRIVATE ${library})
  endif()
endfunction()
