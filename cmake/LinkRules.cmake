# Rules on the link graph, checked when the build is configured.

# What a peer of the lock protocol (the simulated lock, the protocol fuzzers) never links: the
# application's lock link, its core and its screen layer. Every screen library links core or views.
set(LOCKAPP_NOT_FOR_PEERS ble core views platform_uikit)

# The feature libraries (Classes/ViewControllers/<Folder>). What several of them use lives in
# lock_domain (Classes/Domain) below them all; one feature links another only where a screen of it
# derives from or embeds a screen of the other. Each feature's allowed feature links, once:
set(LOCKAPP_FEATURES account bind gateway home keys lock_settings passwords test_tools update)
set(LOCKAPP_FEATURE_LINKS
  gateway:bind              # the gateway's search and help screens derive from the lock's
  gateway:lock_settings     # its Wi-Fi, handover, guide and delete screens derive from the lock's
  keys:passwords            # the expired members list derives from the password list; password cells
  test_tools:bind           # the gateway search test's model derives from the lock search's
  test_tools:gateway        # the gateway test screens derive from the gateway's
  test_tools:lock_settings  # the gateway Wi-Fi list test derives from the lock's Wi-Fi list
  test_tools:home           # the older list test shows the older lock list's table and cells
)

# lockapp_forbid_links(WHAT LIBS lib... FORBID lib...): stops the configure when a library in LIBS
# reaches one in FORBID through link dependencies at any depth. Checked once every target exists.
function(lockapp_forbid_links what)
  cmake_parse_arguments(ARG "" "" "LIBS;FORBID" ${ARGN})
  # Deferred calls see variables as they are when they run, so the values are written in now.
  cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]]
    CALL _lockapp_check_links [[${what}]] [[${ARG_LIBS}]] [[${ARG_FORBID}]])")
endfunction()

function(_lockapp_check_links what libs forbid)
  _lockapp_link_closure(seen ${libs})
  foreach(lib IN LISTS seen)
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
  endforeach()
endfunction()

# _lockapp_link_closure(OUT lib...): every target the libraries reach through link dependencies at any
# depth, themselves included, in OUT; and for each one reached through another, via_<lib> naming that
# other, in the caller's scope.
function(_lockapp_link_closure out)
  set(todo ${ARGN})
  set(seen "")
  while(todo)
    list(POP_FRONT todo lib)
    if(NOT TARGET ${lib} OR lib IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${lib})
    foreach(property INTERFACE_LINK_LIBRARIES LINK_LIBRARIES)
      get_target_property(deps ${lib} ${property})
      foreach(dep IN LISTS deps)
        if(dep MATCHES "^\\$<LINK_ONLY:(.+)>$")
          set(dep ${CMAKE_MATCH_1})
        endif()
        if(TARGET ${dep} AND NOT dep IN_LIST seen)
          if(NOT DEFINED via_${dep})
            set(via_${dep} ${lib})
            set(via_${dep} ${lib} PARENT_SCOPE)
          endif()
          list(APPEND todo ${dep})
        endif()
      endforeach()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# lockapp_check_feature_links(): stops the configure when a feature library links another feature
# library directly other than as LOCKAPP_FEATURE_LINKS allows. Checked once every target exists.
function(lockapp_check_feature_links)
  cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]]
    CALL _lockapp_check_feature_links)")
endfunction()

function(_lockapp_check_feature_links)
  foreach(feature IN LISTS LOCKAPP_FEATURES)
    if(NOT TARGET ${feature})
      continue()
    endif()
    foreach(property INTERFACE_LINK_LIBRARIES LINK_LIBRARIES)
      get_target_property(deps ${feature} ${property})
      foreach(dep IN LISTS deps)
        if(dep MATCHES "^\\$<LINK_ONLY:(.+)>$")
          set(dep ${CMAKE_MATCH_1})
        endif()
        if(dep IN_LIST LOCKAPP_FEATURES AND NOT "${feature}:${dep}" IN_LIST LOCKAPP_FEATURE_LINKS)
          message(FATAL_ERROR "feature library ${feature} must not link feature library ${dep}: code that "
            "several features use belongs in lock_domain (Classes/Domain); a feature links another only "
            "where its screen derives from or embeds the other's, listed in LOCKAPP_FEATURE_LINKS "
            "(cmake/LinkRules.cmake)")
        endif()
      endforeach()
    endforeach()
  endforeach()
endfunction()
