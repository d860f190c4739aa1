# The subsystem folders, lowest first: a folder includes only folders before it in this list
# (test `includes_follow_the_layers`). The community interface that capture calls and the scanner
# sit low, under the tabs that use them; lists build on letters and refunds; app composes all.
set(KERBO_SUBSYSTEMS common store workspace community scanning accounts sheets capture letters refunds lists app)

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

# Files found by glob join a target at configure time, but the Ninja generator keeps running
# moc over the previous list until something it already knew changes. When a target's list of
# files changes, forget its moc stamp so that the new files are scanned.
function(kerbo_autogen_follows_sources target)
  string(SHA1 digest "${ARGN}")
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/${target}.sources)
  set(previous "")
  if(EXISTS ${stamp})
    file(READ ${stamp} previous)
  endif()
  if(NOT previous STREQUAL digest)
    file(WRITE ${stamp} "${digest}")
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
  endif()
endfunction()
