# The Windows build (cross-built with cmake/mingw-w64.cmake). The build folder is the program
# folder: vantor.exe, tunara.dll and the content copied from the Linux build sit side by side, as in
# the zip. Libraries come from Debian's packages only: the mingw-w64 runtime and the header-only
# stb decoders (libstb-dev) where the Linux libraries have no mingw build.
set(VANTOR_PROGRAM_DIR ${CMAKE_BINARY_DIR})

find_path(VANTOR_STB_DIR stb_vorbis.h
    PATHS /usr/include/stb NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT VANTOR_STB_DIR)
    message(FATAL_ERROR "The stb headers were not found: install the Debian package libstb-dev")
endif()

# The C and C++ runtimes and the thread library are linked in, so the program and the module need
# no DLL beyond the system's own; symbols are stripped from what is shipped.
add_link_options(-static -static-libgcc -static-libstdc++ -s)
# Wide-character Win32 calls; Windows 7 and later.
add_compile_definitions(UNICODE _UNICODE _WIN32_WINNT=0x0601 WINVER=0x0601)
# The program's resources (icon, version, manifest: cmake/WindowsPackage.cmake) need windres.
enable_language(RC)
