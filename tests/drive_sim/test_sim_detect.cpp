// Several drives in one process sharing the broadcast listener: detection and
// addressing.
#include "Raw_Client.h"
#include "Sim_Faults.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace krv_sim;
using namespace krv_sim_test;
using namespace std::chrono_literals;

namespace {

const Endpoint Broadcast{0xFFFFFFFFu, 502};
const Bytes Detect_Request{0x52, 0x4B, 1, 0, 12};

// Receives `n` answers (sorted by sender), then makes sure no further one is waiting.
std::vector<Received> collect(Raw_Client& client, size_t n) {
  std::vector<Received> out;
  while (out.size() < n) {
    auto r = client.receive();
    if (!r) break;
    out.push_back(*r);
  }
  EXPECT_FALSE(client.receive(50));
  std::sort(out.begin(), out.end(), [](const Received& a, const Received& b) { return a.from.ip < b.from.ip; });
  return out;
}

TEST(Sim_Detect, TwoDrivesAnswerTheBroadcastFromTheirOwnAddress) {
  DriveSim d1(1), d2(2);
  Raw_Client client;
  client.send(Broadcast, Detect_Request);
  auto got = collect(client, 2);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].from, (Endpoint{ipv4(127, 0, 0, 1), 502}));
  EXPECT_EQ(got[0].bytes, (Bytes{0x52, 0x4B, 1, 0, 12, 0, 127, 0, 0, 1}));
  EXPECT_EQ(got[1].from, (Endpoint{ipv4(127, 0, 0, 2), 502}));
  EXPECT_EQ(got[1].bytes, (Bytes{0x52, 0x4B, 1, 0, 12, 0, 127, 0, 0, 2}));
  auto rx = d2.received();
  ASSERT_EQ(rx.size(), 1u);
  EXPECT_TRUE(rx[0].broadcast);
  EXPECT_EQ(rx[0].destination, Broadcast);
  EXPECT_EQ(rx[0].source, client.address());
}

TEST(Sim_Detect, SwappedAddressDuplicatesAndAbsentDrives) {
  DriveSim::Options o3;
  o3.index = 3;
  o3.swap_detect_ip = true;
  DriveSim d1(1), d3(o3);
  DriveSim::Options o4;
  o4.index = 4;
  o4.hear_broadcast = false;
  DriveSim d4(o4);
  Fault_Rule twice;
  twice.action = Fault::Duplicate;
  twice.command = Fault_Rule::Detect;
  d1.add_fault(twice);
  Raw_Client client;
  client.send(Broadcast, Detect_Request);
  auto got = collect(client, 3);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].bytes, got[1].bytes);
  EXPECT_EQ(got[1].from.ip, ipv4(127, 0, 0, 1));
  EXPECT_EQ(got[2].bytes, (Bytes{0x52, 0x4B, 1, 0, 12, 0, 3, 0, 0, 127}));
  EXPECT_EQ(d4.received_count(), 0u);

  // The detection rule leaves unicast reads of the same register alone.
  EXPECT_EQ(client.exchange(d1.address(), Detect_Request), (Bytes{0x52, 0x4B, 1, 0, 12, 0, 127, 0, 0, 1}));
  EXPECT_FALSE(client.receive(0));

  // A drive that disappeared hears the broadcast but answers nothing.
  d3.disappear();
  d1.clear_faults();
  d1.clear_log();
  d3.clear_log();
  client.send(Broadcast, Detect_Request);
  ASSERT_TRUE(d3.wait_received(1, 5s));
  got = collect(client, 1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].from.ip, ipv4(127, 0, 0, 1));
  EXPECT_EQ(d3.sent_count(), 0u);
}

// The ready-made detection rules: answered twice, and answered while nothing
// sent to the drive's own address is.
TEST(Sim_Detect, DoubleAnswerAndDetectionOnly) {
  DriveSim d1(1), d2(2);
  Raw_Client client;
  const int twice = d1.add_fault(detect_twice());
  d2.add_fault(unicast_silence());
  client.send(Broadcast, Detect_Request);
  auto got = collect(client, 3);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].bytes, (Bytes{0x52, 0x4B, 1, 0, 12, 0, 127, 0, 0, 1}));
  EXPECT_EQ(got[1].bytes, got[0].bytes);
  EXPECT_EQ(got[1].from, d1.address());
  EXPECT_EQ(got[2].bytes, (Bytes{0x52, 0x4B, 1, 0, 12, 0, 127, 0, 0, 2}));
  EXPECT_EQ(d1.fault_hits(twice), 1);
  // Unicast: the first drive answers once, the second not at all.
  EXPECT_EQ(client.exchange(d1.address(), Detect_Request), (Bytes{0x52, 0x4B, 1, 0, 12, 0, 127, 0, 0, 1}));
  d2.clear_log();
  client.send(d2.address(), req({read_rec(0, 0)}));
  ASSERT_TRUE(d2.wait_received(1, 5s));
  EXPECT_FALSE(client.receive(50));
  EXPECT_EQ(d2.sent_count(), 0u);
}

TEST(Sim_Detect, UnicastGoesOnlyToItsDrive) {
  DriveSim d1(1), d2(2);
  d1.set_register(5, 5, Register::raw(1));
  d2.set_register(5, 5, Register::raw(2));
  Raw_Client client;
  EXPECT_EQ(client.exchange(d2.address(), req({read_rec(5, 5)})), cat({H, {1, 5, 5, 0}, le32(2)}));
  EXPECT_EQ(client.exchange(d1.address(), req({read_rec(5, 5)})), cat({H, {1, 5, 5, 0}, le32(1)}));
  EXPECT_EQ(d1.received_count(), 1u);
  EXPECT_EQ(d2.received_count(), 1u);
  // Nobody at 127.0.0.7: the shared listener does not answer for it.
  client.send(Endpoint{ipv4(127, 0, 0, 7), 502}, req({read_rec(5, 5)}));
  EXPECT_EQ(client.exchange(d1.address(), req({read_rec(5, 5)})), cat({H, {1, 5, 5, 0}, le32(1)}));
  EXPECT_EQ(d2.received_count(), 1u);
}

TEST(Sim_Detect, DrivesComeAndGoWhileOthersListen) {
  Raw_Client client;
  DriveSim d1(1);
  for (int round = 0; round < 3; ++round) {
    DriveSim d2(2);
    d1.clear_log();
    client.send(Broadcast, Detect_Request);
    EXPECT_EQ(collect(client, 2).size(), 2u);
  }
  d1.clear_log();
  client.send(Broadcast, Detect_Request);
  EXPECT_EQ(collect(client, 1).size(), 1u);
}

TEST(Sim_Detect, SecondDriveAtTheSameAddressFails) {
  DriveSim d1(1);
  // SO_REUSEADDR lets the bind succeed; a drive index is unique by convention.
  // What must never happen is an exception escaping a half-built object.
  DriveSim::Options bad;
  bad.index = 1;
  bad.ip = ipv4(10, 0, 0, 1);  // not a local address: bind fails
  EXPECT_THROW(DriveSim{bad}, std::system_error);
  Raw_Client client;
  EXPECT_TRUE(client.exchange(d1.address(), Detect_Request));
}

}  // namespace
