# The unit suites built with em++ and run under node on the host's files (NODERAWFS): one CTest
# test per suite (web.suite.<area>), each a single node run of the whole suite. GoogleTest is
# compiled from Debian's sources (package googletest). Areas that start programs, load modules by
# file name, need X11, SDL, Wine, sockets or threads stay on the Linux tree; single files and tests
# are left out below with the reason. Built by the target web_suites (`make test` builds it).
set(VANTOR_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources (Debian package googletest)")
if(NOT EXISTS ${VANTOR_GTEST_SOURCE}/CMakeLists.txt)
    message(FATAL_ERROR "${VANTOR_GTEST_SOURCE} is missing: install the Debian package googletest")
endif()
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(${VANTOR_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
foreach(_lib gtest gtest_main gmock)
    target_compile_options(${_lib} PRIVATE -O1)
endforeach()

# Areas run under node. Left on the Linux tree: content, content-art (run the asset tools),
# integration* (start the Linux program), desktop, input's X probes (X11 and Xvfb), install
# (dpkg), windows (Wine), fuzz (libFuzzer).
set(_areas core framework grafik input sound game game-boss edit play scores app platform demo)

# Files left out: "file: reason".
set(_skip_files
    "core/LogwellTest.cpp: starts the log viewer program"
    "framework/SdlWindowTest.cpp: the SDL window backend"
    "input/KeyMessageTest.cpp: SDL's scancode table of the SDL backend"
    "input/PadPlacesTest.cpp: the SDL backend's pad places on SDL's virtual joystick"
    "sound/SdlAudioTest.cpp: the SDL sound output"
    "sound/MusicModuleTest.cpp: encodes its Ogg files with libvorbisenc and loads the module by file name"
    "scores/AttractRunTest.cpp: starts the Linux program"
    "scores/HighScoreRunTest.cpp: starts the Linux program"
    "scores/PadScoresRunTest.cpp: starts the Linux program"
    "demo/DemoRunTest.cpp: starts the Linux program"
    "demo/LevelBotTest.cpp: starts the level bot program")
# Single tests left out (a GoogleTest filter): "area Suite.Test: reason".
set(_skip_tests
    "app Application.SwitchMusicFallsBackToTheSilentServiceEveryWay: loads failing music modules by file name"
    "platform Module.*: loads a module file with dlopen"
    "platform Notify.LogViewer*: the log viewer's Unix socket"
    "platform Notify.AViewerThatNeverReadsNeverHoldsTheProgramUp: the log viewer's Unix socket"
    "platform Notify.NoViewerChannelInAFolderOthersMayUse: the log viewer's Unix socket"
    "platform Notify.ASocketOfAnotherUserGetsNothing: the log viewer's Unix socket"
    "platform Clock.RealClockAdvancesAndPinningWorks: thread pinning"
    "platform Files.ExecutableAndWorkingFolder: /proc/self/exe is node itself under node"
    "platform Notify.MessageBoxAnswersOk: GoogleTest's stderr capture does not reach node's stderr"
    "platform Random.*: compare with glibc's rand(); this C library's differs (the game uses the portable one)"
    "sound AudioOutTest.PacedCaptureFollowsTheVirtualClock: paced capture runs on a thread")

set(_web ${CMAKE_SOURCE_DIR}/platform/web)
# The suites' program file (suite-env.js answers it for /proc/self/exe): a folder with the console
# font beside it and no content, as a Linux suite sees its own build folder and the system's fonts.
set(_program ${CMAKE_CURRENT_BINARY_DIR}/suite-program)
file(COPY ${VANTOR_FONT_SOURCE}/LiberationSans-Regular.ttf ${VANTOR_FONT_SOURCE}/LiberationSans-Bold.ttf
    DESTINATION ${_program}/fonts)
add_custom_target(web_suites)
foreach(_area ${_areas})
    file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${_area}/*.cpp)
    foreach(_entry ${_skip_files})
        string(REGEX REPLACE ":.*" "" _file "${_entry}")
        list(REMOVE_ITEM _src ${CMAKE_SOURCE_DIR}/tests/${_file})
    endforeach()
    set(_filter "")
    foreach(_entry ${_skip_tests})
        string(REGEX MATCH "^([^ ]+) ([^:]+):" _m "${_entry}")
        if(CMAKE_MATCH_1 STREQUAL _area)
            string(APPEND _filter ":${CMAKE_MATCH_2}")
        endif()
    endforeach()
    set(_name test_${_area})
    add_executable(${_name} EXCLUDE_FROM_ALL ${_src})
    add_dependencies(web_suites ${_name})
    # GoogleTest's headers are compiled once for all suites.
    if(_first_suite)
        target_precompile_headers(${_name} REUSE_FROM ${_first_suite})
    else()
        set(_first_suite ${_name})
        target_precompile_headers(${_name} PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
    endif()
    if(_area STREQUAL "game")
        # The level text format of tools/leveltool, tested with the level files.
        target_sources(${_name} PRIVATE ${CMAKE_SOURCE_DIR}/tools/leveltool/LevelText.cpp)
    endif()
    target_link_libraries(${_name} PRIVATE vantor_game vantor_framework tunara
        gtest_main gmock)
    target_include_directories(${_name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/${_area} ${CMAKE_SOURCE_DIR}/tests/game)
    target_compile_definitions(${_name} PRIVATE
        VANTOR_SOURCE_DIR="${CMAKE_SOURCE_DIR}" VANTOR_BINARY_DIR="${CMAKE_BINARY_DIR}"
        VANTOR_PROGRAM_DIR="${VANTOR_CONTENT_DIR}"
        # Module files of the tests left out below; no file is loaded under node.
        TEST_MODULE_PATH="" REFUSING_MUSIC_MODULE="" NOEXPORT_MUSIC_MODULE="")
    # clang's extra warnings on the tests' deliberate self-assignments and partial overrides; -O1
    # compiles the tests' many small functions in far less time than -O3 (the code under test is
    # the program's own libraries, optimised as for the page).
    target_compile_options(${_name} PRIVATE -O1 -Wno-self-assign-overloaded -Wno-overloaded-virtual)
    # -O1 at the link: the objects are optimised already; the full wasm optimiser would take
    # longer than the suite runs.
    target_link_options(${_name} PRIVATE -O1 -sENVIRONMENT=node -sNODERAWFS=1 -sWASM_ASYNC_COMPILATION=0
        -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1
        "SHELL:--js-library ${_web}/library_vantor.js"
        "SHELL:--pre-js ${CMAKE_CURRENT_SOURCE_DIR}/suite-env.js")
    set_target_properties(${_name} PROPERTIES SUFFIX ".js"
        LINK_DEPENDS "${_web}/library_vantor.js;${CMAKE_CURRENT_SOURCE_DIR}/suite-env.js")
    set(_work ${CMAKE_CURRENT_BINARY_DIR}/suite-${_area})
    file(MAKE_DIRECTORY ${_work})
    set(_args --gtest_brief=1)
    if(_filter)
        string(SUBSTRING "${_filter}" 1 -1 _filter)
        list(APPEND _args "--gtest_filter=-${_filter}")
    endif()
    add_test(NAME web.suite.${_area} COMMAND node $<TARGET_FILE:${_name}> ${_args} WORKING_DIRECTORY ${_work})
    set_tests_properties(web.suite.${_area} PROPERTIES TIMEOUT 300
        ENVIRONMENT "VANTOR_PROGRAM=${_program}/test_${_area}")
endforeach()
