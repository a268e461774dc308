# Run by the install with tv_desktop_share set to the installed share folder: brings the
# desktop's MIME, application and icon caches up to date when installing into the system
# itself (no DESTDIR). A tool that is missing is passed over; the desktop then reads the
# files at its next update.
if(NOT "$ENV{DESTDIR}" STREQUAL "")
  return()
endif()
foreach(step "update-mime-database;${tv_desktop_share}/mime"
             "update-desktop-database;-q;${tv_desktop_share}/applications"
             "gtk-update-icon-cache;-q;-t;-f;${tv_desktop_share}/icons/hicolor")
  list(POP_FRONT step tool)
  find_program(tv_cache_tool_${tool} ${tool})
  if(tv_cache_tool_${tool})
    execute_process(COMMAND ${tv_cache_tool_${tool}} ${step} OUTPUT_QUIET)
  endif()
endforeach()
