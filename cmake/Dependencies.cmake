# Every third-party library comes from Debian packages installed by scripts/bootstrap.sh.
# The web build (emscripten) takes its compiled libraries from build/web-deps instead.
if(EMSCRIPTEN)
  include(${CMAKE_CURRENT_LIST_DIR}/WebDependencies.cmake)
  return()
endif()
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(Bullet REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(CURL REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(spdlog REQUIRED)
find_package(CLI11 CONFIG REQUIRED)
find_package(glm REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2 SDL2_mixer SDL2_ttf)
pkg_check_modules(GLES REQUIRED IMPORTED_TARGET glesv2 egl)

add_library(stampede_bullet INTERFACE)
target_include_directories(stampede_bullet SYSTEM INTERFACE ${BULLET_INCLUDE_DIRS})
target_link_libraries(stampede_bullet INTERFACE ${BULLET_LIBRARIES})

# Header-only packages without CMake config files.
add_library(stampede_stb INTERFACE)
target_include_directories(stampede_stb SYSTEM INTERFACE /usr/include/stb)
add_library(stampede_tweeny INTERFACE)
target_include_directories(stampede_tweeny SYSTEM INTERFACE /usr/include/tweeny)
# Debian's cpp-httplib is a compiled library whose pkg-config file also carries the OpenSSL
# define that changes its class layout: every file that includes httplib.h must get it.
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
add_library(stampede_httplib INTERFACE)
target_link_libraries(stampede_httplib INTERFACE PkgConfig::HTTPLIB)
find_package(OpenSSL REQUIRED)
pkg_check_modules(UUID REQUIRED IMPORTED_TARGET uuid)
