// Register requests, detection, adapters and debug through the exports, end
// to end against simulated drives over real sockets.
#include <arpa/inet.h>

#include <algorithm>
#include <string>
#include <thread>

#include "Comm_Interface.h"
#include "Comm_Test_Support.h"

using namespace comm_test;
using krv_sim::Fault;
using krv_sim::Fault_Rule;

TEST(Comm_Adapters, ListHoldsLoopback) {
  std::vector<T_Adapter_Info> table(KRV_Adapter_Table_Size);
  const int32_t n = Adapters_List(table.data());
  ASSERT_GE(n, 1);
  ASSERT_LE(n, 16);
  bool found = false;
  for (int32_t i = 0; i < n; ++i) {
    EXPECT_EQ(V(table[size_t(i)].Adapter_Valid), 1u);
    if (std::string(table[size_t(i)].Adapter_Name) == "lo") {
      found = true;
      EXPECT_EQ(V(table[size_t(i)].Adapter_IP), htonl(INADDR_LOOPBACK));
    }
  }
  EXPECT_TRUE(found);
  EXPECT_EQ(Adapters_List(nullptr), 0);
}

// ---------------------------------------------------------------- detection

class Comm_Detect : public Open_Library {
 protected:
  krv_sim::DriveSim drive1{1};
  krv_sim::DriveSim drive2{2};
};

TEST_F(Comm_Detect, Cases) {
  struct Case {
    const char* name;
    int capacity;
    bool drive2_twice;
    bool drive2_malformed;
    int32_t result;
    std::vector<std::pair<int, uint8_t>> entries;  // drive, hits (in any order)
  };
  const Case cases[] = {
      {"two drives", 8, false, false, KRV_OK, {{1, 1}, {2, 1}}},
      {"one answering twice", 8, true, false, KRV_OK, {{1, 1}, {2, 2}}},
      {"capacity 1", 1, false, false, KRV_Detect_Table_Full, {}},
      {"malformed answer ignored", 8, false, true, KRV_OK, {{1, 1}}},
      {"capacity 0", 0, false, false, KRV_Detect_Table_Full, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    drive2.clear_faults();
    if (c.drive2_twice) {
      Fault_Rule twice;
      twice.action = Fault::Duplicate;
      twice.command = Fault_Rule::Detect;
      drive2.add_fault(twice);
    }
    if (c.drive2_malformed) {
      Fault_Rule cut;
      cut.action = Fault::Truncate;
      cut.command = Fault_Rule::Detect;
      drive2.add_fault(cut);
    }
    std::vector<T_Detect_Entry> table(size_t(std::max(c.capacity, 1)));
    const uint32_t timeout = Answered;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Send_Device_Detect_Buffer(table.data(), c.capacity, timeout), c.result);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(timeout));  // waits it all
    if (c.result == KRV_Detect_Table_Full) {
      if (c.capacity == 1) {
        EXPECT_EQ(V(table[0].Hits), 1);
      }
      continue;
    }
    size_t used = 0;
    while (used < table.size() && table[used].Hits != 0) ++used;
    ASSERT_EQ(used, c.entries.size());
    for (const auto& entry : c.entries) {
      const int n = entry.first;
      const uint8_t hits = entry.second;
      // drives answer with their address in the order they send it (first octet first)
      auto e = std::find_if(table.begin(), table.end(),
                            [&](const T_Detect_Entry& d) { return d.Detect_IP == Drive_IP(n); });
      ASSERT_NE(e, table.end()) << "drive " << n;
      EXPECT_EQ(V(e->Hits), hits);
    }
  }
}

TEST_F(Comm_Detect, ResultIsResetOnEveryCall) {
  T_Detect_Entry one[1] = {};
  EXPECT_EQ(Send_Device_Detect_Buffer(one, 1, Answered), KRV_Detect_Table_Full);
  std::vector<T_Detect_Entry> table(4);
  EXPECT_EQ(Send_Device_Detect_Buffer(table.data(), 4, Answered), KRV_OK);
}

