// The app is an executable, not a library: the demo scene the render tests draw (the same one
// the screenshots show) is compiled into the test binary from its source.
#include "app/DemoScene.cpp"
