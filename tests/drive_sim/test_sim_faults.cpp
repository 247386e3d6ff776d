// Every fault rule of the simulated drive, the rules' triggers and the datagram log.
#include "Raw_Client.h"
#include "Sim_Faults.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <thread>

using namespace krv_sim;
using namespace krv_sim_test;
using namespace std::chrono_literals;

namespace {


// Each test gets a fresh drive with index 1 and its own client; registers (1,0), (1,1) and (1,2)
// start at 100, 200 and 300 with limits -1000 and 1000 and default 5, and two words are stored
// from address 10.
class Sim_Faults : public ::testing::Test {
 protected:
  // Tests that loop over cases call this again between cases, so a case that wrote a register
  // starts from these values.
  void SetUp() override {
    drive.set_register(1, 0, Register::int32(100, -1000, 1000, 5));
    drive.set_register(1, 1, Register::int32(200, -1000, 1000, 5));
    drive.set_register(1, 2, Register::int32(300, -1000, 1000, 5));
    drive.write_words(10, {1, 2});
  }
  // The answer to the marker request; proves that nothing else came before it.
  void expect_marker_next() {
    // receive hands back the next datagram whatever it is, so a late, duplicated or extra answer
    // still waiting would be compared here instead of the marker's answer and fail.
    auto a = client.exchange(drive.address(), marker);
    ASSERT_TRUE(a);
    EXPECT_EQ(*a, marker_answer);
  }
  DriveSim drive{1};
  Raw_Client client;
  const Bytes read0 = req({read_rec(1, 0)});
  const Bytes read0_answer = cat({H, {1, 1, 0, 0}, le32(100)});
  // The marker reads (1,2), a register none of the rules in these tests names, so it passes
  // untouched.
  const Bytes marker = req({read_rec(1, 2)});
  const Bytes marker_answer = cat({H, {1, 1, 2, 0}, le32(300)});
};

// Rules that turn one answer into another (single datagram).
struct Shape_Case {
  // Shown by SCOPED_TRACE so a failure names its case.
  const char* name;
  Fault_Rule rule;
  // Sent as one datagram; answer is the exact byte sequence expected back.
  Bytes request;
  Bytes answer;
};

// Leaves every other field at its default; the cases below rely on those defaults letting the rule
// fire on the very next request it sees.
Fault_Rule rule(Fault f) {
  Fault_Rule r;
  r.action = f;
  return r;
}
Fault_Rule mismatch(Field f) {
  Fault_Rule r = rule(Fault::Mismatch);
  r.field = f;
  return r;
}

TEST_F(Sim_Faults, RulesThatChangeTheAnswer) {
  // A negative keep counts from the end: -1 drops the last byte of the 10-byte answer, while 5
  // keeps the two header bytes and the first three record bytes.
  auto truncate = [](int keep) {
    Fault_Rule r = rule(Fault::Truncate);
    r.keep_bytes = keep;
    return r;
  };
  // With extra set, these bytes are appended as given; the "extra copy" case leaves it empty and
  // gets a copy of the last record instead.
  Fault_Rule extra = rule(Fault::Extra_Records);
  extra.extra = {1, 9, 9, 0, 1, 2, 3, 4};
  Fault_Rule unknown = rule(Fault::Unknown_Command);
  unknown.unknown_command = 77;
  // Bound to (1,1) only: in a two-read request the (1,0) record keeps status 0 and its value,
  // while the (1,1) record shrinks to four bytes carrying status 3 and no value.
  Fault_Rule status_on_reg = rule(Fault::Status);
  status_on_reg.reg = std::make_pair(uint8_t(1), uint8_t(1));
  status_on_reg.status = 3;
  // Without a register this rule hits whatever request comes, here the word read, whose answer
  // keeps its values but carries status 9.
  Fault_Rule status_all = rule(Fault::Status);
  status_all.status = 9;

  const Bytes two = req({read_rec(1, 0), read_rec(1, 1)});
  const Bytes two_answer = cat({H, {1, 1, 0, 0}, le32(100), {1, 1, 1, 0}, le32(200)});
  // Command 11 for 2 words from address 10, the words stored in SetUp; the answer echoes the
  // fields, adds a status byte and then one 32-bit value per word.
  const Bytes words = req({{11, 10, 0, 2}});
  // The PLC read carries a 32-bit address 0x100 and a 16-bit length 2; the write adds a 0 byte and
  // the two data bytes 5 and 6.
  const Bytes plc_read = req({cat({{31}, le32(0x100), le16(2)})});
  const Bytes plc_write = req({cat({{30}, le32(0x100), le16(2), {0}, {5, 6}})});
  // In "status on block" the block of three from (1,0) stops at the refused (1,1): the answer
  // holds status 3, a count of 1 and only the value 100. Count mismatches raise the count by one
  // and pad a zero value; the address mismatches add one, as 10 to 11 and 0x100 to 0x101.
  const std::vector<Shape_Case> cases = {
      {"header only", rule(Fault::Header_Only), read0, H},
      {"empty", rule(Fault::Empty), read0, {}},
      {"one byte", rule(Fault::One_Byte), read0, {0x52}},
      {"truncate by one", truncate(-1), read0, Bytes(read0_answer.begin(), read0_answer.end() - 1)},
      {"truncate to 5", truncate(5), read0, Bytes(read0_answer.begin(), read0_answer.begin() + 5)},
      {"wrong header", rule(Fault::Wrong_Header), read0, cat({{0x4B, 0x52, 1, 1, 0, 0}, le32(100)})},
      {"unknown command", unknown, read0, cat({H, {77, 1, 0, 0}, le32(100)})},
      {"extra given", extra, read0, cat({read0_answer, extra.extra})},
      {"extra copy", rule(Fault::Extra_Records), two, cat({two_answer, {1, 1, 1, 0}, le32(200)})},
      {"status on one register", status_on_reg, two, cat({H, {1, 1, 0, 0}, le32(100), {1, 1, 1, 3}})},
      {"status on block", status_on_reg, req({{3, 1, 0, 3}}), cat({H, {3, 1, 0, 3, 1}, le32(100)})},
      {"status on write", status_on_reg, req({write_rec(1, 1, 7)}), cat({H, {2, 1, 1, 3}})},
      {"status on words", status_all, words, cat({H, {11, 10, 0, 9, 2}, le32(1), le32(2)})},
      {"mismatch group", mismatch(Field::Group), two, cat({H, {1, 2, 0, 0}, le32(100), {1, 1, 1, 0}, le32(200)})},
      {"mismatch item", mismatch(Field::Item), read0, cat({H, {1, 1, 1, 0}, le32(100)})},
      {"mismatch command", mismatch(Field::Command), read0, cat({H, {2, 1, 0, 0}, le32(100)})},
      {"mismatch block count", mismatch(Field::Count), req({{3, 1, 0, 1}}),
       cat({H, {3, 1, 0, 0, 2}, le32(100), le32(0)})},
      {"mismatch word address", mismatch(Field::Address), words, cat({H, {11, 11, 0, 0, 2}, le32(1), le32(2)})},
      {"mismatch word count", mismatch(Field::Count), words, cat({H, {11, 10, 0, 0, 3}, le32(1), le32(2), le32(0)})},
      {"mismatch PLC address", mismatch(Field::Address), plc_read, cat({H, {31}, le32(0x101), {0}, le16(2), {0, 0}})},
      {"mismatch PLC length", mismatch(Field::Length), plc_write, cat({H, {30}, le32(0x100), {0}, le16(3)})},
      {"mismatch message index", mismatch(Field::Address), req({{41, 4, 1}}), cat({H, {41, 5, 1, 0}, Bytes(256)})},
  };
  // Each case must fire its rule exactly once and leave nothing queued behind its answer, which
  // the marker then checks.
  for (const Shape_Case& c : cases) {
    SCOPED_TRACE(c.name);
    drive.clear_faults();
    SetUp();
    int id = drive.add_fault(c.rule);
    auto a = client.exchange(drive.address(), c.request);
    ASSERT_TRUE(a);
    EXPECT_EQ(*a, c.answer);
    EXPECT_EQ(drive.fault_hits(id), 1);
    drive.clear_faults();
    expect_marker_next();
  }
}

// The ready-made rules the program's tests use.
TEST_F(Sim_Faults, ReadyMadeRules) {
  // Five records: the value, minimum, maximum and default of (1,1), then the maximum of (1,0),
  // which no rule names and so shows the refusal stays on its register.
  const Bytes limits = req({read_rec(1, 1), read_rec(1, 1, Cmd_Read_Min), read_rec(1, 1, Cmd_Read_Max),
                            read_rec(1, 1, Cmd_Read_Default), read_rec(1, 0, Cmd_Read_Max)});
  // Builds the expected answer with one refused command: that record carries the given status and
  // no value, each other record its value, e.g. uint32_t(-1000) for the minimum.
  auto limits_answer = [](uint8_t refused, uint8_t status) {
    const std::pair<uint8_t, uint32_t> recs[] = {
        {Cmd_Read, 200}, {Cmd_Read_Min, uint32_t(-1000)}, {Cmd_Read_Max, 1000}, {Cmd_Read_Default, 5}};
    Bytes a = H;
    for (auto [cmd, v] : recs) {
      if (cmd == refused) {
        a.insert(a.end(), {cmd, 1, 1, status});
      } else {
        a.insert(a.end(), {cmd, 1, 1, 0});
        Bytes le = le32(v);
        a.insert(a.end(), le.begin(), le.end());
      }
    }
    return cat({a, {Cmd_Read_Max, 1, 0, 0}, le32(1000)});
  };
  const Bytes read_and_write = req({read_rec(1, 1), write_rec(1, 1, 7)});
  // "status on writes only" answers the read with 200 while the write gets 9; the wrong-answer
  // rules move the item from 0 to 1 by default or, for writes, the group from 1 to 2.
  const std::vector<Shape_Case> cases = {
      {"refused minimum", refused_limit(Cmd_Read_Min, 1, 1), limits, limits_answer(Cmd_Read_Min, St_Absent)},
      {"refused maximum", refused_limit(Cmd_Read_Max, 1, 1, St_Malformed), limits,
       limits_answer(Cmd_Read_Max, St_Malformed)},
      {"refused default", refused_limit(Cmd_Read_Default, 1, 1), limits, limits_answer(Cmd_Read_Default, St_Absent)},
      {"status on every command", status_on(1, 1, St_Read_Only), read_and_write,
       cat({H, {1, 1, 1, St_Read_Only}, {2, 1, 1, St_Read_Only}})},
      {"status on writes only", status_on(1, 1, 9, Cmd_Write), read_and_write,
       cat({H, {1, 1, 1, 0}, le32(200), {2, 1, 1, 9}})},
      {"status on block reads only", status_on(1, 1, 2, Cmd_Block_Read), req({{3, 1, 0, 3}, read_rec(1, 1)}),
       cat({H, {3, 1, 0, 2, 1}, le32(100), {1, 1, 1, 0}, le32(200)})},
      {"wrong answer", wrong_answer(), read0, cat({H, {1, 1, 1, 0}, le32(100)})},
      {"wrong answer to writes", wrong_answer(Field::Group, Cmd_Write), req({write_rec(1, 0, 1)}),
       cat({H, {2, 2, 0, 0}})},
  };
  for (const Shape_Case& c : cases) {
    SCOPED_TRACE(c.name);
    // No clear_faults here: the previous case's rule is removed before the marker check below.
    SetUp();
    int id = drive.add_fault(c.rule);
    auto a = client.exchange(drive.address(), c.request);
    ASSERT_TRUE(a);
    EXPECT_EQ(*a, c.answer);
    EXPECT_EQ(drive.fault_hits(id), 1);
    drive.clear_faults();
    expect_marker_next();
    // Two cases refuse a write of 7 to (1,1), so this shows a refused write leaves the register at
    // 200.
    EXPECT_EQ(drive.value(1, 1), 200u);  // refused writes change nothing
  }
}

TEST_F(Sim_Faults, VanishAfterSomeRequests) {
  const Bytes detect{0x52, 0x4B, 1, 0, 12};
  // k is the number of requests answered before the drive vanishes: 0 makes the very next request
  // the trigger.
  for (int k : {0, 1, 3}) {
    SCOPED_TRACE(k);
    drive.clear_faults();
    int id = drive.add_fault(vanish_after(k));
    for (int j = 0; j < k; ++j) EXPECT_EQ(client.exchange(drive.address(), read0), read0_answer) << j;
    // Clears the log so the three datagrams below are counted from zero.
    drive.clear_log();
    client.send(drive.address(), read0);
    client.send(Endpoint{0xFFFFFFFFu, 502}, detect);  // not even the detection
    client.send(drive.address(), marker);
    // All three are heard, yet sent_count stays 0, so after vanishing the drive answers neither
    // unicast nor broadcast.
    ASSERT_TRUE(drive.wait_received(3, 5s));
    EXPECT_FALSE(drive.present());
    EXPECT_EQ(drive.sent_count(), 0u);
    EXPECT_EQ(drive.fault_hits(id), 1);
    // The hit count stays 1 after two more answered requests, so the rule does not fire a second
    // time.
    drive.reappear();  // back for good: the rule fired its once
    expect_marker_next();
    expect_marker_next();
    EXPECT_EQ(drive.fault_hits(id), 1);
  }
}

// The table gives the trigger: skip matching requests first, then act on every every-th one, at
// most count times (-1 without end). For skip 3, every 2 and count 2, requests 1 to 3 pass, 5 and
// 7 are dropped and 8 passes.
TEST_F(Sim_Faults, DropAndTriggers) {
  struct T {
    const char* name;
    int skip, every, count;
    std::vector<bool> answered;  // for 8 requests in a row
  } cases[] = {
      {"every answer", 0, 1, -1, {false, false, false, false, false, false, false, false}},
      {"next 2", 0, 1, 2, {false, false, true, true, true, true, true, true}},
      {"every 3rd", 0, 3, -1, {true, true, false, true, true, false, true, true}},
      {"every 2nd after 3, twice", 3, 2, 2, {true, true, true, true, false, true, false, true}},
  };
  for (const T& c : cases) {
    SCOPED_TRACE(c.name);
    drive.clear_faults();
    Fault_Rule r = rule(Fault::Drop);
    r.reg = std::make_pair(uint8_t(1), uint8_t(0));
    r.skip = c.skip;
    r.every = c.every;
    r.count = c.count;
    int id = drive.add_fault(r);
    // Compared with fault_hits at the end, so a hit is counted only when a request is actually
    // dropped.
    int dropped = 0;
    for (bool answered : c.answered) {
      client.send(drive.address(), read0);
      if (answered) {
        auto a = client.receive();
        ASSERT_TRUE(a);
        EXPECT_EQ(a->bytes, read0_answer);
      } else {
        ++dropped;
      }
      expect_marker_next();  // the marker does not match the rule
    }
    EXPECT_EQ(drive.fault_hits(id), dropped);
  }
}

TEST_F(Sim_Faults, RulesMatchCommandAndRegister) {
  // The rule needs the write command and register (1,1) together in the same record.
  Fault_Rule r = rule(Fault::Drop);
  r.command = Cmd_Write;
  r.reg = std::make_pair(uint8_t(1), uint8_t(1));
  drive.add_fault(r);
  // A read of the register and a write of another pass; a block write over it is dropped.
  EXPECT_EQ(client.exchange(drive.address(), req({read_rec(1, 1)})), cat({H, {1, 1, 1, 0}, le32(200)}));
  // A write of (1,0) matches the command but not the register, so it is answered.
  EXPECT_EQ(client.exchange(drive.address(), req({write_rec(1, 0, 1)})), cat({H, {2, 1, 0, 0}}));
  // This write of 1 to (1,1) is dropped but still applied, which is why the read in the next
  // request returns 1, not 200.
  client.send(drive.address(), req({write_rec(1, 1, 1)}));
  expect_marker_next();
  // One record must hold both: a write of another register beside a read of this one passes.
  EXPECT_EQ(client.exchange(drive.address(), req({write_rec(1, 0, 1), read_rec(1, 1)})),
            cat({H, {2, 1, 0, 0}, {1, 1, 1, 0}, le32(1)}));
  // Command 4 writes 1 to (1,0) and 2 to (1,1); it is not Cmd_Write, so the rule lets it through.
  client.send(drive.address(), req({cat({{4, 1, 0, 2}, le32(1), le32(2)})}));
  // command 4 is not command 2: answered
  EXPECT_EQ(client.receive()->bytes, cat({H, {4, 1, 0, 0, 2}}));
  // The same rule object with the block-write command now matches the same block write, and it is
  // dropped.
  r.command = Cmd_Block_Write;
  drive.clear_faults();
  drive.add_fault(r);
  client.send(drive.address(), req({cat({{4, 1, 0, 2}, le32(1), le32(2)})}));
  expect_marker_next();
  // The dropped write still happened.
  EXPECT_EQ(drive.value(1, 1), 2u);
}

TEST_F(Sim_Faults, DuplicateAndReplay) {
  Fault_Rule dup = rule(Fault::Duplicate);
  // Two copies plus the answer itself make three identical datagrams; count 1 lets the marker
  // through unchanged.
  dup.copies = 2;
  dup.count = 1;
  drive.add_fault(dup);
  client.send(drive.address(), read0);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(client.receive()->bytes, read0_answer);
  expect_marker_next();

  // copies of other bytes at a fixed pace from the request on, before the answer itself
  drive.clear_faults();
  Fault_Rule late = rule(Fault::Delay);
  late.delay_ms = 150;
  late.count = 1;
  // dup still has count 1 from above; now it sends three copies of the single byte 0x52 at 40, 80
  // and 120 ms after the request, while the real answer is held back 150 ms.
  dup.copies = 3;
  dup.copy_interval_ms = 40;
  dup.copy_bytes = Bytes{0x52};
  drive.add_fault(late);
  drive.add_fault(dup);
  const auto sent = std::chrono::steady_clock::now();
  client.send(drive.address(), read0);
  for (int k = 1; k <= 4; ++k) {
    auto a = client.receive();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->bytes, k < 4 ? Bytes{0x52} : read0_answer) << k;
    EXPECT_GE(std::chrono::steady_clock::now() - sent, k < 4 ? k * 40ms : 150ms) << k;
  }
  expect_marker_next();

