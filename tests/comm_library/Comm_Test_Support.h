// Shared pieces of the library's end-to-end tests: the library opened on
// adapter `lo`, simulated drives at 127.0.0.N:502 and item builders.
#pragma once

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "Test_Items.h"
#include "DriveSim.h"
#include "KRL_Comm_Int_x64.h"

namespace comm_test {

using namespace std::chrono_literals;

// Address of drive n as the library takes it (network byte order).
inline uint32_t Drive_IP(int n) { return htonl(krv_sim::ipv4(127, 0, 0, uint8_t(n))); }

constexpr uint32_t Timeout_ms = 300;  // answers on loopback come in microseconds
constexpr uint32_t Short_Timeout_ms = 40;  // for calls that are meant to time out
// For requests that are meant to be answered on a loaded machine: a window
// that passes without the answer costs a resend, and the case then checks
// something else than it means to.
constexpr uint32_t Generous_Timeout_ms = 2000;

// Time-outs of the fault cases. A call the drive answers in full gets the
// generous window, so that a loaded machine cannot miss an answer; a call
// that only waits for nothing gets the short one. Where a call has both,
// answered sends and windows that pass on purpose, each passing window costs
// the whole time-out: Timeout_ms keeps them short and is still long beside
// an answer on loopback.
constexpr uint32_t Answered = Generous_Timeout_ms;
constexpr uint32_t Unanswered = Short_Timeout_ms;
constexpr uint32_t Mixed = Timeout_ms;
constexpr auto Sim_Wait = 5s;  // upper bound when waiting for the drive's log

// Arms one fault on a drive with a clean slate: no other fault, an empty log.
inline void Arm_Fault(krv_sim::DriveSim& drive, const krv_sim::Fault_Rule& rule) {
  drive.clear_faults();
  drive.clear_log();
  drive.add_fault(rule);
}

// Sizes of the datagrams a drive received, in order.
inline std::vector<size_t> Received_Sizes(const krv_sim::DriveSim& drive) {
  std::vector<size_t> sizes;
  for (const krv_sim::Log_Entry& e : drive.received()) sizes.push_back(e.bytes.size());
  return sizes;
}

// The interface created and opened on `lo` around each test.
class Open_Library : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Create_Interface(), 0);
    ASSERT_EQ(Open_Connection("lo"), 0);
  }
  void TearDown() override {
    Close_Connection();
    Destroy_Interface();
  }
};

// One drive with every register present (read 0, writable, no range).
class One_Drive : public Open_Library {
 protected:
  void SetUp() override {
    Open_Library::SetUp();
    drive.set_unknown_registers_present(true);
  }
  int32_t Send(std::vector<T_RW_Item>& items, int32_t* item_error = nullptr, uint32_t timeout = Answered) {
    int32_t err = -1;
    const int32_t r = Send_Buffer(items.data(), uint32_t(items.size()), Drive_IP(1), &err, timeout);
    if (item_error) *item_error = err;
    return r;
  }
  krv_sim::DriveSim drive{1};
};

}  // namespace comm_test
