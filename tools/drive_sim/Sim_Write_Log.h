// The drive's write log: for every request datagram that carried a register
// write, the writes it carried and the status the drive answered to each, so
// that tests see how a list of writes was split into datagrams and which
// write the drive refused.
//
// writes_of reads one register request and its answer as the drive built it;
// it looks at the bytes only and keeps nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace krv_sim {

// One write record of a request: a single write (command 2) or a block write
// (command 4) with its values.
struct Write_Record {
  uint8_t command = 0;
  uint8_t group = 0;
  uint8_t item = 0;  // of the first value
  std::vector<uint32_t> values;
  uint8_t status = 0;  // the answer's status byte
  uint8_t done = 0;    // block write: the answer's count of values written; single write: 1 when status is 0
};

// One request datagram with writes.
struct Write_Datagram {
  std::vector<Write_Record> writes;  // in request order
  size_t records = 0;                // register records of the request, writes and reads
  size_t request_bytes = 0;          // the request's length, header included
};

// The writes of a register request (header included) with the statuses of
// its answer (header included); nothing when the request carries no write or
// is no register request. A record the answer does not cover gets status 255.
std::optional<Write_Datagram> writes_of(const std::vector<uint8_t>& request, const std::vector<uint8_t>& answer);

}  // namespace krv_sim
