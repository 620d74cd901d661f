# The web build's libraries: SDL2, SDL2_mixer, SDL2_ttf, FreeType, Bullet and SQLite compiled
# for wasm by scripts/web-deps.sh into STAMPEDE_WEB_PREFIX; header-only libraries from the
# Debian packages, seen through a folder of links so the host's C headers stay out of sight.
set(STAMPEDE_WEB_PREFIX "${PROJECT_SOURCE_DIR}/build/web-deps/prefix" CACHE PATH "wasm libraries")
set(web_lib "${STAMPEDE_WEB_PREFIX}/lib")
set(web_headers "${PROJECT_BINARY_DIR}/web-headers")
file(MAKE_DIRECTORY ${web_headers})
foreach(dir glm nlohmann spdlog fmt CLI tweeny stb)
  if(NOT EXISTS ${web_headers}/${dir})
    file(CREATE_LINK /usr/include/${dir} ${web_headers}/${dir} SYMBOLIC)
  endif()
endforeach()

find_package(Threads REQUIRED)
add_library(stampede_web_headers INTERFACE)
target_include_directories(stampede_web_headers SYSTEM INTERFACE ${web_headers}
  ${PROJECT_SOURCE_DIR}/platform/web/compat ${STAMPEDE_WEB_PREFIX}/include)
# spdlog and fmt as headers only: their compiled Debian libraries are for the host.
target_compile_definitions(stampede_web_headers INTERFACE SPDLOG_HEADER_ONLY SPDLOG_FMT_EXTERNAL
  FMT_HEADER_ONLY SPDLOG_NO_THREAD_ID)
# Clang 14 finds the coroutine types through platform/web/compat/coroutine and warns that it
# resolves them from std::experimental; that is the point of the header.
target_compile_options(stampede_web_headers INTERFACE -Wno-deprecated-experimental-coroutine)

add_library(glm::glm ALIAS stampede_web_headers)
add_library(spdlog::spdlog ALIAS stampede_web_headers)
add_library(nlohmann_json::nlohmann_json ALIAS stampede_web_headers)
add_library(CLI11::CLI11 ALIAS stampede_web_headers)

add_library(SQLite::SQLite3 INTERFACE IMPORTED)
target_link_libraries(SQLite::SQLite3 INTERFACE ${web_lib}/libsqlite3.a)
# No libcurl in the browser: HTTP goes through fetch behind the platform's own seam.
add_library(CURL::libcurl INTERFACE IMPORTED)

add_library(stampede_bullet INTERFACE)
target_include_directories(stampede_bullet SYSTEM INTERFACE ${STAMPEDE_WEB_PREFIX}/include/bullet)
target_link_libraries(stampede_bullet INTERFACE ${web_lib}/libBulletDynamics.a
  ${web_lib}/libBulletCollision.a ${web_lib}/libLinearMath.a)

add_library(PkgConfig::SDL2 INTERFACE IMPORTED)
target_include_directories(PkgConfig::SDL2 INTERFACE ${STAMPEDE_WEB_PREFIX}/include
  ${STAMPEDE_WEB_PREFIX}/include/SDL2)
target_link_libraries(PkgConfig::SDL2 INTERFACE ${web_lib}/libSDL2_ttf.a ${web_lib}/libSDL2_mixer.a
  ${web_lib}/libfreetype.a ${web_lib}/libSDL2.a)
# WebGL 2 is the GLES 3.0 context; emscripten provides the GL entry points itself.
add_library(PkgConfig::GLES INTERFACE IMPORTED)
target_link_options(PkgConfig::GLES INTERFACE -sMAX_WEBGL_VERSION=2 -sMIN_WEBGL_VERSION=2)

add_library(stampede_stb INTERFACE)
target_include_directories(stampede_stb SYSTEM INTERFACE ${web_headers}/stb)
add_library(stampede_tweeny INTERFACE)
target_include_directories(stampede_tweeny SYSTEM INTERFACE ${web_headers}/tweeny)
add_library(stampede_httplib INTERFACE)
# SHA-256 from libmd (the desktop uses OpenSSL's EVP); advertising ids from the browser's
# random source instead of libuuid.
add_library(OpenSSL::Crypto INTERFACE IMPORTED)
target_link_libraries(OpenSSL::Crypto INTERFACE ${web_lib}/libmd.a)
add_library(PkgConfig::UUID INTERFACE IMPORTED)
