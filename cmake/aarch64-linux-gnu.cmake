# Cross-builds for 64-bit ARM boards on a Debian amd64 machine that has Debian's arm64 packages
# installed beside its own (multiarch): no sysroot is needed, as the arm64 libraries and their
# CMake and pkg-config files sit in the aarch64-linux-gnu folders. Programs of the build that
# run during the build or the tests go through qemu's user-mode emulator.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64-static)

# pkg-config (libudev) reads the arm64 .pc files, never the build machine's.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# Debian's multiarch folder for libraries, as a native Debian build gets it (GNUInstallDirs
# chooses it only when not cross-compiling): the filter library's private folder follows it.
set(CMAKE_INSTALL_LIBDIR lib/aarch64-linux-gnu CACHE PATH "Object code libraries (lib)")