TEST_F(Comm_Detect, TableFullSticksWhenALaterAnswerFits) {
  // Capacity 1: drive 1 takes the entry, drive 2 finds no room 200 ms later,
  // and drive 1's second answer 600 ms after the broadcast fits again. The
  // answers are far apart, so that a loaded machine keeps their order.
  Fault_Rule again;
  again.action = Fault::Duplicate;
  again.command = Fault_Rule::Detect;
  again.copy_interval_ms = 600;
  drive1.add_fault(again);
  Fault_Rule later;
  later.action = Fault::Delay;
  later.command = Fault_Rule::Detect;
  later.delay_ms = 200;
  drive2.add_fault(later);
  T_Detect_Entry one[1] = {};
  EXPECT_EQ(Send_Device_Detect_Buffer(one, 1, Answered), KRV_Detect_Table_Full);
  EXPECT_EQ(V(one[0].Detect_IP), Drive_IP(1));
  EXPECT_EQ(V(one[0].Hits), 2) << "the last answer found its entry";
}

TEST_F(Comm_Detect, RequestsToADriveFollowTheBroadcast) {
  drive1.set_unknown_registers_present(true);
  std::vector<T_Detect_Entry> table(4);
  ASSERT_EQ(Send_Device_Detect_Buffer(table.data(), 4, 100), KRV_OK);
  T_RW_Item it = Item(Cmd_Write, 3, 4, 1, 42);
  int32_t err = -1;
  EXPECT_EQ(Send_Buffer(&it, 1, Drive_IP(1), &err, Answered), KRV_OK);
  EXPECT_EQ(drive1.value(3, 4), 42u);
}

// ---------------------------------------------------------------- packing

class Comm_Registers : public One_Drive {};

TEST_F(Comm_Registers, PackingAsSeenAtTheDrive) {
  struct Case {
    const char* name;
    std::vector<T_RW_Item> items;
    std::vector<size_t> sizes;  // request datagrams at the drive
  };
  auto reads = std::vector<T_RW_Item>(400, Item(Cmd_Read, 1, 1));
  auto writes = std::vector<T_RW_Item>(300, Item(Cmd_Write, 1, 2, 1, 7));
  auto block = [](uint8_t group) {
    std::vector<T_RW_Item> v(255, Item(0, 0, 0, 0));
    v[0] = Item(Cmd_Block_Read, group, 0, 255);
    return v;
  };
  std::vector<T_RW_Item> mixed = {Item(Cmd_Read, 1, 1)};
  for (auto* b : {&mixed}) {
    auto b1 = block(5), b2 = block(6);
    b->insert(b->end(), b1.begin(), b1.end());
    b->push_back(Item(Cmd_Write, 1, 3, 1, 9));
    b->insert(b->end(), b2.begin(), b2.end());
  }
  const Case cases[] = {
      {"400 reads", reads, {2 + 181 * 3, 2 + 181 * 3, 2 + 38 * 3}},
      {"300 writes", writes, {2 + 207 * 7, 2 + 93 * 7}},
      {"read, block of 255, write, block of 255", mixed, {2 + 3 + 4 + 7, 2 + 4}},
      {"no items", {}, {2}},
  };
  for (Case c : cases) {
    SCOPED_TRACE(c.name);
    drive.clear_log();
    int32_t err = -1;
    EXPECT_EQ(Send(c.items, &err), KRV_OK);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(Received_Sizes(drive), c.sizes);
  }
}

