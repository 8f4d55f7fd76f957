# Builds the installer from the deploy folder. The uninstaller removes exactly
# the files installed here, so whatever the program wrote beside itself (the
# user's stores) stays. Called by the keydeck_installer target.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
file(GLOB_RECURSE files RELATIVE ${DEPLOY_DIR} ${DEPLOY_DIR}/*)
list(SORT files)
set(install_lines "")
set(uninstall_lines "")
set(dirs "")
foreach(f IN LISTS files)
    string(REPLACE "/" "\\" native "${f}")
    get_filename_component(dir "${f}" DIRECTORY)
    string(REPLACE "/" "\\" native_dir "${dir}")
    string(REPLACE "/" "\\" source "${DEPLOY_DIR}/${f}")
    string(APPEND install_lines "SetOutPath \"$INSTDIR\\${native_dir}\"\nFile \"/oname=$INSTDIR\\${native}\" \"${DEPLOY_DIR}/${f}\"\n")
    string(APPEND uninstall_lines "Delete \"$INSTDIR\\${native}\"\n")
    while(dir)
        list(APPEND dirs "${dir}")
        get_filename_component(dir "${dir}" DIRECTORY)
    endwhile()
endforeach()
list(REMOVE_DUPLICATES dirs)
# Deepest first; RMDir without /r leaves a folder that still holds anything.
list(SORT dirs)
list(REVERSE dirs)
foreach(dir IN LISTS dirs)
    string(REPLACE "/" "\\" native_dir "${dir}")
    string(APPEND uninstall_lines "RMDir \"$INSTDIR\\${native_dir}\"\n")
endforeach()
file(WRITE ${WORK_DIR}/install-files.nsh "${install_lines}")
file(WRITE ${WORK_DIR}/uninstall-files.nsh "${uninstall_lines}")
get_filename_component(icon ${NSI} DIRECTORY)
execute_process(
    COMMAND ${MAKENSIS} -V2 -NOCD "-DVERSION=${VERSION}" "-DOUTFILE=${OUTFILE}"
            "-DFILES_DIR=${WORK_DIR}" "-DICON=${icon}/keydeck.ico" ${NSI}
    WORKING_DIRECTORY ${WORK_DIR}
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "makensis failed (${result})")
endif()
