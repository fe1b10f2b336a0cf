# What a host's build finds once the library is installed (a pkg-config file
# and a CMake package, both relocatable), and the Debian packages CPack makes:
#   libtolvariccard<major>  the card library and the makers' stand-ins beside it
#   libtolvariccard-dev     the header, the unversioned library name, TolvarICCard.pc
#                           and the CMake package
#   tolvariccard-tools      sicard, sicard-sim, sicard-smsim, sicard-vicc, the key set,
#                           the main job, the documents and the manual pages
include(CMakePackageConfigHelpers)

set(sicard_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/TolvarICCard)
set(sicard_pc_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

file(RELATIVE_PATH SICARD_PC_TO_PREFIX ${CMAKE_INSTALL_PREFIX}/${sicard_pc_dir}
     ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" SICARD_PC_TO_PREFIX "${SICARD_PC_TO_PREFIX}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/package/TolvarICCard.pc.in
               ${CMAKE_BINARY_DIR}/package/TolvarICCard.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/package/TolvarICCard.pc DESTINATION ${sicard_pc_dir}
        COMPONENT dev)

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/package/TolvarICCardConfig.cmake.in
  ${CMAKE_BINARY_DIR}/package/TolvarICCardConfig.cmake
  INSTALL_DESTINATION ${sicard_cmake_dir})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/package/TolvarICCardConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(EXPORT TolvarICCardTargets NAMESPACE TolvarICCard:: DESTINATION ${sicard_cmake_dir}
        COMPONENT dev)
install(FILES ${CMAKE_BINARY_DIR}/package/TolvarICCardConfig.cmake
              ${CMAKE_BINARY_DIR}/package/TolvarICCardConfigVersion.cmake
        DESTINATION ${sicard_cmake_dir} COMPONENT dev)

install(PROGRAMS ${PROJECT_SOURCE_DIR}/scripts/demo.sh DESTINATION ${CMAKE_INSTALL_DATADIR}/sicard
        COMPONENT tools)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tolvariccard)
set(CPACK_PACKAGE_VENDOR "TolvarICCard")
set(CPACK_PACKAGE_CONTACT "TolvarICCard developers <tolvariccard@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "card-driver library of the social-security / medical-insurance card scheme")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL lib dev tools)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)

set(CPACK_DEBIAN_LIB_PACKAGE_NAME libtolvariccard${PROJECT_VERSION_MAJOR})
set(CPACK_COMPONENT_LIB_DESCRIPTION
    "card-driver library of the social-security / medical-insurance card scheme\nlibTolvarICCard.so and the stand-ins for the makers' reader and card-operating-system\nlibraries, which it loads from its own folder.")
set(CPACK_DEBIAN_DEV_PACKAGE_NAME libtolvariccard-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_DEV_DEPENDS lib)
set(CPACK_COMPONENT_DEV_DESCRIPTION
    "card-driver library of the card scheme: development files\nThe header TolvarICCard.h, TolvarICCard.pc and the CMake package TolvarICCard.")
set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME tolvariccard-tools)
set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION utils)
set(CPACK_COMPONENT_TOOLS_DEPENDS lib)
set(CPACK_COMPONENT_TOOLS_DESCRIPTION
    "card-driver library of the card scheme: host program and simulated devices\nsicard calls the library's functions from a terminal; sicard-sim, sicard-smsim and\nsicard-vicc simulate cards, the encryption machines and a PC/SC card.")
include(CPack)
