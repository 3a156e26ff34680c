cmake_minimum_required(VERSION 3.25)
# cmake -DFOLDER=<program folder> -DOUT=<zip> -DPROGRAMS=<a.exe,b.exe> -P
# MakePackage.cmake: zips the Windows programs and the data beside them. Test
# programs, the tests' own stand-ins and what the tests leave behind stay out.
file(GLOB entries RELATIVE ${FOLDER} ${FOLDER}/*)
set(members)
foreach(e ${entries})
  if(e MATCHES "^(test_|qn_|bench_)" OR e MATCHES "\\.(manifest|pdb|log|txt\\.tmp)$"
     OR e MATCHES "^(account|http|temp)$" OR e MATCHES "_log\\.txt$")
    continue()
  endif()
  list(APPEND members ${e})
endforeach()
string(REPLACE "," ";" programs "${PROGRAMS}")
foreach(needed ${programs} sysconfig.ini Address.db login.db skin)
  if(NOT needed IN_LIST members)
    message(FATAL_ERROR "the package lacks ${needed}")
  endif()
endforeach()
file(REMOVE ${OUT})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${OUT} --format=zip ${members}
                WORKING_DIRECTORY ${FOLDER} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "zip failed")
endif()
list(JOIN members " " shown)
message(STATUS "${OUT}: ${shown}")
