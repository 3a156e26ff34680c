cmake_minimum_required(VERSION 3.25)
# cmake -DSTAGE=<program folder> -DOUT=<msi> -DVERSION=<a.b.c> -P MakeMsi.cmake:
# builds the installer of the program folder (the package's files, unpacked
# in STAGE) from packaging/Quillnet.wxs.in with wixl, then adds what wixl
# cannot write: the components that stay, and the folders' and files' rights.
#
# The service runs in the system account from the program folder, so the
# signed-in user, who is no administrator, gets no right to put files there
# (a DLL beside the service would run as the system). The user may change
# what the monitor writes at run time, and only that: the folders account,
# http, temp and conf (made here, with everything below them), and the files
# login.db (with its journal) and the monitor's log, installed beside the
# programs. Those files, and conf\server.ini, are never overwritten by a later
# version and stay when the product goes: they hold the user's logins, log
# and settings.
foreach(arg STAGE OUT VERSION)
  if(NOT DEFINED ${arg})
    message(FATAL_ERROR "MakeMsi.cmake needs -D${arg}=")
  endif()
endforeach()
# wixl runs in the program folder: the paths given are made absolute first.
get_filename_component(STAGE ${STAGE} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_BINARY_DIR})
get_filename_component(OUT ${OUT} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_BINARY_DIR})
set(runtime_folders account http temp conf)
# The journal is installed too: with the persistent journal the monitor's
# store uses, it is the only other file SQLite writes beside login.db.
set(data_files login.db login.db-journal ABMonitor_log.txt conf/server.ini)
set(template_files QuillnetM-PluginSrv.exe)
# Full control for the system and administrators; change (read, write,
# delete, but not the rights) for the local users. Folders pass it on.
set(folder_sddl "D:PAI(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1301bf;;;BU)")
# account\ holds one folder per account with its private book: the local
# users may make folders in it (0x4), pass through it (0x20) and read its
# attributes (0x80) and rights, but neither list it nor reach into another's
# folder; the maker of a folder gets full control of it (creator owner),
# and the monitor narrows it to its user, the system and the administrators.
set(account_sddl "D:PAI(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;;0x1200a4;;;BU)(A;OICIIO;FA;;;CO)")
set(file_sddl "D:P(A;;FA;;;SY)(A;;FA;;;BA)(A;;0x1301bf;;;BU)")
# Component GUIDs follow from the path, so that every version of the
# installer names the same file's component alike.
set(guid_namespace 3f0c8a52-6b1d-4e7a-9c4e-5d2b71a0e6f3)

foreach(f ${runtime_folders})
  file(MAKE_DIRECTORY ${STAGE}/${f})
endforeach()
# The files the monitor makes itself are installed as it leaves them, not
# empty (Wine's msiexec skips an empty file): the log with its byte-order
# mark, the journal cleared (a journal whose first byte is 0 holds nothing to
# roll back).
if(NOT EXISTS ${STAGE}/ABMonitor_log.txt)
  string(ASCII 255 254 bom)
  file(WRITE ${STAGE}/ABMonitor_log.txt "${bom}")
endif()
if(NOT EXISTS ${STAGE}/login.db-journal)
  execute_process(COMMAND truncate -s 512 ${STAGE}/login.db-journal COMMAND_ERROR_IS_FATAL ANY)
endif()
foreach(f ${data_files})
  if(NOT EXISTS ${STAGE}/${f})
    message(FATAL_ERROR "the program folder lacks ${f}")
  endif()
endforeach()

set(used_ids)
# make_id(PREFIX REL OUTVAR): an MSI identifier for the path REL.
function(make_id prefix rel outvar)
  string(REGEX REPLACE "[^A-Za-z0-9_.]" "_" id "${prefix}${rel}")
  string(LENGTH "${id}" length)
  if(length GREATER 72 OR id IN_LIST used_ids)
    string(MD5 hash "${rel}")
    set(id "${prefix}${hash}")
  endif()
  set(used_ids ${used_ids} ${id} PARENT_SCOPE)
  set(${outvar} ${id} PARENT_SCOPE)
endfunction()

function(xml_escape text outvar)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE "\"" "&quot;" text "${text}")
  set(${outvar} "${text}" PARENT_SCOPE)
endfunction()

