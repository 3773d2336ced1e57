# The Windows zip: vantor.exe and tunara.dll with the content beside them, ready to unpack and play.
# The pictures and sounds are made by the Linux build's tools (run `make build` first); the levels
# are the committed data/*.dat; the console font is Liberation Sans (Debian fonts-liberation2).
# A game opens no console window of its own (output still goes where it is redirected).
set_target_properties(vantor PROPERTIES WIN32_EXECUTABLE ON)

set(VANTOR_CONTENT_DIR ${CMAKE_SOURCE_DIR} CACHE PATH
    "Program folder of the Linux build, holding the generated images/ and sounds/")
set(VANTOR_FONT_SOURCE /usr/share/fonts/truetype/liberation2 CACHE PATH
    "Folder of LiberationSans-Regular.ttf and LiberationSans-Bold.ttf")

add_custom_target(vantor_windows_zip ALL
    COMMAND ${CMAKE_COMMAND}
        -DCONTENT=${VANTOR_CONTENT_DIR} -DFONTS=${VANTOR_FONT_SOURCE} -DOUT=${CMAKE_BINARY_DIR}
        -P ${CMAKE_SOURCE_DIR}/cmake/PackWindows.cmake
    DEPENDS vantor tunara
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
