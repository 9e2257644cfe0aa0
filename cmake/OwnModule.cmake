# A module the engine loads on demand (see src/compose/codec/own_module.h): built beside the
# programs, where the engine looks for it, showing nothing but its C entry points, and built
# before the library that loads it, so that whatever links that library finds it there.
# usage: ornalume_add_module(NAME LOADED_BY library SOURCES ... LIBS ...)
function(ornalume_add_module name)
  cmake_parse_arguments(M "" "LOADED_BY" "SOURCES;LIBS" ${ARGN})
  add_library(${name} MODULE ${M_SOURCES})
  set_target_properties(${name} PROPERTIES
    OUTPUT_NAME ${name}
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PRIVATE ornalume_warnings ${M_LIBS})
  add_dependencies(${M_LOADED_BY} ${name})
endfunction()
