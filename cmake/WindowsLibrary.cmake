# TolvarICCard.dll: the exports by name and ordinal from the module-definition
# file, the dialog templates and string table as the library's own resources,
# Winsock 2, the common controls (the IPv4 address control) and CNG (random
# names of private copies).
target_sources(TolvarICCard PRIVATE
  ${PROJECT_SOURCE_DIR}/src/frame/TolvarICCard.def
  ${PROJECT_SOURCE_DIR}/src/platform/TolvarICCard.rc)
set_target_properties(TolvarICCard PROPERTIES PREFIX "")
target_link_options(TolvarICCard PRIVATE -Wl,--no-undefined)
target_link_libraries(tolvar_core PUBLIC ws2_32 comctl32 bcrypt)
# The import library beside the other build outputs, for the Windows folder.
set_target_properties(TolvarICCard PROPERTIES ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
