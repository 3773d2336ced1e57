# cmake -DPROGRAM=vantor -DTOOL=vantor_manpage -DTEMPLATE=vantor.6.in -DCHANGELOG=changelog
#       -DOUT=folder -DVERSION=v -DDATE=yyyy-mm-dd -DGZIP=gzip -P ManPage.cmake
# Writes OUT/vantor.6 from the program's --help and the template, and OUT/vantor.6.gz and
# OUT/changelog.gz compressed as Debian asks (best compression, no name or time stamp).
execute_process(COMMAND ${PROGRAM} --help OUTPUT_FILE ${OUT}/help.txt RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} --help failed (${_rc})")
endif()
execute_process(COMMAND ${TOOL} ${OUT}/help.txt ${TEMPLATE} ${OUT}/vantor.6 ${VERSION} ${DATE} RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "the manual page could not be written")
endif()
foreach(_pair "${OUT}/vantor.6|${OUT}/vantor.6.gz" "${CHANGELOG}|${OUT}/changelog.gz")
    string(REPLACE "|" ";" _pair "${_pair}")
    list(GET _pair 0 _in)
    list(GET _pair 1 _out)
    execute_process(COMMAND ${GZIP} -9nc ${_in} OUTPUT_FILE ${_out} RESULT_VARIABLE _rc)
    if(NOT _rc EQUAL 0)
        message(FATAL_ERROR "gzip ${_in} failed")
    endif()
endforeach()
