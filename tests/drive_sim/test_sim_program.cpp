// The command-line program: starts its drives, says where they listen, answers,
// and stops on SIGTERM / SIGINT.
#include "Raw_Client.h"
#include "Sim_Test_Files.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>

extern char** environ;

using namespace krv_sim;
using namespace krv_sim_test;

namespace {

// Owns one spawned simulator process and the read end of the pipe on its standard output; `text`
// keeps everything read so far, so each later search covers the whole output and not just new
// bytes.
struct Program {
  pid_t pid = -1;
  int out = -1;
  std::string text;

  // The child gets the pipe's write end as fd 1 and closes its read end, and argv[0] is the
  // executable path itself. The `char*` pointers stay valid because `all` lives until posix_spawn
  // returns. On a spawn failure pid stays -1, which each test checks with ASSERT_GT. The parent
  // closes p[1] so that read() reports end of file once the child exits; otherwise read_until
  // would block forever.
  explicit Program(std::vector<std::string> args) {
    int p[2];
    if (::pipe(p) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, p[1], 1);
    posix_spawn_file_actions_addclose(&fa, p[0]);
    std::vector<std::string> all{KRV_DRIVE_SIM_EXE};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid, KRV_DRIVE_SIM_EXE, &fa, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    ::close(p[1]);
    out = p[0];
  }
  // Kills and reaps only while pid is still positive; stop() and RefusesBadArguments set it to -1
  // after their own waitpid, so an already reaped child gets no signal.
  ~Program() {
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
    ::close(out);
  }
  // Reads the output until it contains `what` (or the program ends).
  bool read_until(const std::string& what) {
    // Returns false on end of file or a read error. Because `text` grows and is searched again on
    // each call, asking for a string that already arrived returns true without reading.
    char buf[256];
    while (text.find(what) == std::string::npos) {
      ssize_t n = ::read(out, buf, sizeof buf);
      if (n <= 0) return false;
      text.append(buf, size_t(n));
    }
    return true;
  }
  // Waits for the child before reading the rest, then sets pid to -1 so the destructor leaves it
  // alone. Returns the exit code, or -1 when the child did not exit normally (for example when a
  // signal killed it).
  int stop(int sig) {
    ::kill(pid, sig);
    int status = 0;
    ::waitpid(pid, &status, 0);
    pid = -1;
    read_until("\x01");  // the rest of the output
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

TEST(Sim_Program, ServesItsDrivesAndStopsOnSignal) {
  // Each signal gets a fresh process, so both SIGTERM and SIGINT must end the program with exit
  // code 0 and print "stopped".
  for (int sig : {SIGTERM, SIGINT}) {
    Program p({"--drives", "2"});
    ASSERT_GT(p.pid, 0);
    // The drive lines are only searched for in what was read up to the detection line, so they
    // must be printed before it. On failure the whole output is shown.
    ASSERT_TRUE(p.read_until("detection broadcast heard on 0.0.0.0:502\n")) << p.text;
    EXPECT_NE(p.text.find("drive 1 listening on 127.0.0.1:502\n"), std::string::npos);
    EXPECT_NE(p.text.find("drive 2 listening on 127.0.0.2:502\n"), std::string::npos);
    Raw_Client client;
    // Drive n listens on 127.0.0.n. The request is the same bytes as req({read_rec(0, 12)}) in the
    // protocol tests, and the answer adds status 0 and the drive's four address bytes.
    EXPECT_EQ(client.exchange(Endpoint{ipv4(127, 0, 0, 2), 502}, Bytes{0x52, 0x4B, 1, 0, 12}),
              (Bytes{0x52, 0x4B, 1, 0, 12, 0, 127, 0, 0, 2}));
    EXPECT_EQ(p.stop(sig), 0);
    EXPECT_NE(p.text.find("stopped\n"), std::string::npos);
  }
}

TEST(Sim_Program, ServesADefinitionFileWithAOneAxisDrive) {
  // With --one-axis 2, only drive 2 reports its second-axis registers as absent; drive 1 still
  // serves them from the definition file.
  Program p({"--drives", "2", "--definitions", own_file(), "--one-axis", "2"});
  ASSERT_GT(p.pid, 0);
  ASSERT_TRUE(p.read_until("detection broadcast heard")) << p.text;
  EXPECT_NE(p.text.find("drive 2 listening on 127.0.0.2:502 (one axis)\n"), std::string::npos);
  Raw_Client client;
  const Bytes second_axis_read{0x52, 0x4B, 1, 10, 0};  // "Gain" on the second axis
  auto a = client.exchange(Endpoint{ipv4(127, 0, 0, 1), 502}, second_axis_read);
  // 10 bytes: two header bytes, then command, group, item and status, then a four-byte value;
  // index 5 is the status byte.
  ASSERT_TRUE(a && a->size() == 10u);
  EXPECT_EQ((*a)[5], St_OK);
  EXPECT_EQ(client.exchange(Endpoint{ipv4(127, 0, 0, 2), 502}, second_axis_read),
            (Bytes{0x52, 0x4B, 1, 10, 0, St_Absent}));
  EXPECT_EQ(p.stop(SIGTERM), 0);
}

// The demo's drives differ in identity; options change one drive's identity,
// make its registers unsupported and its detection answer double or alone.
TEST(Sim_Program, IdentitiesAndSwitchesPerDrive) {
  Program p({"--drives", "3", "--identity", "2", "type=KRVD-2-40-B-VRX", "--identity", "2", "name1=Main axis",
             "--unsupported", "2", "0,5", "--twice", "1", "--detect-only", "3"});
  ASSERT_GT(p.pid, 0);
  ASSERT_TRUE(p.read_until("detection broadcast heard")) << p.text;
  EXPECT_NE(p.text.find("drive 1 listening on 127.0.0.1:502\n  KRVD-2-20-A-BLU, ID 1001, \"Feeder X\" / \"Feeder Y\", "
                        "serial SIM-000000000001, MAC 02:4B:52:56:00:01, answers the detection twice\n"),
            std::string::npos)
      << p.text;
  EXPECT_NE(p.text.find("drive 2 listening on 127.0.0.2:502\n  KRVD-2-40-B-VRX, ID 1002, \"Main axis\" / \"Conveyor\""),
            std::string::npos)
      << p.text;
  EXPECT_NE(p.text.find(", answers the detection only\n"), std::string::npos) << p.text;

  Raw_Client client;
  const Endpoint drive2{ipv4(127, 0, 0, 2), 502};
  EXPECT_EQ(client.exchange(drive2, req({read_rec(0, 4), read_rec(0, 5), read_rec(3, 0)})),
            cat({H, {1, 0, 4, 0}, le32(code4("VRX")), {1, 0, 5, St_Absent}, {1, 3, 0, 0}, le32(code4("Main"))}));
  // A broadcast of the detection request must bring four answers: two from drive 1 (--twice) and
  // one each from drives 2 and 3.
  client.send(Endpoint{0xFFFFFFFFu, 502}, Bytes{0x52, 0x4B, 1, 0, 12});
  std::vector<uint32_t> from;
  for (int k = 0; k < 4; ++k) {
    auto r = client.receive();
    ASSERT_TRUE(r) << k;
    // The low byte of the sender's address is the drive number, since drive n listens on
    // 127.0.0.n.
    from.push_back(r->from.ip & 255);
  }
  // Answers from several drives come in no fixed order, so they are sorted before comparing.
  std::sort(from.begin(), from.end());
  EXPECT_EQ(from, (std::vector<uint32_t>{1, 1, 2, 3}));
  // Drive 3 gets an ordinary read but is detection-only. The next exchange must then receive drive
  // 2's ID answer, and a 50 ms wait must see no stray datagram from drive 3.
  client.send(Endpoint{ipv4(127, 0, 0, 3), 502}, req({read_rec(0, 0)}));
  EXPECT_EQ(client.exchange(drive2, req({read_rec(0, 13)})), cat({H, {1, 0, 13, 0}, le32(1002)}));
  EXPECT_FALSE(client.receive(50));  // drive 3 did not answer
  EXPECT_EQ(p.stop(SIGTERM), 0);
}

TEST(Sim_Program, RefusesBadArguments) {
  // Each list must make the program end by itself with a non-zero exit status; no signal is sent.
  // The lists cover a bad or zero drive count, an unknown option, a first address with a drive
  // count the program refuses, a missing definition file, an unknown identity key, a key without a
  // value, a missing key, a wrong separator, an item above 255, and drive numbers beyond the
  // count.
  for (auto args : std::vector<std::vector<std::string>>{
           {"--drives", "x"}, {"--drives", "0"}, {"--bogus"}, {"--first", "250", "--drives", "9"},
           {"--definitions", "/nonexistent/file.par"}, {"--identity", "1", "colour=blue"},
           {"--identity", "1", "type"}, {"--identity", "1"}, {"--unsupported", "1", "0;5"},
           {"--unsupported", "1", "0,256"}, {"--twice", "2"}, {"--drives", "2", "--detect-only", "3"}}) {
    Program p(args);
    ASSERT_GT(p.pid, 0);
    int status = 0;
    ::waitpid(p.pid, &status, 0);
    // Reaped here, so pid is cleared to keep the destructor from killing and waiting again.
    p.pid = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << args[0];
  }
}

}  // namespace
