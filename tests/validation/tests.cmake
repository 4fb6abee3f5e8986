# The draft-4 conformance suite (Debian package json-schema-test-suite) run
# through the schema engine as one test.
set(TARVEL_SCHEMA_SUITE "/usr/share/json-schema-test-suite/tests/draft4"
    CACHE PATH "Folder of the draft-4 cases of the JSON-Schema-Test-Suite")
add_executable(schema_conformance ${CMAKE_CURRENT_SOURCE_DIR}/validation/conformance/SchemaConformance.cpp)
target_link_libraries(schema_conformance PRIVATE tarvel_validation)
if(EXISTS ${TARVEL_SCHEMA_SUITE})
    add_test(NAME schema_conformance COMMAND schema_conformance ${TARVEL_SCHEMA_SUITE})
else()
    message(WARNING "No draft-4 suite at ${TARVEL_SCHEMA_SUITE}: schema_conformance not registered")
endif()
