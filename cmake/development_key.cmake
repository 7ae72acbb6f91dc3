# Makes the build's development key pair once: a key that is there stays, so that images
# signed before still verify.
#   cmake -DWRAP=vdfw-wrap -DNAME=.../development -P development_key.cmake
if(EXISTS ${NAME}.key)
    return()
endif()
get_filename_component(folder ${NAME} DIRECTORY)
file(MAKE_DIRECTORY ${folder})
file(REMOVE ${NAME}.pub)
execute_process(COMMAND ${WRAP} --new-key ${NAME} RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "vdfw-wrap made no development key")
endif()
