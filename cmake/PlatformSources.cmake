# sicard_platform_sources(<list variable>): keeps the sources of the platform
# being built. <Name>Win32.cpp is the Windows sibling of <Name>.cpp: a
# Windows build takes the sibling in place of <Name>.cpp, every other build
# leaves the Win32 files out. The list comes back as absolute paths.
function(sicard_platform_sources var)
  set(kept)
  foreach(source IN LISTS ${var})
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    string(REGEX REPLACE "\\.cpp$" "Win32.cpp" sibling ${path})
    if(path MATCHES "Win32\\.cpp$")
      if(WIN32)
        list(APPEND kept ${path})
      endif()
    elseif(WIN32 AND NOT sibling STREQUAL path AND EXISTS ${sibling})
      list(APPEND kept ${sibling})
    else()
      list(APPEND kept ${path})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES kept)
  set(${var} ${kept} PARENT_SCOPE)
endfunction()
