// Compiled only by the layering test, which expects this compile to fail.
#include <curl/curl.h>
