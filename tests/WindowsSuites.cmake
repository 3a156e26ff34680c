# The suites that run under Wine: the folders whose tests need no window drawn
# (the UI/ folders, Controls, App and Compose wait for the Windows window
# system), and the drawing's own when the build draws. tests/wine-excluded.txt
# names the single tests that cannot run there, each with its reason; they are
# left out of the list CTest gets, not skipped silently.
file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/wine-excluded.txt excluded_lines REGEX "^[A-Za-z]")
# An edit of the list takes effect at the next build.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_SOURCE_DIR}/wine-excluded.txt)
set(QN_WINE_EXCLUDED)
foreach(line ${excluded_lines})
  string(REGEX MATCH "^[^ \t]+" test "${line}")
  list(APPEND QN_WINE_EXCLUDED ${test})
endforeach()

function(qn_wine_suite path)
  qn_test_folder(${path} ${ARGN})
  string(REPLACE "/" "_" name ${path})
  set_property(DIRECTORY APPEND PROPERTY QN_WINE_SUITES test_${name})
endfunction()

add_executable(qn_service_standin support/standin/StandIn.cpp)
set_target_properties(qn_service_standin PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
set(QN_STANDIN_PATH "Z:$<TARGET_FILE:qn_service_standin>")

qn_wine_suite(platform qn_platform)
add_dependencies(test_platform qn_service_standin)
target_compile_definitions(test_platform PRIVATE QN_STANDIN="${QN_STANDIN_PATH}")
target_sources(test_platform PRIVATE support/FileTimes.cpp)
if(QN_DRAWS)
  qn_wine_suite(platform/draw qn_platform)
endif()
if(QN_DRAWING STREQUAL "gdi")
  qn_wine_suite(platform/draw/gdi qn_platform)
endif()
foreach(folder Text Files Store Mail Skin)
  qn_wine_suite(monitor/${folder} qn_monitor)
endforeach()
qn_wine_suite(monitor/Account qn_monitor)
qn_wine_suite(monitor/AddressBook qn_monitor)
qn_wine_suite(monitor/AddressBookSync qn_monitor)
add_dependencies(test_monitor_AddressBookSync qn_service_standin)
target_compile_definitions(test_monitor_AddressBookSync PRIVATE QN_STANDIN="${QN_STANDIN_PATH}")
qn_wine_suite(data qn_monitor)
qn_wine_suite(service qn_service)
target_sources(test_service PRIVATE support/SimServiceManager.cpp)
add_dependencies(test_service qn_service_standin QuillnetM-PluginSrv)
target_compile_definitions(test_service PRIVATE QN_STANDIN="${QN_STANDIN_PATH}"
  QN_SERVICE_PROGRAM="Z:$<TARGET_FILE:QuillnetM-PluginSrv>")
qn_wine_suite(tools/quillnet qn_monitor)
# The export's writers are also tested on their own.
target_sources(test_tools_quillnet PRIVATE
  ${CMAKE_SOURCE_DIR}/tools/quillnet/VCardWriter.cpp ${CMAKE_SOURCE_DIR}/tools/quillnet/CsvWriter.cpp
  ${CMAKE_SOURCE_DIR}/tools/quillnet/PersonName.cpp ${CMAKE_SOURCE_DIR}/tools/quillnet/ExportBook.cpp)

# The windows drawn on the system's own window system, from the same sources
# as on the simulated desktop. The address book's, the monitor's and the
# compose windows' suites play the mail programs' compose windows inside the
# test (tools/mailprograms), reported as the programs' processes, with the
# stand-in programs' real version resources.
# They share the one X display, its focus and its foreground window: one
# windowed test runs at a time.
if(QN_DRAWS)
  set(QN_TEST_PROPERTIES RESOURCE_LOCK qn_wine_display)
  # The window system's contract, as the simulated desktop's tests hold it.
  qn_wine_suite(platform/window qn_platform)
  foreach(folder Controls Account/UI CardSetup/UI AddressBookSync/UI)
    qn_wine_suite(monitor/${folder} qn_monitor)
  endforeach()
  foreach(folder Compose AddressBook/UI App)
    qn_wine_suite(monitor/${folder} qn_monitor qn_fixtures)
    string(REPLACE "/" "_" name ${folder})
    add_dependencies(test_monitor_${name} qn_mail_standins)
  endforeach()
  add_dependencies(test_monitor_App QuillnetM-PluginMonitor ErrorReport Update)
  target_compile_definitions(test_monitor_App PRIVATE
    QN_MONITOR_PROGRAM="Z:$<TARGET_FILE:QuillnetM-PluginMonitor>")
  unset(QN_TEST_PROPERTIES)
endif()

# What the Wine stage builds: the suites and the programs they start.
get_property(suites DIRECTORY PROPERTY QN_WINE_SUITES)
add_custom_target(qn_wine_all DEPENDS ${suites} qn_service_standin QuillnetM-PluginSrv quillnet Update ErrorReport
  $<$<BOOL:${QN_DRAWS}>:QuillnetM-PluginMonitor>)

# The mail programs' stand-ins as programs of their own (tools/winstandins),
# and the address book's detection and writer against them.
if(QN_DRAWS)
  set(QN_TEST_PROPERTIES RESOURCE_LOCK qn_wine_display)
  qn_wine_suite(tools/winstandins qn_monitor)
  unset(QN_TEST_PROPERTIES)
  target_sources(test_tools_winstandins PRIVATE support/win/SystemInput.cpp)
  add_dependencies(test_tools_winstandins qn_mail_standins)
  target_compile_definitions(test_tools_winstandins PRIVATE
    QN_STANDINS_DIR="Z:${CMAKE_BINARY_DIR}/standins")
  add_dependencies(qn_wine_all qn_mail_standins test_tools_winstandins)
endif()