TEST_F(Comm_Registers, ValuesStatusesAndItemError) {
  drive.set_register(1, 1, krv_sim::Register::int32(-7, -100, 100, 3));
  drive.set_register(1, 2, krv_sim::Register::int32(0, -100, 100, 0));
  drive.set_status(1, 3, krv_sim::St_Read_Only);
  for (int i = 0; i < 4; ++i) drive.set_register(2, uint8_t(i), krv_sim::Register::raw(uint32_t(100 + i)));
  std::vector<T_RW_Item> items = {Item(Cmd_Read, 1, 1), Item(Cmd_Read_Min, 1, 1), Item(Cmd_Read_Max, 1, 1),
                                  Item(Cmd_Read_Default, 1, 1), Item(Cmd_Write, 1, 2, 1, 55),
                                  Item(Cmd_Read, 1, 3, 1, 1234), Item(Cmd_Block_Read, 2, 0, 4), Item(0, 0, 0),
                                  Item(0, 0, 0), Item(0, 0, 0)};
  for (size_t i = 0; i < items.size(); ++i) {
    items[i].Status = 99;
    items[i].Par_Array_Index = int16_t(1000 + i);
    items[i].Par_Array_Axis = -2;
  }
  int32_t err = -1;
  ASSERT_EQ(Send(items, &err), KRV_OK);
  EXPECT_EQ(err, 1);
  const std::pair<int32_t, uint8_t> expected[] = {{-7, 0},  {-100, 0}, {100, 0}, {3, 0},   {55, 0},
                                                  {1234, 3}, {100, 0},  {101, 0}, {102, 0}, {103, 0}};
  for (size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(V(items[i].Value), expected[i].first) << i;
    EXPECT_EQ(V(items[i].Status), expected[i].second) << i;
    EXPECT_EQ(V(items[i].Par_Array_Index), int16_t(1000 + i));
    EXPECT_EQ(V(items[i].Par_Array_Axis), -2);
  }
  EXPECT_EQ(drive.value(1, 2), 55u);
}

TEST_F(Comm_Registers, PartialBlockLeavesTheRestUncovered) {
  // Registers 9..10 exist, 11 does not: the drive answers two of three.
  drive.set_unknown_registers_present(false);
  drive.set_register(4, 9, krv_sim::Register::raw(1));
  drive.set_register(4, 10, krv_sim::Register::raw(2));
  std::vector<T_RW_Item> items = {Item(Cmd_Block_Read, 4, 9, 3), Item(0, 0, 0, 0, -1), Item(0, 0, 0, 0, -1)};
  int32_t err = -1;
  ASSERT_EQ(Send(items, &err), KRV_OK);
  EXPECT_EQ(err, 1);
  EXPECT_EQ(V(items[0].Status), 0);
  EXPECT_EQ(V(items[1].Status), 0);
  EXPECT_NE(V(items[2].Status), 0);
  EXPECT_EQ(V(items[2].Value), -1);
}

TEST_F(Comm_Registers, BadItemsAreRefusedBeforeAnythingIsSent) {
  struct Case {
    const char* name;
    std::vector<T_RW_Item> items;
    int32_t result;
  };
  const Case cases[] = {
      {"unknown command", {Item(Cmd_Read, 1, 1), Item(9, 1, 1)}, KRV_Unknown_Command},
      {"command 0", {Item(0, 1, 1)}, KRV_Unknown_Command},
      {"block of 0", {Item(Cmd_Block_Read, 1, 1, 0)}, KRV_No_Registers},
      {"block past the end", {Item(Cmd_Block_Write, 1, 1, 3), Item(0, 0, 0)}, KRV_Lack_Of_Lines},
  };
  for (Case c : cases) {
    SCOPED_TRACE(c.name);
    drive.clear_log();
    EXPECT_EQ(Send(c.items), c.result);
    EXPECT_EQ(drive.received_count(), 0u);
  }
}

// ---------------------------------------------------------------- faults on the link