  drive.clear_faults();
  Fault_Rule replay = rule(Fault::Replay);
  replay.reg = std::make_pair(uint8_t(1), uint8_t(1));
  drive.add_fault(replay);
  // The answer to read0 becomes the last one the drive sent.
  client.exchange(drive.address(), read0);
  // Without replay_back set, the read of (1,1) gets the answer sent just before it instead of its
  // own.
  EXPECT_EQ(client.exchange(drive.address(), req({read_rec(1, 1)})), read0_answer);  // the earlier answer
  replay.replay_back = 3;  // marker, (1,1) , read0 ... three back from this request
  drive.clear_faults();
  drive.add_fault(replay);
  expect_marker_next();
  EXPECT_EQ(client.exchange(drive.address(), req({read_rec(1, 1)})), read0_answer);
}

// Only read0 is delayed, so the marker sent after it is answered first.
TEST_F(Sim_Faults, DelayLetsTheNextAnswerOvertake) {
  Fault_Rule r = rule(Fault::Delay);
  r.delay_ms = 1500;
  r.reg = std::make_pair(uint8_t(1), uint8_t(0));
  drive.add_fault(r);
  client.send(drive.address(), read0);
  expect_marker_next();                                // answered at once
  EXPECT_EQ(client.receive()->bytes, read0_answer);    // the late answer lands afterwards
  // Waiting for both answers before taking the log keeps it at four entries: the two requests, the
  // marker's answer and finally the late read0 answer.
  ASSERT_TRUE(drive.wait_sent(2, 5s));
  auto log = drive.log();
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[3].bytes, read0_answer);
  EXPECT_GE(log[3].time - log[0].time, 1500ms);
}