set(xml "")
set(refs "")
set(queries "")
set(rights "")
# emit_folder(REL INDENT): the components of the files in STAGE/REL and the
# folders below it, appended to xml; REL is "" for the program folder.
function(emit_folder rel indent)
  if(rel STREQUAL "")
    set(dir ${STAGE})
  else()
    set(dir ${STAGE}/${rel})
  endif()
  file(GLOB entries RELATIVE ${dir} LIST_DIRECTORIES true ${dir}/*)
  list(SORT entries)
  foreach(name ${entries})
    if(rel STREQUAL "")
      set(path ${name})
    else()
      set(path ${rel}/${name})
    endif()
    xml_escape("${name}" xname)
    if(IS_DIRECTORY ${dir}/${name})
      if(path IN_LIST runtime_folders)
        string(TOUPPER "${name}DIR" did)
      else()
        make_id(d_ "${path}" did)
      endif()
      string(APPEND xml "${indent}<Directory Id=\"${did}\" Name=\"${xname}\">\n")
      if(path IN_LIST runtime_folders)
        string(UUID guid NAMESPACE ${guid_namespace} NAME "folder:${path}" TYPE SHA1)
        string(APPEND xml "${indent}  <Component Id=\"c_${did}\" Guid=\"${guid}\" Win64=\"yes\"><CreateFolder/></Component>\n")
        string(APPEND refs "      <ComponentRef Id=\"c_${did}\"/>\n")
        if(path STREQUAL "account")
          string(APPEND rights "p_${did}\t${did}\tCreateFolder\t${account_sddl}\t\n")
        else()
          string(APPEND rights "p_${did}\t${did}\tCreateFolder\t${folder_sddl}\t\n")
        endif()
      endif()
      emit_folder("${path}" "${indent}  ")
      string(APPEND xml "${indent}</Directory>\n")
    elseif(NOT path IN_LIST template_files)
      make_id(f_ "${path}" fid)
      make_id(c_ "${path}" cid)
      string(UUID guid NAMESPACE ${guid_namespace} NAME "file:${path}" TYPE SHA1)
      xml_escape("${path}" xsource)
      string(APPEND xml "${indent}<Component Id=\"${cid}\" Guid=\"${guid}\" Win64=\"yes\">"
             "<File Id=\"${fid}\" Name=\"${xname}\" Source=\"${xsource}\" KeyPath=\"yes\"/></Component>\n")
      string(APPEND refs "      <ComponentRef Id=\"${cid}\"/>\n")
      if(path IN_LIST data_files)
        # 64-bit (256), never overwritten (128), permanent (16).
        string(APPEND queries "UPDATE `Component` SET `Attributes` = 400 WHERE `Component` = '${cid}'\n")
        string(APPEND rights "p_${fid}\t${fid}\tFile\t${file_sddl}\t\n")
      endif()
    endif()
  endforeach()
  set(xml "${xml}" PARENT_SCOPE)
  set(refs "${refs}" PARENT_SCOPE)
  set(queries "${queries}" PARENT_SCOPE)
  set(rights "${rights}" PARENT_SCOPE)
  set(used_ids "${used_ids}" PARENT_SCOPE)
endfunction()

foreach(needed ${template_files})
  if(NOT EXISTS ${STAGE}/${needed})
    message(FATAL_ERROR "the program folder lacks ${needed}")
  endif()
endforeach()
emit_folder("" "          ")
set(PROGRAM_FOLDER "${xml}")
set(COMPONENT_REFS "${refs}")
set(wxs ${OUT}.wxs)
configure_file(${CMAKE_CURRENT_LIST_DIR}/../packaging/Quillnet.wxs.in ${wxs} @ONLY)

file(REMOVE ${OUT})
# wixl takes the sources relative to the folder it runs in.
execute_process(COMMAND wixl -a x64 -D Version=${VERSION} -o ${OUT} ${wxs}
                WORKING_DIRECTORY ${STAGE}
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "wixl failed: ${err}")
endif()

# The rights go in the table Windows Installer 5 reads (SDDL, with the
# well-known SIDs, which do not depend on the system's language).
set(idt ${OUT}.MsiLockPermissionsEx.idt)
file(WRITE ${idt} "MsiLockPermissionsEx\tLockObject\tTable\tSDDLText\tCondition\n"
     "s72\ts72\ts32\ts0\tS255\nMsiLockPermissionsEx\tMsiLockPermissionsEx\n${rights}")
string(STRIP "${queries}" queries)
string(REPLACE "\n" ";" queries "${queries}")
set(args -i ${idt})
foreach(q ${queries})
  list(APPEND args -q "${q}")
endforeach()
execute_process(COMMAND msibuild ${OUT} ${args} RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "msibuild failed: ${err}")
endif()
message(STATUS "${OUT}: version ${VERSION}")
