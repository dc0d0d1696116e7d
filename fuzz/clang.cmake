# Toolchain for the fuzz build: libFuzzer and the sanitizers come with clang.
set(CMAKE_C_COMPILER clang-14)
set(CMAKE_CXX_COMPILER clang++-14)