TEST_F(Comm_Registers, AnswersThatGoWrong) {
  struct Case {
    const char* name;
    Fault action;
    int count;  // times the fault fires (-1: always)
    int32_t result;
    size_t sends;
    krv_sim::Endpoint foreign{};
    krv_sim::Field field = krv_sim::Field::Group;
  };
  const Case cases[] = {
      {"no answer at all", Fault::Drop, -1, KRV_Timeout, 4},
      {"one answer lost, the resend recovers", Fault::Drop, 1, KRV_OK, 2},
      {"mismatching group, then the right answer", Fault::Mismatch, 1, KRV_OK, 2},
      {"mismatching item every time", Fault::Mismatch, -1, KRV_Timeout, 4, {}, krv_sim::Field::Item},
      {"unknown command in the answer", Fault::Unknown_Command, 1, KRV_Unknown_Command, 1},
      {"header only", Fault::Header_Only, 1, KRV_OK, 2},
      {"0-byte datagram", Fault::Empty, 1, KRV_OK, 2},
      {"1-byte datagram", Fault::One_Byte, 1, KRV_OK, 2},
      {"truncated record", Fault::Truncate, 1, KRV_OK, 2},
      {"wrong header", Fault::Wrong_Header, 1, KRV_OK, 2},
      {"extra records beyond the expected length", Fault::Extra_Records, -1, KRV_OK, 1},
      {"answer from a foreign host", Fault::Foreign_Source, 1, KRV_OK, 2, {krv_sim::ipv4(127, 0, 0, 99), 502}},
      {"answer from another port of the drive", Fault::Foreign_Source, 1, KRV_OK, 2, {0, 0}},
  };
  drive.set_register(1, 1, krv_sim::Register::raw(0x1234));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fault_Rule rule;
    rule.action = c.action;
    rule.count = c.count;
    rule.foreign = c.foreign;
    rule.field = c.field;
    Arm_Fault(drive, rule);
    std::vector<T_RW_Item> items = {Item(Cmd_Read, 1, 1, 1, -1)};
    items[0].Status = 77;
    const int32_t r = Send(items, nullptr, c.result == KRV_Timeout ? Unanswered : c.sends == 1 ? Answered : Mixed);
    EXPECT_EQ(r, c.result);
    drive.wait_received(c.sends, Sim_Wait);  // after a time-out the drive may not have taken the last send yet
    EXPECT_EQ(drive.received_count(), c.sends);
    if (c.result == KRV_OK) {
      EXPECT_EQ(V(items[0].Value), 0x1234);
      EXPECT_EQ(V(items[0].Status), 0);
    } else {  // nothing written into the caller's items
      EXPECT_EQ(V(items[0].Value), -1);
      EXPECT_EQ(V(items[0].Status), 77);
    }
  }
}

