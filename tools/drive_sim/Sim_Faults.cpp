// Ready-made fault rules.
#include "Sim_Faults.h"

namespace krv_sim {

Fault_Rule detect_twice() {
  Fault_Rule r;
  r.action = Fault::Duplicate;
  r.command = Fault_Rule::Detect;
  r.copies = 1;
  return r;
}

Fault_Rule unicast_silence() {
  Fault_Rule r;
  r.action = Fault::Drop;
  // Only requests sent to the drive's address are dropped, so the detection broadcast is still
  // answered.
  r.command = Fault_Rule::Unicast;
  return r;
}

Fault_Rule wrong_answer(Field field, int command) {
  Fault_Rule r;
  r.action = Fault::Mismatch;
  r.field = field;
  r.command = command;
  return r;
}

Fault_Rule status_on(uint8_t group, uint8_t item, uint8_t status, int command) {
  Fault_Rule r;
  r.action = Fault::Status;
  r.reg = std::make_pair(group, item);
  r.status = status;
  r.command = command;
  return r;
}

Fault_Rule refused_limit(uint8_t limit, uint8_t group, uint8_t item, uint8_t status) {
  // The limit-read command is passed as the rule's command, so only that read of the register is
  // refused.
  return status_on(group, item, status, limit);
}

Fault_Rule vanish_after(int k) {
  Fault_Rule r;
  r.action = Fault::Disappear;
  r.skip = k;
  // Per the header, k requests pass first, then the disappearance happens once.
  r.count = 1;
  return r;
}

}  // namespace krv_sim
