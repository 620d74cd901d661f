// The services' fuzz entry points (tests/fuzz) inside the normal test run.
#define LEVEL_FUZZ_NO_ENTRY
#include "fuzz/keep_file_fuzz.cpp"
#include "fuzz/remote_config_fuzz.cpp"

#include "fuzz/FuzzDriver.h"

TEST(ServicesFuzz, KeepFile) { fuzzdriver::drive("keep_file", fuzzKeepFile); }
TEST(ServicesFuzz, RemoteConfig) { fuzzdriver::drive("remote_config", fuzzRemoteConfig); }
