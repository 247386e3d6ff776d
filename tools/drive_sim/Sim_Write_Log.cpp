/*
 * Turns a register request datagram and its answer into a list of the writes and the statuses the
 * drive gave them. Records are walked from byte 2 of both datagrams. Each request record's length
 * comes from its command, and an answer cursor moves in step while the answer records match. Once
 * an answer record is cut off or carries another command byte, every later record gets status 255
 * and done 0. A request that is too short, holds a non-register record, is cut off, or carries no
 * write yields nothing.
 */
#include "Sim_Write_Log.h"

#include "KRL_Comm_Int_Types.h"

namespace krv_sim {

namespace {

uint32_t get32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

bool register_command(uint8_t c) { return c >= Cmd_Read && c <= Cmd_Read_Default; }

// Size of a register request record at p (n bytes left); 0 when cut off.
size_t request_size(const uint8_t* p, size_t n) {
  size_t size = 0;
  switch (p[0]) {
    // Layout: command, group, item, then a 4-byte value. A block write holds a count at byte 3 and
    // that many values, so a count of 3 takes 16 bytes.
    case Cmd_Write: size = 7; break;
    case Cmd_Block_Read: size = 4; break;
    case Cmd_Block_Write: size = n >= 4 ? 4 + 4 * size_t(p[3]) : 4; break;
    default: size = 3; break;
  }
  return size <= n ? size : 0;
}

// Size of the answer record at p (n bytes left) to a request record of this
// command; 0 when cut off.
size_t answer_size(uint8_t command, const uint8_t* p, size_t n) {
  // Every answer record has at least 4 bytes, with its status at byte 3.
  if (n < 4) return 0;
  size_t size = 4;
  switch (command) {
    case Cmd_Write: break;
    case Cmd_Block_Read: size = n >= 5 ? 5 + 4 * size_t(p[4]) : 5; break;
    case Cmd_Block_Write: size = 5; break;
    // A read answer carries a 4-byte value only when its status is 0.
    default: size = p[3] == 0 ? 8 : 4; break;
  }
  return size <= n ? size : 0;
}

}  // namespace

std::optional<Write_Datagram> writes_of(const std::vector<uint8_t>& request, const std::vector<uint8_t>& answer) {
  if (request.size() < 5 || !register_command(request[2])) return std::nullopt;
  Write_Datagram d;
  d.request_bytes = request.size();
  size_t q = 2, a = 2;
  bool answered = answer.size() >= 2;
  while (q < request.size()) {
    const uint8_t* p = &request[q];
    if (!register_command(p[0])) return std::nullopt;
    const size_t qs = request_size(p, request.size() - q);
    if (qs == 0) return std::nullopt;
    size_t as = answered && a < answer.size() ? answer_size(p[0], &answer[a], answer.size() - a) : 0;
    // answered is never set back to true, so one mismatch ends the pairing for the rest of the
    // request.
    if (as == 0 || answer[a] != p[0]) answered = false;
    if (p[0] == Cmd_Write || p[0] == Cmd_Block_Write) {
      Write_Record w;
      w.command = p[0];
      w.group = p[1];
      w.item = p[2];
      if (p[0] == Cmd_Write) {
        w.values.push_back(get32(p + 3));
      } else {
        for (size_t k = 0; k < p[3]; ++k) w.values.push_back(get32(p + 4 + 4 * k));
      }
      w.status = answered ? answer[a + 3] : 255;
      if (p[0] == Cmd_Write)
        w.done = answered && w.status == 0 ? 1 : 0;
      else
        w.done = answered ? answer[a + 4] : 0;
      d.writes.push_back(std::move(w));
    }
    ++d.records;
    q += qs;
    // The answer cursor moves only while records still pair up.
    if (answered) a += as;
  }
  if (d.writes.empty()) return std::nullopt;
  return d;
}

}  // namespace krv_sim
