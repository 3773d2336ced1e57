# The Windows zip: vantor.exe and tunara.dll with the content beside them, ready to unpack and play.
# The pictures and sounds are made by the Linux build's tools (run `make build` first); the levels
# are the committed data/*.dat; the console font is Liberation Sans (Debian fonts-liberation2).
# A game opens no console window of its own (output still goes where it is redirected).
set_target_properties(vantor PROPERTIES WIN32_EXECUTABLE ON)

# The program's resources: the icon drawn by the Linux build's tools/iconmake, the version shown in
# Explorer's Properties, and the manifest (dist/windows/).
set(VANTOR_ICON_DIR ${CMAKE_SOURCE_DIR}/Release/icons CACHE PATH
    "The Linux build's icons folder, holding vantor.ico")
if(NOT EXISTS ${VANTOR_ICON_DIR}/vantor.ico)
    message(FATAL_ERROR "${VANTOR_ICON_DIR}/vantor.ico is missing: build the Linux program first (make build)")
endif()
set(VANTOR_ICO ${VANTOR_ICON_DIR}/vantor.ico)
set(VANTOR_MANIFEST ${CMAKE_BINARY_DIR}/vantor.manifest)
configure_file(${CMAKE_SOURCE_DIR}/dist/windows/vantor.manifest.in ${VANTOR_MANIFEST} @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/dist/windows/vantor.rc.in ${CMAKE_BINARY_DIR}/vantor.rc @ONLY)
target_sources(vantor PRIVATE ${CMAKE_BINARY_DIR}/vantor.rc)
set_source_files_properties(${CMAKE_BINARY_DIR}/vantor.rc PROPERTIES
    OBJECT_DEPENDS "${VANTOR_ICO};${VANTOR_MANIFEST}")

set(VANTOR_CONTENT_DIR ${CMAKE_SOURCE_DIR} CACHE PATH
    "Program folder of the Linux build, holding the generated images/ and sounds/")
set(VANTOR_FONT_SOURCE /usr/share/fonts/truetype/liberation2 CACHE PATH
    "Folder of LiberationSans-Regular.ttf and LiberationSans-Bold.ttf")

add_custom_target(vantor_windows_zip ALL
    COMMAND ${CMAKE_COMMAND}
        -DCONTENT=${VANTOR_CONTENT_DIR} -DFONTS=${VANTOR_FONT_SOURCE} -DOUT=${CMAKE_BINARY_DIR}
        -DSOURCE=${CMAKE_SOURCE_DIR} -DVERSION=${PROJECT_VERSION}
        -P ${CMAKE_SOURCE_DIR}/cmake/PackWindows.cmake
    DEPENDS vantor tunara ${CMAKE_SOURCE_DIR}/dist/windows/README.txt ${CMAKE_SOURCE_DIR}/LICENSE
    COMMENT "Packing vantor-windows.zip"
    VERBATIM)

# A stand-in for the log viewer, for the tests under Wine (not part of the zip).
add_executable(logpipeprobe ${CMAKE_SOURCE_DIR}/tests/windows/LogPipeProbe.cpp)
target_link_libraries(logpipeprobe PRIVATE vantor_platform)
target_link_options(logpipeprobe PRIVATE -municode)

# The files and folders of the Windows platform, checked under Wine (not part of the zip).
add_executable(filesprobe ${CMAKE_SOURCE_DIR}/tests/windows/FilesProbe.cpp)
target_link_libraries(filesprobe PRIVATE vantor_platform)
target_link_options(filesprobe PRIVATE -municode)
