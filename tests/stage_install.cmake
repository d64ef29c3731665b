# Installs a configured and built tree under a prefix, as
# `cmake --install <build> --prefix <prefix>` does (DESTDIR from the
# environment as there), except that the list of installed files goes to the
# given file instead of <build>/install_manifest.txt: a staged install in a
# test or a check must not write into the build folder, nor replace the list
# of a real install there, which is what uninstalling reads.
#   cmake -DBUILD=<build folder> -DPREFIX=<prefix> -DMANIFEST=<file> -P stage_install.cmake
foreach(var BUILD PREFIX MANIFEST)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "stage_install.cmake: -D${var}=... is missing")
    endif()
endforeach()
get_filename_component(BUILD "${BUILD}" ABSOLUTE)
file(READ "${BUILD}/cmake_install.cmake" script)
# The install script ends by writing its list of files into the build folder.
set(written "file(WRITE \"${BUILD}/\${CMAKE_INSTALL_MANIFEST}\"")
string(FIND "${script}" "${written}" at)
if(at EQUAL -1)
    message(FATAL_ERROR "stage_install.cmake: ${BUILD}/cmake_install.cmake writes no install_manifest where expected")
endif()
string(REPLACE "${written}" "file(WRITE \"\${BARWIKI_STAGED_MANIFEST}\"" script "${script}")
set(BARWIKI_STAGED_MANIFEST "${MANIFEST}")
get_filename_component(manifest_dir "${MANIFEST}" DIRECTORY)
set(changed "${manifest_dir}/cmake_install.cmake")
file(WRITE "${changed}" "${script}")
set(CMAKE_INSTALL_PREFIX "${PREFIX}")
include("${changed}")
file(REMOVE "${changed}")