TEST_F(Sim_Faults, ForeignSource) {
  // An ip of 0 in foreign makes the drive answer from its own address on another port than 502.
  struct F {
    const char* name;
    Endpoint from;
  } cases[] = {
      {"foreign address", {ipv4(127, 0, 0, 99), 502}},
      {"own address, other port", {0, 0}},
  };
  for (const F& c : cases) {
    SCOPED_TRACE(c.name);
    drive.clear_faults();
    Fault_Rule r = rule(Fault::Foreign_Source);
    r.foreign = c.from;
    r.count = 1;
    drive.add_fault(r);
    client.send(drive.address(), read0);
    auto a = client.receive();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->bytes, read0_answer);
    if (c.from.ip) {
      EXPECT_EQ(a->from, c.from);
    } else {
      EXPECT_EQ(a->from.ip, drive.address().ip);
      EXPECT_NE(a->from.port, 502);
    }
    // The log records the endpoint the answer really left from, not the drive's own.
    EXPECT_EQ(drive.sent().back().source, a->from);
    // count 1 gives exactly one answer, so nothing else may be waiting.
    auto m = client.receive(0);
    EXPECT_FALSE(m);
    expect_marker_next();
  }
}

TEST_F(Sim_Faults, SilenceAfterRestartWrite) {
  // The triggering write is still answered, and the drive stays silent until set_silent(false).
  Fault_Rule r = rule(Fault::Silence);
  r.command = Cmd_Write;
  r.reg = std::make_pair(uint8_t(1), uint8_t(1));
  drive.add_fault(r);
  EXPECT_EQ(client.exchange(drive.address(), req({write_rec(1, 1, 1)})), cat({H, {2, 1, 1, 0}}));
  EXPECT_TRUE(drive.silent());
  drive.clear_log();
  client.send(drive.address(), read0);
  ASSERT_TRUE(drive.wait_received(1, 5s));  // heard, not answered
  drive.set_silent(false);
  expect_marker_next();
  // Only the marker's answer was sent since the log was cleared, so read0 was heard but never
  // answered.
  EXPECT_EQ(drive.sent_count(), 1u);

  // A silence with an end: the drive answers again once it is over.
  drive.clear_faults();
  // With a 100 ms end and answer_trigger off, even the triggering write goes unanswered.
  r.silence_ms = 100;
  r.answer_trigger = false;
  drive.add_fault(r);
  client.send(drive.address(), req({write_rec(1, 1, 2)}));
  // Three received since the log was cleared: read0, the marker and this write.
  ASSERT_TRUE(drive.wait_received(3, 5s));
  while (drive.silent()) std::this_thread::sleep_for(10ms);
  expect_marker_next();
  // The unanswered write was applied all the same.
  EXPECT_EQ(drive.value(1, 1), 2u);
}

