# Sourced by the scripts that build and run under AddressSanitizer and
# UndefinedBehaviorSanitizer: the options every run takes and the build itself.

# Leaks inside the system's libraries (fonts, Qt's platform plugin, the JACK client) are not
# ours; everything else leaking is reported.
export ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=0
export LSAN_OPTIONS=suppressions=$root/scripts/lsan_suppressions.txt:print_suppressions=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

# asan_build BUILD TARGET... : -O1 with line tables only, half the compile time of the release
# flags, and every report still names its file and line.
asan_build() {
  local build=$1
  shift
  BUILD_TARGETS="$*" "$root/scripts/build.sh" "$build" -DTAVELO_SANITIZE=address -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG"
  # The sanitizer's dlopen loads libtav_sound.so on its own behalf, without the program's
  # search path beside itself: the build folder is named here.
  export LD_LIBRARY_PATH=$build${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}
}
