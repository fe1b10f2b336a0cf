# sicard_maker_library(<name> SOURCES ...): a stand-in for one maker's closed
# library, built as lib<name>.so with only the maker's functions visible
# (on Windows as the maker's DLL, see cmake/Windows.cmake). It is installed
# beside the card library, where the library looks for the makers' libraries
# after SICARD_DRIVER_PATH.
function(sicard_maker_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} SHARED ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    PREFIX "lib")
  # On Windows the library carries the maker's own file name ("WDCRWV.dll")
  # and exports the functions marked SICARD_MAKER_EXPORT (makers/readerkit/
  # Export.h) by their plain C names, and nothing else.
  if(WIN32 AND DEFINED SICARD_WINDOWS_NAME_${name})
    set_target_properties(${name} PROPERTIES
      PREFIX "" OUTPUT_NAME ${SICARD_WINDOWS_NAME_${name}})
  endif()
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  install(TARGETS ${name} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT lib
          NAMELINK_SKIP)
endfunction()
