# cmake -DNM=... -DLIBRARY=... -DWINDOW_SYSTEM=sim|win32 -P NoTestSymbols.cmake
# Fails when the production platform library defines a symbol that only the
# testing library (platform/testing) may define: what tests and the desktop
# session call to record, count, set up or play other programs. On the system's
# own window system the whole test desktop is the testing library's; the
# simulated desktop keeps its clock, input and reset, which are the desktop's
# own workings.
execute_process(COMMAND ${NM} -C --defined-only ${LIBRARY} OUTPUT_VARIABLE symbols
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${LIBRARY}")
endif()
set(test_only
  "plat::RecordMessages(" "plat::Messages(" "plat::ClearMessages(" "plat::CountMessages("
  "plat::ShellLaunches(" "plat::ClearShellLaunches(" "plat::SetShellStartsPrograms("
  "plat::SetVersionResource(" "plat::ClearVersionResources(" "plat::SetRegistryString("
  "plat::ClearRegistry(" "plat::SimProcessTable::" "plat::SimDesktopProcesses::"
  "plat::EditBehavior::" "plat::testing::")
if(WINDOW_SYSTEM STREQUAL "win32")
  list(APPEND test_only
    "plat::SetManualClock(" "plat::SetRealClock(" "plat::IsManualClock(" "plat::AdvanceClock("
    "plat::SetIdleHook(" "plat::AdvanceToNextTimer(" "plat::PressHotKey(" "plat::SetForegroundLock("
    "plat::ActivateByUser(" "plat::NoteUserInput(" "plat::IsWindowFlashing(" "plat::GetInputFocus("
    "plat::ForegroundQueryCount(" "plat::SetScreenSize(" "plat::SetWorkArea(" "plat::GetPaintCount("
    "plat::GetInvalidateCount(" "plat::AnimationCount(" "plat::WindowProcessScope::"
    "plat::ResetDesktop(")
endif()
set(found "")
string(REPLACE "\n" ";" lines "${symbols}")
foreach(line IN LISTS lines)
  # Only what the library defines in its code and data (T, D, B, R, W...).
  if(NOT line MATCHES "^[0-9a-fA-F]+ [TtDdBbRrWwVv] ")
    continue()
  endif()
  foreach(name IN LISTS test_only)
    string(FIND "${line}" "${name}" at)
    if(at GREATER -1)
      list(APPEND found "${line}")
    endif()
  endforeach()
endforeach()
if(found)
  list(JOIN found "\n  " text)
  message(FATAL_ERROR "test-only symbols in the production platform library:\n  ${text}")
endif()
message(STATUS "no test-only symbol in ${LIBRARY}")
