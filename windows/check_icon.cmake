# The committed VDFlash.ico is what make-windows-icon makes of the program's pictures.
execute_process(COMMAND ${TOOL} ${OUTPUT} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "make-windows-icon failed")
endif()
file(SHA256 ${OUTPUT} made)
file(SHA256 ${COMMITTED} committed)
if(NOT made STREQUAL committed)
    message(FATAL_ERROR "windows/VDFlash.ico differs from the program's icon pictures: "
                        "run make-windows-icon windows/VDFlash.ico and commit the result")
endif()
