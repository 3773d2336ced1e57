# The page: vantor.js and vantor.wasm with the content packed into vantor.data, beside index.html.
# The music tracks (most of the content's bytes) stay single files in sounds/: the page fetches
# them after its first frame.
# The pictures and sounds are made by the Linux build's tools (run `make build` first); the levels
# and demos are the committed data/; the console font is Liberation Sans (fonts-liberation2).
# vantor-node.js is the same program for node, on the files of a Linux program folder (tests).
set(VANTOR_CONTENT_DIR ${CMAKE_SOURCE_DIR} CACHE PATH
    "Program folder of the Linux build, holding the generated images/ and sounds/")
set(VANTOR_FONT_SOURCE /usr/share/fonts/truetype/liberation2 CACHE PATH
    "Folder of LiberationSans-Regular.ttf and LiberationSans-Bold.ttf")
foreach(_need images/title.igf sounds/menu.ogg data/level1.dat)
    if(NOT EXISTS ${VANTOR_CONTENT_DIR}/${_need})
        message(FATAL_ERROR "${VANTOR_CONTENT_DIR}/${_need} is missing: build the content first (make build)")
    endif()
endforeach()

set(_web ${CMAKE_SOURCE_DIR}/platform/web)
target_link_libraries(vantor PRIVATE tunara)
set(_common -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1 "SHELL:--js-library ${_web}/library_vantor.js"
    "-sEXPORTED_FUNCTIONS=[_main,_vantor_audio_pull,_vantor_toggle_fullscreen]")

# The page's program: asyncify lets the main loop hand each frame back to the browser. Only the
# functions on the way from main to the frame wait (asyncify-only.json) are rewritten for it, which
# keeps the program small and fast.
file(GLOB _content ${VANTOR_CONTENT_DIR}/images/*.igf ${VANTOR_CONTENT_DIR}/sounds/*.wav
    ${VANTOR_CONTENT_DIR}/data/*.dat ${VANTOR_CONTENT_DIR}/data/demos/*.demo)
# The music beside the page, the menu's track first in the page's list (late-content.js).
file(GLOB _music RELATIVE ${VANTOR_CONTENT_DIR} ${VANTOR_CONTENT_DIR}/sounds/*.ogg)
list(SORT _music)
list(REMOVE_ITEM _music sounds/menu.ogg)
list(PREPEND _music sounds/menu.ogg)
set(_late "")
foreach(_track ${_music})
    configure_file(${VANTOR_CONTENT_DIR}/${_track} ${CMAKE_BINARY_DIR}/${_track} COPYONLY)
    string(APPEND _late "'${_track}', ")
endforeach()
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/late-content.js
    CONTENT "// Made by cmake/WebPackage.cmake: the files the page fetches after its first frame.\nModule['lateFiles'] = [${_late}];\n")
# SHELL: keeps the repeated option from being merged into one.
set(_pack
    "SHELL:--preload-file ${VANTOR_CONTENT_DIR}/images@/vantor/images"
    "SHELL:--preload-file ${VANTOR_CONTENT_DIR}/sounds@/vantor/sounds"
    "SHELL:--preload-file ${VANTOR_CONTENT_DIR}/data@/vantor/data"
    "SHELL:--preload-file ${VANTOR_FONT_SOURCE}/LiberationSans-Regular.ttf@/vantor/fonts/LiberationSans-Regular.ttf"
    "SHELL:--preload-file ${VANTOR_FONT_SOURCE}/LiberationSans-Bold.ttf@/vantor/fonts/LiberationSans-Bold.ttf"
    "SHELL:--exclude-file *.txt" "SHELL:--exclude-file *.ogg")
target_link_options(vantor PRIVATE ${_common} -sENVIRONMENT=web -sASYNCIFY
    "-sASYNCIFY_IMPORTS=[vantor_wait_frame]" -sASYNCIFY_STACK_SIZE=65536
    "-sASYNCIFY_ONLY=@${_web}/asyncify-only.json" -lidbfs.js
    "-sEXPORTED_RUNTIME_METHODS=[FS]" "SHELL:--pre-js ${CMAKE_BINARY_DIR}/late-content.js"
    "SHELL:--pre-js ${_web}/pre.js" ${_pack})
set_target_properties(vantor PROPERTIES SUFFIX ".js" LINK_DEPENDS
    "${_web}/library_vantor.js;${_web}/pre.js;${_web}/asyncify-only.json;${CMAKE_BINARY_DIR}/late-content.js;${_content}")
configure_file(${_web}/index.html ${CMAKE_BINARY_DIR}/index.html COPYONLY)

add_executable(vantor-node ${CMAKE_SOURCE_DIR}/game/Main.cpp)
target_link_libraries(vantor-node PRIVATE -Wl,--whole-archive vantor_game -Wl,--no-whole-archive
    vantor_framework tunara)
target_compile_definitions(vantor-node PRIVATE VANTOR_VERSION="${PROJECT_VERSION}")
target_link_options(vantor-node PRIVATE ${_common} -sENVIRONMENT=node -sWASM_ASYNC_COMPILATION=0 -lnodefs.js
    "SHELL:--pre-js ${_web}/pre-node.js")
set_target_properties(vantor-node PROPERTIES SUFFIX ".js" LINK_DEPENDS "${_web}/library_vantor.js;${_web}/pre-node.js")

enable_testing()
add_subdirectory(tests/web)
