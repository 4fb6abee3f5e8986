# The installation tests install the build into a temporary prefix and make
# the Debian package from it.
target_compile_definitions(install_tests PRIVATE
    TARVEL_BINARY_DIR="${CMAKE_BINARY_DIR}"
    TARVEL_CMAKE="${CMAKE_COMMAND}"
    TARVEL_CPACK="${CMAKE_CPACK_COMMAND}")
