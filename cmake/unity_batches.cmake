# Compiles a target's C++ files a few at a time in one unit each, so the headers and templates
# they share are compiled once per batch instead of once per file.
#
# CMake's own unity build names each file by its absolute path inside the batch, which makes
# every batch of one clone differ from the same batch of another, and the compiler cache miss in
# any other folder. These batches name their files relative to the batch, so they hash the same
# wherever the tree is, as long as the build folder sits at the same place within it.
#
# Files that each keep a name to themselves keep it in a namespace of their own (or in an unnamed
# one, under a name no other file uses), so any files of a target can share a batch. A file that
# cannot is named after EXCLUDE, and compiled alone.
#
# A test program's batches hold sixteen files: two batches of eight took a third longer than one
# of sixteen, most of ./test on two cores is compiling the tests, and a change to one test file
# still recompiles only its batch. A library's hold sixteen too (LIBRARY); its files keep names
# of their own that larger batches would bring together.
set(VELTANO_UNITY_BATCH_SIZE 16 CACHE STRING "Test files compiled together in one unit (1: each alone)")
set(VELTANO_LIBRARY_BATCH_SIZE 16 CACHE STRING "Library files compiled together in one unit (1: each alone)")

function(veltano_unity_batches target)
  cmake_parse_arguments(U "LIBRARY" "" "EXCLUDE" ${ARGN})
  set(size ${VELTANO_UNITY_BATCH_SIZE})
  if(U_LIBRARY)
    set(size ${VELTANO_LIBRARY_BATCH_SIZE})
  endif()
  if(size LESS 2)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(batchable)
  foreach(src ${sources})
    if(NOT src MATCHES "\\.(cpp|cxx|cc)$")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH src BASE_DIRECTORY ${source_dir} NORMALIZE OUTPUT_VARIABLE path)
    set(excluded FALSE)
    foreach(pattern ${U_EXCLUDE})
      if(path MATCHES "${pattern}$")
        set(excluded TRUE)
      endif()
    endforeach()
    if(NOT excluded)
      list(APPEND batchable ${path})
    endif()
  endforeach()
  list(SORT batchable)

  set(dir ${CMAKE_CURRENT_BINARY_DIR}/unity/${target})
  file(MAKE_DIRECTORY ${dir})
  list(LENGTH batchable count)
  set(index 0)
  set(batch 0)
  set(text "")
  set(written)
  foreach(path ${batchable})
    file(RELATIVE_PATH relative ${dir} ${path})
    string(APPEND text "#include \"${relative}\"\n")
    set_source_files_properties(${path} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
    math(EXPR index "${index} + 1")
    math(EXPR full "${index} % ${size}")
    if(full EQUAL 0 OR index EQUAL count)
      set(file ${dir}/batch_${batch}.cpp)
      set(text "// The files of one batch of ${target} (cmake/unity_batches.cmake).\n${text}")
      if(EXISTS ${file})
        file(READ ${file} old)
      else()
        set(old "")
      endif()
      if(NOT old STREQUAL text)
        file(WRITE ${file} "${text}")
      endif()
      list(APPEND written ${file})
      math(EXPR batch "${batch} + 1")
      set(text "")
    endif()
  endforeach()
  target_sources(${target} PRIVATE ${written})
  # Moc's output for a batch's file is included by that file, not compiled in the batch.
  set_source_files_properties(${written} TARGET_DIRECTORY ${target} PROPERTIES SKIP_AUTOGEN ON)
endfunction()