TEST_F(Sim_Faults, DisappearAndReappear) {
  Fault_Rule r = rule(Fault::Disappear);
  // skip 1 lets the first request through; the second makes the drive disappear.
  r.skip = 1;
  drive.add_fault(r);
  EXPECT_EQ(client.exchange(drive.address(), read0), read0_answer);
  drive.clear_log();
  client.send(drive.address(), read0);
  client.send(drive.address(), marker);
  ASSERT_TRUE(drive.wait_received(2, 5s));
  EXPECT_FALSE(drive.present());
  EXPECT_EQ(drive.sent_count(), 0u);
  drive.clear_faults();
  drive.reappear();
  expect_marker_next();
  drive.disappear();
  client.send(drive.address(), read0);
  // Four received since the log was cleared: read0, the marker, the marker answered after
  // reappearing and this read0, heard while gone.
  ASSERT_TRUE(drive.wait_received(4, 5s));
  drive.reappear();
  expect_marker_next();
}

TEST_F(Sim_Faults, RulesAddUpInOrder) {
  Fault_Rule st = rule(Fault::Status);
  st.reg = std::make_pair(uint8_t(1), uint8_t(0));
  st.status = 2;
  Fault_Rule dup = rule(Fault::Duplicate);
  Fault_Rule hdr = rule(Fault::Wrong_Header);
  int a = drive.add_fault(st);
  int b = drive.add_fault(dup);
  int c = drive.add_fault(hdr);
  client.send(drive.address(), read0);
  // Status 2 strips the value, the duplicate sends it twice and both copies carry the swapped
  // header, so all three rules act on the same answer.
  const Bytes expect{0x4B, 0x52, 1, 1, 0, 2};
  EXPECT_EQ(client.receive()->bytes, expect);
  EXPECT_EQ(client.receive()->bytes, expect);
  drive.remove_fault(b);
  drive.remove_fault(c);
  EXPECT_EQ(client.exchange(drive.address(), read0), cat({H, {1, 1, 0, 2}}));
  // Two hits: the first request and the one after the other two rules were removed; a removed rule
  // reports 0.
  EXPECT_EQ(drive.fault_hits(a), 2);
  EXPECT_EQ(drive.fault_hits(b), 0);  // removed
  drive.remove_fault(a);
  EXPECT_EQ(client.exchange(drive.address(), read0), read0_answer);
}

