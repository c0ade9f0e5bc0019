// Run-time options of the sanitizer runtime, built into every program of a sanitizer build, so that
// a test program, the game or a fuzz target run by hand behaves as under CTest or scripts/test.
// Options given in ASAN_OPTIONS still come on top of these.
//
// intercept_tls_get_addr=0: the runtime's interceptor of __tls_get_addr (GCC up to 13, LLVM up to
// 16) takes a dynamic TLS block that starts at one particular offset in its page for a block laid
// out as glibc did before 2.25, and reads the two words before it as that block's address and
// size. glibc has had no such header since; when malloc places a block there by chance (as it may
// in a process with Mesa's and SDL's threads, depending on nothing more than the size of the
// environment), the leak checker at exit follows the words to a wild address and dies with
// "LeakSanitizer has encountered a fatal error" after every test passed. Turning the interceptor
// off costs nothing the project uses: leak checking stays exactly as it is.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
