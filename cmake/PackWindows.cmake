# cmake -DCONTENT=<Linux program folder> -DFONTS=<font folder> -DOUT=<Windows build folder>
#       -DSOURCE=<source tree> -DVERSION=<version> -P PackWindows.cmake
# Copies the content into the Windows program folder and zips the program with it, its README
# (dist/windows/README.txt) and the licence, both with Windows line ends.
foreach(_need images/objects.igf images/tiles.igf images/title.igf images/font.igf sounds/menu.ogg
        sounds/shot.wav data/level1.dat)
    if(NOT EXISTS ${CONTENT}/${_need})
        message(FATAL_ERROR "${CONTENT}/${_need} is missing: build the content first (make build)")
    endif()
endforeach()

file(REMOVE_RECURSE ${OUT}/images ${OUT}/sounds ${OUT}/data ${OUT}/fonts)
file(GLOB _images ${CONTENT}/images/*.igf)
file(GLOB _sounds ${CONTENT}/sounds/*.wav ${CONTENT}/sounds/*.ogg)
file(GLOB _levels ${CONTENT}/data/*.dat)
file(COPY ${_images} DESTINATION ${OUT}/images)
file(COPY ${_sounds} DESTINATION ${OUT}/sounds)
file(COPY ${_levels} DESTINATION ${OUT}/data)
if(IS_DIRECTORY ${CONTENT}/data/demos)
    file(COPY ${CONTENT}/data/demos DESTINATION ${OUT}/data)
endif()
foreach(_font LiberationSans-Regular.ttf LiberationSans-Bold.ttf)
    if(NOT EXISTS ${FONTS}/${_font})
        message(FATAL_ERROR "${FONTS}/${_font} is missing: install the Debian package fonts-liberation2")
    endif()
    file(COPY ${FONTS}/${_font} DESTINATION ${OUT}/fonts)
endforeach()
if(EXISTS /usr/share/doc/fonts-liberation2/copyright)
    file(COPY_FILE /usr/share/doc/fonts-liberation2/copyright ${OUT}/fonts/LICENSE-LiberationSans.txt)
endif()

foreach(_text "dist/windows/README.txt|README.txt" "LICENSE|LICENSE.txt")
    string(REPLACE "|" ";" _text "${_text}")
    list(GET _text 0 _from)
    list(GET _text 1 _to)
    file(READ ${SOURCE}/${_from} _content)
    string(REPLACE "@PROJECT_VERSION@" "${VERSION}" _content "${_content}")
    string(REPLACE "\n" "\r\n" _content "${_content}")
    file(WRITE ${OUT}/${_to} "${_content}")
endforeach()

file(REMOVE ${OUT}/vantor-windows.zip)
execute_process(
    COMMAND ${CMAKE_COMMAND} -E tar cf vantor-windows.zip --format=zip
        vantor.exe tunara.dll README.txt LICENSE.txt images sounds data fonts
    WORKING_DIRECTORY ${OUT}
    RESULT_VARIABLE _result)
if(NOT _result EQUAL 0)
    message(FATAL_ERROR "zipping failed (${_result})")
endif()
