# cmake -DNM=nm -DLIBRARY=file.dll -P check_exports.cmake
# Fails unless the library's defined dynamic symbols are exactly the twelve
# component exports and the interface version.
execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY}
                OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${LIBRARY}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${symbols}")
set(found "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^[0-9a-fA-F]* *[A-Za-z] +" "" name "${line}")
  list(APPEND found ${name})
endforeach()
list(SORT found)
set(expected QMComp_Cleanup QMComp_CopyComponent QMComp_CreateComponent QMComp_DeleteComponent
    QMComp_Evaluate QMComp_GetClassName QMComp_GetComponentName QMComp_Initialize
    QMComp_InterfaceVersion QMComp_NumClasses QMComp_NumComponents QMComp_SupportsType QMComp_Update)
if(NOT found STREQUAL expected)
  message(FATAL_ERROR "${LIBRARY} exports\n  ${found}\nexpected\n  ${expected}")
endif()
message(STATUS "${LIBRARY}: exactly the twelve component exports and the interface version")
