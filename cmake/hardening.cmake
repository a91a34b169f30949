# Hardening of Release builds on ELF systems, as Debian builds its packages:
# stack protector, fortified C library calls, full RELRO (relocations made
# read-only after start, every symbol bound at load) and a position-independent
# executable. Windows targets (also the mingw cross build) are left as they are.
if(WIN32 OR NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  return()
endif()

# The toolchain may define its own _FORTIFY_SOURCE level; ours replaces it
# without a redefinition warning.
add_compile_options("$<$<CONFIG:Release>:-fstack-protector-strong;-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
add_link_options("$<$<CONFIG:Release>:LINKER:-z,relro,-z,now>")

include(CheckPIESupported)
check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
