# qn_window_free(<list-var>): drops from the list every source that reaches the
# drawing layer (platform/gfx) through its includes, directly or through the
# project's own headers. Those are the windows and what draws them, the mail
# programs' compose windows of the tests among them; the rest of
# the monitor builds where that layer does not exist yet (Windows, stage 1).
function(qn_reaches_gfx file out)
  get_property(known GLOBAL PROPERTY "qn_gfx_${file}" SET)
  if(known)
    get_property(result GLOBAL PROPERTY "qn_gfx_${file}")
    set(${out} ${result} PARENT_SCOPE)
    return()
  endif()
  set_property(GLOBAL PROPERTY "qn_gfx_${file}" FALSE)  # cycles end here
  set(result FALSE)
  file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"")
  foreach(line ${includes})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([^\"]+)\".*" "\\1" header "${line}")
    # The mail programs' compose windows (and the tests' name for them) are
    # painted windows too.
    if(header MATCHES "^(platform/gfx|tools/mailprograms|support/fixtures)/")
      set(result TRUE)
      break()
    endif()
    if(EXISTS ${CMAKE_SOURCE_DIR}/${header})
      qn_reaches_gfx(${CMAKE_SOURCE_DIR}/${header} deeper)
      if(deeper)
        set(result TRUE)
        break()
      endif()
    endif()
  endforeach()
  set_property(GLOBAL PROPERTY "qn_gfx_${file}" ${result})
  set(${out} ${result} PARENT_SCOPE)
endfunction()

function(qn_window_free var)
  set(kept)
  foreach(f ${${var}})
    qn_reaches_gfx(${f} drawn)
    if(NOT drawn)
      list(APPEND kept ${f})
    endif()
  endforeach()
  set(${var} ${kept} PARENT_SCOPE)
endfunction()
