# The Windows build (MinGW-w64 cross build, see cmake/mingw-w64-i686.cmake):
# what the Linux build takes from the system comes from here.

# The few POSIX and glibc calls of the shared sources that MinGW-w64 lacks.
add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:SHELL:-include ${PROJECT_SOURCE_DIR}/cmake/windows/PosixCompat.h>")
# GCC 12 warns wrongly about copies out of std::string on 32-bit targets
# (GCC bug 105545); the Linux build keeps the warning.
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-array-bounds> $<$<COMPILE_LANGUAGE:CXX>:-Wno-stringop-overread>)

# The cipher, digest and random functions of libcrypto that the stand-ins and
# the card engine use, on Windows CNG (bcrypt.dll); no OpenSSL is needed.
add_subdirectory(${PROJECT_SOURCE_DIR}/common/crypto/cng ${CMAKE_BINARY_DIR}/cng)
add_library(OpenSSL::Crypto ALIAS sicard_cng)

# nlohmann-json is header-only: the build machine's copy serves, through a
# folder holding only its headers (the machine's include folder itself must
# not enter a cross build).
find_path(SICARD_NLOHMANN_INCLUDE nlohmann/json.hpp PATHS /usr/include /usr/local/include
          NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(nlohmann_shelf ${CMAKE_BINARY_DIR}/nlohmann-json)
file(MAKE_DIRECTORY ${nlohmann_shelf}/include)
file(CREATE_LINK ${SICARD_NLOHMANN_INCLUDE}/nlohmann ${nlohmann_shelf}/include/nlohmann SYMBOLIC)
file(WRITE ${nlohmann_shelf}/nlohmann_jsonConfig.cmake
  "if(NOT TARGET nlohmann_json::nlohmann_json)\n"
  "  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)\n"
  "  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES\n"
  "    INTERFACE_INCLUDE_DIRECTORIES ${nlohmann_shelf}/include)\n"
  "endif()\n")
file(WRITE ${nlohmann_shelf}/nlohmann_jsonConfigVersion.cmake
  "set(PACKAGE_VERSION 3)\nset(PACKAGE_VERSION_COMPATIBLE TRUE)\n")
set(nlohmann_json_DIR ${nlohmann_shelf} CACHE PATH "" FORCE)

# Programs that only make sense beside a Linux host: the security-module
# simulator and the vpcd card bridge run on the Linux side of the tests;
# sicard-dialog is the Linux desktop front end's window helper.
set(SICARD_SKIPPED_SUBDIRECTORIES smsim vicc sicard-dialog)

# The makers' libraries under the names the card library loads on Windows.
set(SICARD_WINDOWS_NAME_wdcrwv WDCRWV)
set(SICARD_WINDOWS_NAME_mwic_32 Mwic_32)
set(SICARD_WINDOWS_NAME_cr32 cr32)
set(SICARD_WINDOWS_NAME_hnic32 Hnic32)
set(SICARD_WINDOWS_NAME_genecos genecos)
set(SICARD_WINDOWS_NAME_qtzcos qtzcos)
set(SICARD_WINDOWS_NAME_ciccard CICCard)
set(SICARD_WINDOWS_NAME_cret_cos CRET_COS)
set(SICARD_WINDOWS_NAME_tedll TEdll)

# The Windows test host (run under Wine by .ci/windows.sh).
add_subdirectory(${PROJECT_SOURCE_DIR}/tests/windows ${CMAKE_BINARY_DIR}/tests/windows)
