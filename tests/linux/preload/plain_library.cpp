// A shared library for the preload tests that does nothing but load.
extern "C" int verantoTestPlainLibrary() {
  return 1;
}
