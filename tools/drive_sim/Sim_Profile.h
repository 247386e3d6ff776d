// A drive profile built from a parameter-definition file: the registers a
// drive with these parameters has, with realistic values and limits, plus the
// fixed status registers every drive has and the drive's identification
// (DriveSim::identity(), which wins over the file's values at its addresses).
//
// The reader takes only what the drive needs from the file (addresses per
// axis, value type, common flag, writable and monitored flags, value lists and
// sensor references); it checks the items it reads and names file, line and
// item of the first error.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace krv_sim {

class DriveSim;

struct Sim_Param {
  std::string name;
  int line = 0;
  bool common = false;
  uint8_t group[2] = {0, 0};
  uint8_t item[2] = {0, 0};
  bool writable = false;
  bool monitored = false;
  int type = 0;
  std::vector<std::pair<int32_t, std::string>> list;  // type 12
  struct Sensor_Ref {
    bool fixed = false;  // "T:code"
    int a = 0, b = 0;    // group and item, or -999 and the code
  } sensor[2];           // type 14
};

class Sim_Profile {
 public:
  // False with "file:line: item N: message" in *error when the file cannot be used.
  bool load(const std::string& path, std::string* error);
  bool parse(const std::string& text, const std::string& name, std::string* error);
  const std::vector<Sim_Param>& params() const { return params_; }

  // Replaces the drive's registers by this profile (one_axis: every address
  // of the second axis is absent). Every parameter has the same limits on
  // both axes, except the one set_differing_limits names.
  void apply(DriveSim& drive, bool one_axis) const;

  // The per-axis parameter of this name (value type 0, 5 or 6) gets limits of
  // its own on the second axis: they end below the first axis's value (a
  // program that keeps one pair of limits per parameter keeps the second
  // axis's). False with a message when there is no such parameter.
  bool set_differing_limits(const std::string& name, std::string* error);

  // Registers of a two-register value type (7 to 11 and 13).
  static bool is_64bit_type(int type) { return (type >= 7 && type <= 11) || type == 13; }
  // Addresses every drive has beside its parameters and its identification.
  struct Fixed {
    uint8_t group, item;
    uint32_t value;
    bool writable;
    int axis;  // -1 common, 0 first, 1 second
  };
  static std::vector<Fixed> fixed_registers();

 private:
  // The parameter and axis at the address a sensor reference names;
  // {params().size(), 0} when there is none.
  std::pair<size_t, int> find_ref(const Sim_Param::Sensor_Ref& ref) const;

  std::vector<Sim_Param> params_;
  std::string differing_limits_;
};

}  // namespace krv_sim
