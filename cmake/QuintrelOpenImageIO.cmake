# OpenImageIO, for writing and reading images (host/, imageio/, the tests).
# Debian's package names include folders of optional dependencies (OpenCV)
# that need not be installed; CMake refuses an imported target with a
# missing folder, so those are dropped here.
find_package(OpenImageIO 2.4 REQUIRED CONFIG)
foreach(target OpenImageIO::OpenImageIO OpenImageIO::OpenImageIO_Util)
  if(TARGET ${target})
    get_target_property(folders ${target} INTERFACE_INCLUDE_DIRECTORIES)
    if(folders)
      set(present)
      foreach(folder IN LISTS folders)
        if(EXISTS "${folder}")
          list(APPEND present "${folder}")
        endif()
      endforeach()
      set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${present}")
    endif()
  endif()
endforeach()
