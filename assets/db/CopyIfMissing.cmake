# cmake -DFROM=<file> -DTO=<file> -P CopyIfMissing.cmake
if(NOT EXISTS "${TO}")
  get_filename_component(dir "${TO}" DIRECTORY)
  file(MAKE_DIRECTORY "${dir}")
  file(COPY_FILE "${FROM}" "${TO}")
endif()
