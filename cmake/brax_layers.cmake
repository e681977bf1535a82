# One object library per layer of the application, named after its folder.
# Each links only the layers below it and checks, before it compiles, that none
# of its files includes a layer above it; the app library takes the objects of
# all of them.
#   brax_layer(core BELOW base tavrin_lan SOURCES ... [WIN32_SOURCES ...] [LIBS ...])
function(brax_layer name)
  cmake_parse_arguments(L "" "" "BELOW;SOURCES;WIN32_SOURCES;LIBS" ${ARGN})
  set(sources ${L_SOURCES})
  if(WIN32)
    list(APPEND sources ${L_WIN32_SOURCES})
  endif()
  list(TRANSFORM sources PREPEND ${CMAKE_SOURCE_DIR}/${name}/)
  add_library(${name} OBJECT ${sources})
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
  target_compile_options(${name} PRIVATE ${BRAX_WARNINGS})
  target_link_libraries(${name} PUBLIC ${L_BELOW} ${L_LIBS})

  set(stamp ${CMAKE_BINARY_DIR}/layers/${name}.checked)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DLAYER=${name} "-DALLOWED=${L_BELOW};${name}"
            -DROOT=${CMAKE_SOURCE_DIR} -DSTAMP=${stamp}
            -P ${CMAKE_SOURCE_DIR}/cmake/check_layer_includes.cmake
    DEPENDS ${sources} ${CMAKE_SOURCE_DIR}/cmake/check_layer_includes.cmake
    COMMENT "Checking that ${name}/ includes no layer above it"
    VERBATIM)
  add_custom_target(${name}_layer_check DEPENDS ${stamp})
  add_dependencies(${name} ${name}_layer_check)
endfunction()