TEST_F(Sim_Faults, LogRecordsBothDirections) {
  drive.clear_log();
  EXPECT_EQ(drive.received_count(), 0u);
  client.exchange(drive.address(), read0);
  client.exchange(drive.address(), marker);
  ASSERT_TRUE(drive.wait_sent(2, 5s));
  auto log = drive.log();
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[0].direction, Log_Entry::Received);
  EXPECT_EQ(log[0].source, client.address());
  EXPECT_EQ(log[0].destination, drive.address());
  EXPECT_EQ(log[0].bytes, read0);
  EXPECT_FALSE(log[0].broadcast);
  EXPECT_EQ(log[1].direction, Log_Entry::Sent);
  EXPECT_EQ(log[1].source, drive.address());
  EXPECT_EQ(log[1].destination, client.address());
  EXPECT_EQ(log[1].bytes, read0_answer);
  EXPECT_LE(log[0].time, log[1].time);
  EXPECT_EQ(drive.received().size(), 2u);
  EXPECT_EQ(drive.sent()[1].bytes, marker_answer);
  // Only two datagrams were received, so waiting for a third times out.
  EXPECT_FALSE(drive.wait_received(3, 1ms));
  drive.clear_log();
  EXPECT_TRUE(drive.log().empty());
  EXPECT_EQ(drive.sent_count(), 0u);

  // A limited log keeps the newest entries; the counts go on.
  drive.set_log_limit(1);
  client.exchange(drive.address(), read0);
  client.exchange(drive.address(), marker);
  ASSERT_TRUE(drive.wait_sent(2, 5s));
  ASSERT_EQ(drive.log().size(), 1u);
  EXPECT_EQ(drive.log()[0].bytes, marker_answer);
  EXPECT_EQ(drive.received_count(), 2u);
  // A limit of 0 keeps no entries, yet received_count still reaches 3.
  drive.set_log_limit(0);
  client.exchange(drive.address(), read0);
  EXPECT_TRUE(drive.wait_received(3, 5s));
  EXPECT_TRUE(drive.log().empty());
}

