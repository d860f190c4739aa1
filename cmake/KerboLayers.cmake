# The subsystem folders, in the order of their dependencies.
set(KERBO_SUBSYSTEMS common store app capture sheets letters accounts refunds lists community scanning)

# kerbo_collect_sources(<var> logic|ui): the sources of one layer, found by folder so that a new
# file joins its layer without touching this file.
function(kerbo_collect_sources out layer)
  set(files)
  foreach(sub ${KERBO_SUBSYSTEMS})
    if(layer STREQUAL "logic")
      file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${sub}/*.cpp ${CMAKE_SOURCE_DIR}/src/${sub}/*.h)
    else()
      file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${sub}/ui/*.cpp ${CMAKE_SOURCE_DIR}/src/${sub}/ui/*.h)
    endif()
    list(APPEND files ${found})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# Files found by glob join a target at configure time; make its moc step run again when the
# list changes (the Ninja generator would otherwise keep the old list of headers to scan).
function(kerbo_autogen_follows_sources target)
  set_property(TARGET ${target} APPEND PROPERTY AUTOGEN_TARGET_DEPENDS
    ${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/${target}_autogen.dir/AutogenInfo.json)
endfunction()
