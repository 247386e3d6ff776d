// The definition files the simulated-drive tests load, found in the source
// tree: below $KRV_SOURCE_DIR when it is set, else below the tree the tests
// were built from (KRV_SOURCE_DIR_DEFAULT, given by the test's target).
#pragma once

#include <cstdlib>
#include <string>

namespace krv_sim_test {

inline std::string source_dir() {
  const char* s = std::getenv("KRV_SOURCE_DIR");
  return s ? s : KRV_SOURCE_DIR_DEFAULT;
}
// The program's shipped definition file.
inline std::string shipped_file() { return source_dir() + "/resources/Def_Parameters.par"; }
// The tests' own small definition file.
inline std::string own_file() { return source_dir() + "/tests/drive_sim/data/sim_profile_test.par"; }

}  // namespace krv_sim_test