// Without a limit set, the log keeps the newest Default_Log_Limit entries, so
// a drive that serves requests for hours does not grow without bound.
TEST(SimLog, DefaultLimitKeepsTheNewestEntries) {
  DriveSim drive(1);
  Raw_Client client;
  constexpr size_t limit = DriveSim::Default_Log_Limit;
  constexpr size_t total = limit + 25;
  // Sending in batches and waiting for each keeps the drive from losing datagrams the socket
  // cannot hold.
  constexpr size_t batch = 200;  // well inside the socket buffer
  // Datagrams without the protocol header: logged, never answered.
  auto numbered = [](size_t k) {
    // The first byte is not the protocol header, so these are logged but never answered; k takes
    // three bytes, enough for totals below 2^24.
    return Bytes{0xEE, uint8_t(k), uint8_t(k >> 8), uint8_t(k >> 16)};
  };
  for (size_t k = 0; k < total;) {
    const size_t end = std::min(total, k + batch);
    for (; k < end; ++k) client.send(drive.address(), numbered(k));
    ASSERT_TRUE(drive.wait_received(end, 10s)) << end;
  }
  const std::vector<Log_Entry> log = drive.log();
  ASSERT_EQ(log.size(), limit);
  // With limit + 25 sent, the oldest entry kept is numbered 25, that is total - limit.
  EXPECT_EQ(log.front().bytes, numbered(total - limit));
  EXPECT_EQ(log.back().bytes, numbered(total - 1));
  EXPECT_EQ(drive.received_count(), total);
}

}  // namespace