TEST_F(Comm_Registers, MismatchesRestartTheClockAtMostFourTimesPerSend) {
  // The first request is answered with a mismatch, and again every 200 ms;
  // the resend gets the right answer. Each of the first four mismatches
  // restarts the 600 ms clock, later ones do not: the resend leaves one
  // time-out after the fourth mismatch left the drive (later when the
  // library ran late), before one time-out after the fifth. A library late
  // by less than the pace still shows four restarts; a fifth mismatch would
  // have to come 400 ms late to hide a fifth restart. A loaded machine may
  // still push a run past that, so a run that shows otherwise, or whose
  // mismatches did not leave at their pace, is made again.
  constexpr int Pace_ms = 200;
  constexpr int Copies = 9;
  constexpr uint32_t Timeout = 600;
  constexpr int Attempts = 3;
  using Ms = std::chrono::milliseconds;
  const auto timeout = Ms(Timeout);
  drive.set_register(1, 1, krv_sim::Register::raw(0x55));
  Ms after_fourth{0}, after_fifth{0};  // from those mismatches to the resend
  bool paced_right = false;
  for (int attempt = 0; attempt < Attempts; ++attempt) {
    Fault_Rule wrong;
    wrong.action = Fault::Mismatch;
    wrong.count = 1;
    Fault_Rule paced;
    paced.action = Fault::Duplicate;
    paced.count = 1;
    paced.copies = Copies;
    paced.copy_interval_ms = Pace_ms;
    Arm_Fault(drive, wrong);
    drive.add_fault(paced);
    std::vector<T_RW_Item> items = {Item(Cmd_Read, 1, 1)};
    ASSERT_EQ(Send(items, nullptr, Timeout), KRV_OK);
    EXPECT_EQ(V(items[0].Value), 0x55);
    const std::vector<krv_sim::Log_Entry> requests = drive.received();
    ASSERT_EQ(requests.size(), 2u);
    const auto resend = requests[1].time;
    // The mismatching answers that left before the resend, in the order they left.
    std::vector<std::chrono::steady_clock::time_point> mismatches;
    for (const krv_sim::Log_Entry& e : drive.sent())
      if (e.time < resend) mismatches.push_back(e.time);
    std::sort(mismatches.begin(), mismatches.end());
    ASSERT_GE(mismatches.size(), 5u);
    paced_right = true;
    for (size_t i = 1; i < 5; ++i)
      paced_right = paced_right && mismatches[i] - mismatches[i - 1] < Ms(Pace_ms + Pace_ms / 2);
    after_fourth = std::chrono::duration_cast<Ms>(resend - mismatches[3]);
    after_fifth = std::chrono::duration_cast<Ms>(resend - mismatches[4]);
    if (paced_right && after_fourth >= timeout && after_fifth < timeout) break;
    // The copies still on their way must not reach the next attempt: the
    // drive sends the last one before it answers this read.
    ASSERT_TRUE(drive.wait_sent(size_t(Copies) + 2, Sim_Wait));
    drive.clear_faults();
    ASSERT_EQ(Send(items, nullptr, Timeout), KRV_OK);
  }
  EXPECT_TRUE(paced_right) << "the drive did not keep the pace";
  EXPECT_GE(after_fourth, timeout) << "four restarts";
  EXPECT_LT(after_fifth, timeout) << "not five";
}

TEST_F(Comm_Registers, DatagramsWithoutTheHeaderAreNoAnswers) {
  // The right answer leaves 130 ms after the request, after the 100 ms
  // time-out; datagrams without the header come before it every 30 ms. They
  // must not restart the clock: the request is sent again at 100 ms.
  const std::pair<const char*, std::vector<uint8_t>> junk[] = {
      {"0-byte datagrams", {}},
      {"1-byte datagrams", {0x52}},
      {"wrong header", {0x4B, 0x52, Cmd_Read, 1, 1, 0, 0x55, 0, 0, 0}},
  };
  drive.set_register(1, 1, krv_sim::Register::raw(0x55));
  for (const auto& [name, bytes] : junk) {
    SCOPED_TRACE(name);
    Fault_Rule late;
    late.action = Fault::Delay;
    late.delay_ms = 130;
    late.count = 1;
    Fault_Rule paced;
    paced.action = Fault::Duplicate;
    paced.count = 1;
    paced.copies = 3;
    paced.copy_interval_ms = 30;
    paced.copy_bytes = bytes;
    Arm_Fault(drive, late);
    drive.add_fault(paced);
    std::vector<T_RW_Item> items = {Item(Cmd_Read, 1, 1)};
    EXPECT_EQ(Send(items, nullptr, 100), KRV_OK);
    EXPECT_EQ(V(items[0].Value), 0x55);
    EXPECT_EQ(drive.received_count(), 2u);
    // The late answer must not reach the next case: once it has left, one more
    // exchange makes sure the library has seen it.
    ASSERT_TRUE(drive.wait_sent(5, Sim_Wait));
    std::vector<T_RW_Item> other = {Item(Cmd_Read, 2, 2)};
    EXPECT_EQ(Send(other), KRV_OK);
  }
}

TEST_F(Comm_Registers, ForeignHostCannotConfirmAWrite) {
  Fault_Rule rule;
  rule.action = Fault::Foreign_Source;
  drive.add_fault(rule);  // every answer comes from 127.0.0.99
  std::vector<T_RW_Item> items = {Item(Cmd_Write, 1, 1, 1, 5)};
  EXPECT_EQ(Send(items, nullptr, Short_Timeout_ms), KRV_Timeout);
}

