# Rules on the link graph, checked when the build is configured.

# What a peer of the lock protocol (the simulated lock, the protocol fuzzers) never links: the
# application's lock link, its core and its screen layer. Every screen library links core or views.
set(LOCKAPP_NOT_FOR_PEERS ble core views platform_uikit)

# lockapp_forbid_links(WHAT LIBS lib... FORBID lib...): stops the configure when a library in LIBS
# reaches one in FORBID through link dependencies at any depth. Checked once every target exists.
function(lockapp_forbid_links what)
  cmake_parse_arguments(ARG "" "" "LIBS;FORBID" ${ARGN})
  # Deferred calls see variables as they are when they run, so the values are written in now.
  cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]]
    CALL _lockapp_check_links [[${what}]] [[${ARG_LIBS}]] [[${ARG_FORBID}]])")
endfunction()

function(_lockapp_check_links what libs forbid)
  set(todo ${libs})
  set(seen "")
  while(todo)
    list(POP_FRONT todo lib)
    if(NOT TARGET ${lib} OR lib IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${lib})
    if(lib IN_LIST forbid)
      set(path ${lib})
      set(step ${lib})
      while(DEFINED via_${step})
        set(step ${via_${step}})
        list(PREPEND path ${step})
      endwhile()
      list(JOIN path " -> " path)
      message(FATAL_ERROR "${what} must not link ${lib} (through ${path})")
    endif()
    foreach(property INTERFACE_LINK_LIBRARIES LINK_LIBRARIES)
      get_target_property(deps ${lib} ${property})
      foreach(dep IN LISTS deps)
        if(dep MATCHES "^\\$<LINK_ONLY:(.+)>$")
          set(dep ${CMAKE_MATCH_1})
        endif()
        if(TARGET ${dep} AND NOT dep IN_LIST seen)
          if(NOT DEFINED via_${dep})
            set(via_${dep} ${lib})
          endif()
          list(APPEND todo ${dep})
        endif()
      endforeach()
    endforeach()
  endwhile()
endfunction()
