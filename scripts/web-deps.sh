#!/usr/bin/env bash
# Builds the libraries the web build links (SDL2, SDL2_mixer, SDL2_ttf, FreeType, Bullet,
# SQLite, libmd for SHA-256) for WebAssembly from Debian's own source packages, once, into build/web-deps/.
# The compiler's ports would download at build time, which these machines cannot do.
# apt runs on a source list of its own inside build/web-deps/apt, derived from the
# system's binary sources: the system's package configuration is left untouched.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
deps="$root/build/web-deps"
prefix="$deps/prefix"
src="$deps/src"
jobs=${WEB_JOBS:-$(nproc)}
[ "$jobs" -gt 6 ] && jobs=6
mkdir -p "$deps" "$prefix" "$src"

# .done marks the whole set; a library added later has its own stamp to catch up on.
if [ -f "$prefix/.done" ] && [ -f "$prefix/.done-libmd" ]; then
  exit 0
fi

# --- sources, through a private apt configuration --------------------------------------------
apt_dir="$deps/apt"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/sources.list.d"
: >"$apt_dir/sources.list"
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] || continue
  sed 's/^Types:.*/Types: deb-src/' "$f" >"$apt_dir/sources.list.d/$(basename "$f")"
done
if [ -f /etc/apt/sources.list ]; then
  grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' >>"$apt_dir/sources.list" || true
fi
apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list"
          -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
          -o "Dir::State::Lists=$apt_dir/lists"
          -o "Dir::Cache=$apt_dir/cache"
          -o "Debug::NoLocking=1" -q)
fetch() {  # fetch PACKAGE DIR_GLOB: unpacks Debian's source of PACKAGE into $src once
  local pkg=$1
  if ! ls -d "$src/$2" >/dev/null 2>&1; then
    (cd "$src" && apt-get "${apt_opts[@]}" source "$pkg" >"$src/$pkg.log" 2>&1) \
      || { echo "web-deps: apt-get source $pkg failed (see $src/$pkg.log)" >&2; exit 1; }
  fi
  ls -d "$src"/$2 | head -1
}
[ -n "$(ls "$apt_dir/lists" 2>/dev/null | grep -v partial)" ] || apt-get "${apt_opts[@]}" update >"$deps/apt-update.log" 2>&1

sdl_src=$(fetch libsdl2 'libsdl2-2*')
mixer_src=$(fetch libsdl2-mixer 'libsdl2-mixer-2*')
ttf_src=$(fetch libsdl2-ttf 'libsdl2-ttf-2*')
ft_src=$(fetch freetype 'freetype-2*')
bullet_src=$(fetch bullet 'bullet-3*')
sqlite_src=$(fetch sqlite3 'sqlite3-3*')
md_src=$(fetch libmd 'libmd-1*')

export NODE_PATH=/usr/share/nodejs
common=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix"
        -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF)
cmake_build() {  # cmake_build NAME SRC [cmake args...]
  local name=$1 dir=$2; shift 2
  [ -f "$prefix/.done-$name" ] && return 0
  echo "web-deps: building $name"
  rm -rf "$deps/b-$name"
  emcmake cmake -S "$dir" -B "$deps/b-$name" "${common[@]}" "$@" >"$deps/b-$name.log" 2>&1 \
    && cmake --build "$deps/b-$name" -j "$jobs" >>"$deps/b-$name.log" 2>&1 \
    && cmake --install "$deps/b-$name" >>"$deps/b-$name.log" 2>&1 \
    || { echo "web-deps: $name failed (see $deps/b-$name.log)" >&2; exit 1; }
  touch "$prefix/.done-$name"
}

cmake_build sdl2 "$sdl_src" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=OFF -DSDL_THREADS=OFF
cmake_build freetype "$ft_src" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
cmake_build bullet "$bullet_src" -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF \
  -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DINSTALL_LIBS=ON \
  -DBUILD_BULLET3=OFF -DUSE_GRAPHICAL_BENCHMARK=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF \
  -DUSE_DOUBLE_PRECISION=OFF
# Sound clips are WAV: the mixer is built without codec libraries.
cmake_build sdl2-mixer "$mixer_src" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_SAMPLES=OFF \
  -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF \
  -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVE=ON -DSDL2_DIR="$prefix/lib/cmake/SDL2"
cmake_build sdl2-ttf "$ttf_src" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_HARFBUZZ=OFF \
  -DSDL2_DIR="$prefix/lib/cmake/SDL2" -DFREETYPE_LIBRARY="$prefix/lib/libfreetype.a" \
  -DFREETYPE_INCLUDE_DIRS="$prefix/include/freetype2"

# SQLite: the amalgamation is generated with the host's compiler, then compiled for wasm.
if [ ! -f "$prefix/.done-sqlite" ]; then
  echo "web-deps: building sqlite"
  b="$deps/b-sqlite"
  rm -rf "$b" && mkdir -p "$b"
  (cd "$b" && "$sqlite_src/configure" --disable-tcl >"$b.log" 2>&1 && make sqlite3.c >>"$b.log" 2>&1) \
    || { echo "web-deps: sqlite amalgamation failed (see $b.log)" >&2; exit 1; }
  emcc -O2 -c "$b/sqlite3.c" -o "$b/sqlite3.o" -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_THREADSAFE=0 \
    -DSQLITE_DEFAULT_MEMSTATUS=0 >>"$b.log" 2>&1 && emar rcs "$prefix/lib/libsqlite3.a" "$b/sqlite3.o" \
    || { echo "web-deps: sqlite failed (see $b.log)" >&2; exit 1; }
  cp "$b/sqlite3.h" "$prefix/include/"
  touch "$prefix/.done-sqlite"
fi
# libmd (SHA-256 for the picture cache's names): autotools; "wasm32" is the host config.sub knows.
if [ ! -f "$prefix/.done-libmd" ]; then
  echo "web-deps: building libmd"
  b="$deps/b-libmd"
  rm -rf "$b" && mkdir -p "$b"
  (cd "$b" && emconfigure "$md_src/configure" --host=wasm32 --disable-shared --enable-static \
      --prefix="$prefix" >"$b.log" 2>&1 && emmake make -j "$jobs" >>"$b.log" 2>&1 \
      && emmake make install >>"$b.log" 2>&1) \
    || { echo "web-deps: libmd failed (see $b.log)" >&2; exit 1; }
  touch "$prefix/.done-libmd"
fi
touch "$prefix/.done"
echo "web-deps: libraries ready in $prefix"
