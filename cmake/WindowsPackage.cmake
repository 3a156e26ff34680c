# The Windows build's program folder and package. The skin packs are data, the
# same for every system; they are drawn and packed by the Linux build's tools
# (QN_HOST_BUILD_DIR) and copied here.
set(QN_HOST_BUILD_DIR ${CMAKE_SOURCE_DIR}/build CACHE PATH "the Linux build that drew the skin")
set(host_bin ${QN_HOST_BUILD_DIR}/bin)
set(QN_SKIN_FILES ${QN_PROGRAM_DIR}/skin/plugindata ${QN_PROGRAM_DIR}/skin/pluginindex.ini
    ${QN_PROGRAM_DIR}/skin/pluginicodata ${QN_PROGRAM_DIR}/skin/pluginicoindex.ini
    ${QN_PROGRAM_DIR}/skin/mim_msgbox.png ${QN_PROGRAM_DIR}/res/icon_144.ico)
add_custom_command(
  OUTPUT ${QN_SKIN_FILES}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${host_bin}/skin ${QN_PROGRAM_DIR}/skin
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${host_bin}/res ${QN_PROGRAM_DIR}/res
  DEPENDS ${host_bin}/skin/plugindata ${host_bin}/skin/pluginicodata
  COMMENT "Copying the skin from ${host_bin}"
  VERBATIM)
add_custom_target(qn_skin ALL DEPENDS ${QN_SKIN_FILES})
add_dependencies(qn_monitor qn_skin)

# The zip to copy to a Windows machine: the programs and the program folder's
# data, without the tests.
set(QN_PACKAGE ${CMAKE_BINARY_DIR}/Quillnet-win64.zip)
set(QN_PACKAGED_PROGRAMS QuillnetM-PluginSrv quillnet Update ErrorReport)
if(QN_DRAWS)
  list(APPEND QN_PACKAGED_PROGRAMS QuillnetM-PluginMonitor)
endif()
list(TRANSFORM QN_PACKAGED_PROGRAMS APPEND ".exe" OUTPUT_VARIABLE packaged_files)
string(REPLACE ";" "," packaged_files "${packaged_files}")
add_custom_target(qn_package
  COMMAND ${CMAKE_COMMAND} -DFOLDER=${QN_PROGRAM_DIR} -DOUT=${QN_PACKAGE}
          -DPROGRAMS=${packaged_files} -P ${CMAKE_SOURCE_DIR}/cmake/MakePackage.cmake
  DEPENDS ${QN_PACKAGED_PROGRAMS} qn_skin qn_template_dbs
  COMMENT "Packing ${QN_PACKAGE}"
  VERBATIM)

# The installer of the same files (cmake/MakeMsi.cmake, packaging/): the zip
# unpacked and built into an MSI with wixl; scripts/win-msi.sh tests it.
set(QN_MSI ${CMAKE_BINARY_DIR}/Quillnet-win64.msi)
set(msi_stage ${CMAKE_BINARY_DIR}/msi-stage)
add_custom_target(qn_msi
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${msi_stage}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${msi_stage}
  COMMAND ${CMAKE_COMMAND} -E chdir ${msi_stage} ${CMAKE_COMMAND} -E tar xf ${QN_PACKAGE}
  COMMAND ${CMAKE_COMMAND} -DSTAGE=${msi_stage} -DOUT=${QN_MSI} -DVERSION=${PROJECT_VERSION}
          -P ${CMAKE_SOURCE_DIR}/cmake/MakeMsi.cmake
  COMMENT "Building ${QN_MSI}"
  VERBATIM)
add_dependencies(qn_msi qn_package)
