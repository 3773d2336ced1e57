# The browser build (Debian's Emscripten):
#   emcmake cmake -S . -B Release-web -G Ninja -DCMAKE_BUILD_TYPE=Release
# The build folder is the page's folder: index.html, vantor.js, vantor.wasm, vantor.data and the
# music in sounds/.
set(VANTOR_PROGRAM_DIR ${CMAKE_BINARY_DIR})

find_path(VANTOR_STB_DIR stb_vorbis.h
    PATHS /usr/include/stb NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT VANTOR_STB_DIR)
    message(FATAL_ERROR "The stb headers were not found: install the Debian package libstb-dev")
endif()