// Works on the interface object itself, to know when the stale answer has
// reached the library's socket before the next request goes out.
TEST(Comm_Interface, StaleAnswersDoNotCompleteTheNextRequest) {
  krv_sim::DriveSim drive{1};
  std::unique_ptr<krl::TComm_Interface> itf = krl::TComm_Interface::Create();
  ASSERT_TRUE(itf);
  ASSERT_EQ(itf->Open_Connection("lo"), 0);
  auto read = [&](uint32_t timeout) {
    T_RW_Item it = Item(Cmd_Read, 1, 1);
    int32_t err = 0;
    EXPECT_EQ(itf->Send_Buffer(&it, 1, Drive_IP(1), &err, timeout), KRV_OK);
    return it.Value;
  };
  // The late answer misses the first send's window and the resend is
  // answered; the duplicated one is answered at once.
  struct Case {
    const char* name;
    Fault action;
    int delay_ms;
    uint32_t timeout;
  };
  const Case cases[] = {{"late answer", Fault::Delay, 3 * int(Mixed), Mixed},
                        {"duplicate", Fault::Duplicate, 0, Answered}};
  // The counts are totals: the library's since its first read aimed the
  // socket at the drive, the drive's since it started. A count taken at the
  // start of a case could miss the answer to the case before: the receive
  // thread counts a datagram after it has handed it over, and the read that
  // took it may return first.
  size_t copies = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    drive.set_register(1, 1, krv_sim::Register::raw(111));
    Fault_Rule rule;
    rule.action = c.action;
    rule.delay_ms = c.delay_ms;
    rule.count = 1;
    drive.clear_faults();
    drive.add_fault(rule);
    EXPECT_EQ(read(c.timeout), 111);
    if (c.action == Fault::Duplicate) ++copies;
    // Every request the library sent has reached the drive (on a loaded
    // machine a resend may still be on its way when the read has its answer)
    // and been answered (the duplicated one twice), and every answer has
    // reached the library.
    auto all_in = [&] {
      return drive.received_count() >= size_t(itf->Datagrams_Sent()) &&
             drive.sent_count() >= drive.received_count() + copies &&
             itf->Datagrams_Received() >= int32_t(drive.sent_count());
    };
    const auto limit = std::chrono::steady_clock::now() + Sim_Wait;
    while (!all_in() && std::chrono::steady_clock::now() < limit) std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(all_in());
    drive.set_value(1, 1, 222);
    EXPECT_EQ(read(Answered), 222);
  }
}

TEST_F(Comm_Registers, NoWritesAfterTheCallReturned) {
  // Every answer is held back long after its call gave up. A run only counts
  // when the first answer left after the call returned; on a loaded machine
  // the call may still be running then, and the run is made again.
  constexpr int Attempts = 5;
  drive.set_register(1, 1, krv_sim::Register::raw(9));
  bool measured = false;
  for (int attempt = 0; attempt < Attempts && !measured; ++attempt) {
    Fault_Rule late;
    late.action = Fault::Delay;
    late.delay_ms = 10 * int(Short_Timeout_ms);  // four sends take four time-outs
    Arm_Fault(drive, late);
    std::vector<T_RW_Item> items = {Item(Cmd_Read, 1, 1, 1, -1)};
    items[0].Status = 77;
    const int32_t r = Send(items, nullptr, Short_Timeout_ms);
    const auto returned = std::chrono::steady_clock::now();
    ASSERT_TRUE(drive.wait_sent(4, Sim_Wait));  // all four answers arrive now
    drive.clear_faults();
    std::vector<T_RW_Item> other = {Item(Cmd_Read, 2, 2)};
    EXPECT_EQ(Send(other), KRV_OK);  // the receive thread has seen the late answers
    const std::vector<krv_sim::Log_Entry> answers = drive.sent();
    ASSERT_GE(answers.size(), 4u);
    if (answers.front().time <= returned) continue;  // an answer came in time
    measured = true;
    EXPECT_EQ(r, KRV_Timeout);
    EXPECT_EQ(V(items[0].Value), -1);
    EXPECT_EQ(V(items[0].Status), 77);
  }
  EXPECT_TRUE(measured) << "every answer left before its call returned";
}

