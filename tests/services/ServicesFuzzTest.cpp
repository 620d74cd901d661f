// The services' fuzz entry points (tests/fuzz) inside the normal test run.
#define LEVEL_FUZZ_NO_ENTRY
#include "fuzz/keep_file_fuzz.cpp"
#include "fuzz/remote_config_fuzz.cpp"

#include "fuzz/FuzzDrive.h"

TEST(ServicesFuzz, KeepFile) { fuzzdrive::drive("keep_file", fuzzKeepFile); }
TEST(ServicesFuzz, RemoteConfig) { fuzzdrive::drive("remote_config", fuzzRemoteConfig); }
