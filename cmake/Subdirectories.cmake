# Adds every immediate subfolder of the current source folder that has a
# CMakeLists.txt, so that a new module needs no edit of its parent. Folders
# named in SICARD_SKIPPED_SUBDIRECTORIES are left out (programs of no use on
# the platform being built).
function(sicard_add_subdirectories)
  file(GLOB children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    get_filename_component(folder ${child} NAME)
    if(folder IN_LIST SICARD_SKIPPED_SUBDIRECTORIES)
      continue()
    endif()
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
