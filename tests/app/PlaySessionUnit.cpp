// The play session is app code, not a library: the assembly tests compile it in here.
#include "app/PlaySession.cpp"
#include "app/ServiceLinks.cpp"
#include "app/web/WebArgs.cpp"