TEST_F(Comm_Registers, AnswerBeforeTheDeadlineCountsAtTenMilliseconds) {
  // As many writes as there are sends: each write goes out once, not four times.
  // Counting the slice before waiting would never take an answer at 10 ms:
  // every write would go out four times and end with 3. One write that goes
  // out once is enough; a loaded machine may hold many back.
  constexpr int Writes = 200;
  int once = 0;
  for (int i = 0; i < Writes && once == 0; ++i) {
    drive.clear_log();
    std::vector<T_RW_Item> items = {Item(Cmd_Write, 1, 1, 1, i)};
    if (Send(items, nullptr, 10) == KRV_OK && drive.received_count() == 1) ++once;
  }
  EXPECT_GT(once, 0);
}

TEST_F(Comm_Registers, ReAimingAtAnotherDrive) {
  krv_sim::DriveSim drive2{2};
  drive2.set_unknown_registers_present(true);
  drive.set_register(1, 1, krv_sim::Register::raw(1));
  drive2.set_register(1, 1, krv_sim::Register::raw(2));
  const int order[] = {1, 2, 2, 1};
  for (int n : order) {
    T_RW_Item it = Item(Cmd_Read, 1, 1);
    int32_t err = -1;
    ASSERT_EQ(Send_Buffer(&it, 1, Drive_IP(n), &err, Answered), KRV_OK);
    EXPECT_EQ(V(it.Value), n);
  }
  // the library's socket is bound to lo's address
  for (const auto& e : drive.received()) EXPECT_EQ(e.source.ip, krv_sim::ipv4(127, 0, 0, 1));
}

TEST_F(Comm_Registers, ArgumentsAreRefused) {
  int32_t err = 0;
  T_RW_Item it = Item(Cmd_Read, 1, 1);
  EXPECT_EQ(Send_Buffer(nullptr, 1, Drive_IP(1), &err, Timeout_ms), KRV_No_Registers);
  EXPECT_EQ(Send_Buffer(&it, 1, Drive_IP(1), nullptr, Timeout_ms), KRV_No_Registers);
  EXPECT_EQ(Send_Buffer(&it, 1, 0, &err, Timeout_ms), KRV_Send_Failed);  // 0.0.0.0 is nobody
  EXPECT_EQ(Send_Device_Detect_Buffer(nullptr, 4, 10), KRV_No_Registers);
  T_Detect_Entry e{};
  EXPECT_EQ(Send_Device_Detect_Buffer(&e, -1, 10), KRV_No_Registers);
  EXPECT_EQ(drive.received_count(), 0u);
  // the refused address left the connection as it was
  EXPECT_EQ(Send_Buffer(&it, 1, Drive_IP(1), &err, Answered), KRV_OK);
}

// ---------------------------------------------------------------- debug

