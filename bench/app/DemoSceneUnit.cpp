// The app is an executable, not a library: the demo scene the benchmarks draw is compiled in
// from its source.
#include "app/DemoScene.cpp"