TEST_F(Comm_Registers, DebugExchange) {
  std::vector<uint8_t> data(1495);
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7);
  std::vector<uint8_t> answer(1495, 0xCC);
  int32_t n = -1;
  struct Case {
    int32_t length;
    int32_t result;
  };
  for (Case c : {Case{0, KRV_OK}, Case{5, KRV_OK}, Case{1495, KRV_OK}}) {
    SCOPED_TRACE(c.length);
    ASSERT_EQ(Send_Debug(data.data(), c.length, answer.data(), &n, Drive_IP(1), Answered), c.result);
    ASSERT_EQ(n, c.length);
    EXPECT_TRUE(std::equal(data.begin(), data.begin() + n, answer.begin()));
  }
  drive.clear_log();
  for (int32_t bad : {-1, 1496, 100000}) EXPECT_EQ(Send_Debug(data.data(), bad, answer.data(), &n, Drive_IP(1), 50),
                                                   KRV_No_Registers);
  EXPECT_EQ(Send_Debug(data.data(), 1, nullptr, &n, Drive_IP(1), 50), KRV_No_Registers);
  EXPECT_EQ(Send_Debug(data.data(), 1, answer.data(), nullptr, Drive_IP(1), 50), KRV_No_Registers);
  EXPECT_EQ(drive.received_count(), 0u);
  // a drive's own debug answer, and a drive that does not answer: 4 sends, then 3
  drive.set_debug_answer(std::vector<uint8_t>{1, 2, 3});
  ASSERT_EQ(Send_Debug(data.data(), 10, answer.data(), &n, Drive_IP(1), Answered), KRV_OK);
  EXPECT_EQ(n, 3);
  drive.clear_log();
  drive.set_silent(true);
  EXPECT_EQ(Send_Debug(data.data(), 10, answer.data(), &n, Drive_IP(1), Unanswered), KRV_Timeout);
  drive.wait_received(4, Sim_Wait);
  EXPECT_EQ(drive.received_count(), 4u);
}

// A debug request takes only a debug answer: any other answer from the drive
// lets the wait run on to its time-out, and the request sends again.
TEST_F(Comm_Registers, OnlyADebugAnswerEndsTheDebugWait) {
  struct Case {
    const char* name;
    Fault action;
  };
  const Case cases[] = {
      {"not a debug record", Fault::Unknown_Command},
      {"debug record cut within its head", Fault::Truncate},
      {"header only", Fault::Header_Only},
      {"no header", Fault::One_Byte},
      {"wrong header", Fault::Wrong_Header},
  };
  const uint8_t data[4] = {1, 2, 3, 4};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fault_Rule rule;
    rule.action = c.action;
    rule.keep_bytes = 5;  // Truncate: the header and 3 bytes of the record's head
    Arm_Fault(drive, rule);
    uint8_t answer[8] = {};
    int32_t n = -1;
    EXPECT_EQ(Send_Debug(data, 4, answer, &n, Drive_IP(1), Unanswered), KRV_Timeout);
    EXPECT_EQ(n, 0);
    drive.wait_received(4, Sim_Wait);
    EXPECT_EQ(drive.received_count(), 4u);
  }
}

// An answer to an earlier request that comes after that request's time-out
// is no answer to a debug request sent meanwhile. The drive answers
// everything 150 ms late: the PLC request gives up after 40 ms, the debug
// request that follows at once must wait past the PLC answer for its own.
TEST_F(Comm_Registers, ALateAnswerOfAnotherKindDoesNotEndADebugRequest) {
  Fault_Rule late;
  late.action = Fault::Delay;
  late.delay_ms = 150;
  struct Case {
    const char* name;
    uint8_t command;
  };
  for (const Case c : {Case{"PLC read", Cmd_PLC_Read}, Case{"PLC write", Cmd_PLC_Write}}) {
    SCOPED_TRACE(c.name);
    Arm_Fault(drive, late);
    uint8_t plc[4] = {1, 2, 3, 4};
    int32_t done = -1;
    EXPECT_EQ(Send_PLC_Mem(c.command, 0, plc, 4, &done, Drive_IP(1), Unanswered), KRV_Timeout);
    const uint8_t ping[4] = {'P', 'I', 'N', 'G'};
    uint8_t answer[8] = {};
    int32_t n = -1;
    EXPECT_EQ(Send_Debug(ping, 4, answer, &n, Drive_IP(1), Answered), KRV_OK);
    ASSERT_EQ(n, 4) << "another answer ended the debug request";
    EXPECT_TRUE(std::equal(ping, ping + 4, answer));
    ASSERT_TRUE(drive.wait_sent(2, Sim_Wait));  // the PLC answer has gone, and nothing waits for the next case
  }
}
