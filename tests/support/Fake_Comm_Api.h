// A fake communication library for the drive link's tests: installed as the
// program's function table (Install_Comm_Api), it answers like a drive whose
// every register is present (value 0, no range) unless scripted otherwise,
// records every call with its thread, scripts library results, and can hold
// calls open until the test releases them.
#pragma once

#include <algorithm>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "KRL_Comm_Int_Func.h"
#include "KRL_Comm_Int_Types.h"

// A single instance (Get) serves every bound function. All of its state sits behind one mutex, and
// one condition variable wakes waiters on each change: a call entering, a call being held, a
// release, or a call returning.
class Fake_Comm_Api {
 public:
  // A register that was never scripted is created on first touch with value 0, default 0 and the
  // whole int32 range as limits.
  struct Register {
    int32_t value = 0;
    int32_t min = INT32_MIN;
    int32_t max = INT32_MAX;
    int32_t def = 0;
    // Status of every command on the register, or of single commands.
    std::optional<uint8_t> status;
    // An entry here overrides the register-wide status, but only for that command (see Answer).
    std::map<uint8_t, uint8_t> status_by_command;
  };

  // One record per call through Enter, kept in entry order. Fields a call does not use keep their
  // zero defaults.
  struct Call {
    std::string name;
    std::thread::id thread;
    // Both numbers come from the same counter as Sequence, so a test can order a call against
    // events it stamps itself. left stays 0 until the call returns.
    uint64_t entered = 0;  // sequence numbers (Sequence())
    uint64_t left = 0;
    uint32_t ip = 0;
    uint32_t timeout = 0;
    int32_t result = 0;
    std::vector<T_RW_Item> items;  // Send_Buffer: the items as they came in
    uint8_t command = 0;           // Send_Mem_Array
    uint32_t address = 0;
    uint32_t count = 0;
    std::vector<uint32_t> words;   // Send_Mem_Array 20: the words as they came in
    std::vector<uint8_t> bytes;    // Send_PLC_Mem 30: the bytes as they came in
  };

  // The lambdas in Table capture nothing and so can reach the fake only through this
  // function-local instance, which is built on first use.
  static Fake_Comm_Api& Get() {
    static Fake_Comm_Api fake;
    return fake;
  }

  // Resets every script and record and installs the table.
  void Install() {
    // Resetting first means that no call through the fresh table sees an earlier test's scripts or
    // records.
    Reset();
    Install_Comm_Api(Table());
  }

  // sequence_ is not cleared here, so numbers keep rising across tests.
  void Reset() {
    std::lock_guard<std::mutex> g(lock_);
    registers_.clear();
    words_.clear();
    results_.clear();
    default_result_ = 0;
    calls_.clear();
    hold_ = false;
    held_ = 0;
  }

  // ---- scripts ----
  void Set_Default_Result(int32_t r) {
    std::lock_guard<std::mutex> g(lock_);
    default_result_ = r;
  }
  // The results of the next request calls, in order (then the default).
  void Push_Result(int32_t r) {
    std::lock_guard<std::mutex> g(lock_);
    results_.push_back(r);
  }
  // Value and limits are replaced, while a scripted status on the register stays.
  void Set_Register(uint8_t group, uint8_t item, int32_t value, int32_t min = INT32_MIN, int32_t max = INT32_MAX,
                    int32_t def = 0) {
    std::lock_guard<std::mutex> g(lock_);
    Register& r = registers_[Key(group, item)];
    r.value = value;
    r.min = min;
    r.max = max;
    r.def = def;
  }
  // Every command on the register answers the status (1: absent).
  void Set_Status(uint8_t group, uint8_t item, uint8_t status) {
    std::lock_guard<std::mutex> g(lock_);
    registers_[Key(group, item)].status = status;
  }
  // One command on the register answers the status.
  void Set_Command_Status(uint8_t group, uint8_t item, uint8_t command, uint8_t status) {
    std::lock_guard<std::mutex> g(lock_);
    registers_[Key(group, item)].status_by_command[command] = status;
  }
  // find rather than operator[], so asking never creates the register; an unknown one reads 0.
  int32_t Value(uint8_t group, uint8_t item) {
    std::lock_guard<std::mutex> g(lock_);
    auto it = registers_.find(Key(group, item));
    return it == registers_.end() ? 0 : it->second.value;
  }
  // Word i goes to address + i. Addresses never set read as 0 in Do_Send_Mem_Array.
  void Set_Words(uint32_t address, const std::vector<uint32_t>& words) {
    std::lock_guard<std::mutex> g(lock_);
    for (size_t i = 0; i < words.size(); ++i) words_[address + static_cast<uint32_t>(i)] = words[i];
  }

  // Request calls wait while holding is on, until Release.
  void Hold() {
    std::lock_guard<std::mutex> g(lock_);
    hold_ = true;
  }
  void Release() {
    {
      std::lock_guard<std::mutex> g(lock_);
      hold_ = false;
    }
    // The notify comes after the lock is dropped. Every call parked in Enter rechecks hold_ and
    // goes on.
    changed_.notify_all();
  }
  // Number of calls being held now.
  int Held() {
    std::lock_guard<std::mutex> g(lock_);
    return held_;
  }
  // Returns true once at least one call is parked in Enter, and false when the timeout passes
  // first. A test can then release knowing a call is in flight.
  bool Wait_Held(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    std::unique_lock<std::mutex> g(lock_);
    return changed_.wait_for(g, timeout, [&] { return held_ > 0; });
  }

  // ---- records ----
  std::vector<Call> Calls() {
    std::lock_guard<std::mutex> g(lock_);
    return calls_;
  }
  size_t Call_Count() {
    std::lock_guard<std::mutex> g(lock_);
    return calls_.size();
  }
  // Calls that have returned.
  size_t Finished_Count() {
    std::lock_guard<std::mutex> g(lock_);
    // Sequence numbers start at 1, so a nonzero left means the call has returned.
    return static_cast<size_t>(std::count_if(calls_.begin(), calls_.end(), [](const Call& c) { return c.left; }));
  }
  // Counts entered calls, held ones included, since Enter records a call before holding it.
  bool Wait_Call_Count(size_t n, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    std::unique_lock<std::mutex> g(lock_);
    return changed_.wait_for(g, timeout, [&] { return calls_.size() >= n; });
  }
  void Clear_Calls() {
    std::lock_guard<std::mutex> g(lock_);
    calls_.clear();
  }
  // A clock of events: every call's entry and exit take the next number.
  uint64_t Sequence() {
    std::lock_guard<std::mutex> g(lock_);
    return ++sequence_;
  }

 private:
  // Each pair of bytes gets its own key: group 2, item 5 gives 2 * 256 + 5 = 517.
  static int Key(uint8_t group, uint8_t item) { return group * 256 + item; }

  // Records the call, waits while held, takes its result. Lock held.
  size_t Enter(std::unique_lock<std::mutex>& g, Call call) {
    // The call is recorded and waiters woken before any hold, so Wait_Call_Count sees a held call.
    // The wait drops the lock, letting the test and other calls run meanwhile.
    call.thread = std::this_thread::get_id();
    call.entered = ++sequence_;
    calls_.push_back(std::move(call));
    // The index stays valid when other threads' push_back moves the vector's elements, unlike a
    // reference.
    const size_t index = calls_.size() - 1;
    changed_.notify_all();
    if (hold_) {
      ++held_;
      // A second notify, this one for Wait_Held.
      changed_.notify_all();
      changed_.wait(g, [&] { return !hold_; });
      --held_;
    }
    // The result is taken only after the hold ends. Each call takes the oldest pushed result, and
    // the default once none are left.
    int32_t r = default_result_;
    if (!results_.empty()) {
      r = results_.front();
      results_.pop_front();
    }
    calls_[index].result = r;
    return index;
  }
  void Leave(size_t index) {
    calls_[index].left = ++sequence_;
    changed_.notify_all();
  }

  // The items are recorded as they came in, before Answer fills them. On a nonzero result they are
  // left untouched and item_error is not written. On success item_error becomes 1 when any item
  // got a nonzero status, else 0.
  int32_t Do_Send_Buffer(T_RW_Item* items, uint32_t count, uint32_t ip, int32_t* item_error, uint32_t timeout) {
    std::unique_lock<std::mutex> g(lock_);
    Call call;
    call.name = "Send_Buffer";
    call.ip = ip;
    call.timeout = timeout;
    call.items.assign(items, items + count);
    const size_t index = Enter(g, std::move(call));
    const int32_t r = calls_[index].result;
    if (r == 0) {
      int32_t errors = 0;
      for (uint32_t i = 0; i < count; ++i) Answer(items[i]);
      for (uint32_t i = 0; i < count; ++i) errors += items[i].Status != 0;
      if (item_error) *item_error = errors != 0;
    }
    Leave(index);
    return r;
  }

  // operator[] creates each register an item touches. A nonzero status leaves Value as it was sent
  // and a written register unchanged. Commands not listed get only their status.
  void Answer(T_RW_Item& it) {
    Register& reg = registers_[Key(it.Group, it.Item)];
    uint8_t status = 0;
    auto by_command = reg.status_by_command.find(it.Command);
    if (reg.status) status = *reg.status;
    if (by_command != reg.status_by_command.end()) status = by_command->second;
    it.Status = status;
    if (status != 0) return;
    switch (it.Command) {
      case Cmd_Read: it.Value = reg.value; break;
      case Cmd_Write: reg.value = it.Value; break;
      case Cmd_Read_Min: it.Value = reg.min; break;
      case Cmd_Read_Max: it.Value = reg.max; break;
      case Cmd_Read_Default: it.Value = reg.def; break;
      default: break;
    }
  }

  // Written words are recorded before Enter and stored only on success. Reads fill data from the
  // word map, where unset addresses give 0. For any other command nothing moves, yet done is still
  // set to count on success.
  int32_t Do_Send_Mem_Array(uint8_t command, uint32_t address, uint32_t* data, uint32_t count, int32_t* done,
                            uint32_t ip, uint32_t timeout) {
    std::unique_lock<std::mutex> g(lock_);
    Call call;
    call.name = "Send_Mem_Array";
    call.ip = ip;
    call.timeout = timeout;
    call.command = command;
    call.address = address;
    call.count = count;
    if (command == Cmd_Word_Write) call.words.assign(data, data + count);
    const size_t index = Enter(g, std::move(call));
    const int32_t r = calls_[index].result;
    if (r == 0) {
      for (uint32_t i = 0; i < count; ++i) {
        if (command == Cmd_Word_Read) data[i] = words_[address + i];
        if (command == Cmd_Word_Write) words_[address + i] = data[i];
      }
      if (done) *done = static_cast<int32_t>(count);
    }
    Leave(index);
    return r;
  }

  // No byte memory is kept: reads leave data untouched, and writes are only recorded. ip and
  // timeout are ignored, so they stay 0 in the record.
  int32_t Do_Send_PLC_Mem(uint8_t command, uint32_t address, uint8_t* data, uint32_t count, int32_t* done) {
    std::unique_lock<std::mutex> g(lock_);
    Call call;
    call.name = "Send_PLC_Mem";
    call.command = command;
    call.address = address;
    call.count = count;
    if (command == Cmd_PLC_Write) call.bytes.assign(data, data + count);
    const size_t index = Enter(g, std::move(call));
    const int32_t r = calls_[index].result;
    if (r == 0 && done) *done = static_cast<int32_t>(count);
    Leave(index);
    return r;
  }

  // Only the name and the scripted result are recorded, and no output argument is written.
  int32_t Do_Other(const char* name) {
    std::unique_lock<std::mutex> g(lock_);
    Call call;
    call.name = name;
    const size_t index = Enter(g, std::move(call));
    const int32_t r = calls_[index].result;
    Leave(index);
    return r;
  }

  // The set-up functions answer at once without a record or a hold. Every other function goes
  // through Get, so records, scripted results and holds apply to it. Get_Version answers with the
  // header's KRV_Library_Version.
  static CommApi Table() {
    CommApi a;
    a.Create_Interface = [] { return int32_t{0}; };
    a.Destroy_Interface = [] {};
    a.Get_Version = [] { return KRV_Library_Version; };
    a.Adapters_List = [](T_Adapter_Info*) { return int32_t{0}; };
    a.Open_Connection = [](const char*) { return int32_t{0}; };
    a.Close_Connection = [] {};
    a.Send_Device_Detect_Buffer = [](T_Detect_Entry*, int32_t, uint32_t) {
      return Get().Do_Other("Send_Device_Detect_Buffer");
    };
    a.Send_Buffer = [](T_RW_Item* items, uint32_t count, uint32_t ip, int32_t* item_error, uint32_t timeout) {
      return Get().Do_Send_Buffer(items, count, ip, item_error, timeout);
    };
    a.Send_Mem_Array = [](uint8_t command, uint32_t address, uint32_t* data, uint32_t count, int32_t* done,
                          uint32_t ip, uint32_t timeout) {
      return Get().Do_Send_Mem_Array(command, address, data, count, done, ip, timeout);
    };
    a.Send_PLC_Mem = [](uint8_t command, uint32_t address, uint8_t* data, uint32_t count, int32_t* done, uint32_t,
                        uint32_t) { return Get().Do_Send_PLC_Mem(command, address, data, count, done); };
    a.Read_Mess_Array = [](uint32_t, uint8_t*, uint32_t, uint32_t, uint32_t) {
      return Get().Do_Other("Read_Mess_Array");
    };
    a.Send_Debug = [](const uint8_t*, int32_t, uint8_t*, int32_t*, uint32_t, uint32_t) {
      return Get().Do_Other("Send_Debug");
    };
    // The typed exports are bound but never called by the program.
    a.Read_Int32 = [](uint32_t, uint32_t, uint8_t, uint8_t, int32_t*) { return Get().Do_Other("Read_Int32"); };
    a.Write_Int32 = [](uint32_t, uint32_t, uint8_t, uint8_t, int32_t) { return Get().Do_Other("Write_Int32"); };
    a.Read_Info_Int32 = [](uint32_t, uint32_t, uint8_t, uint8_t, int32_t*, int32_t*, int32_t*) {
      return Get().Do_Other("Read_Info_Int32");
    };
    a.Read_uInt32 = [](uint32_t, uint32_t, uint8_t, uint8_t, uint32_t*) { return Get().Do_Other("Read_uInt32"); };
    a.Write_uInt32 = [](uint32_t, uint32_t, uint8_t, uint8_t, uint32_t) { return Get().Do_Other("Write_uInt32"); };
    a.Read_Info_uInt32 = [](uint32_t, uint32_t, uint8_t, uint8_t, uint32_t*, uint32_t*, uint32_t*) {
      return Get().Do_Other("Read_Info_uInt32");
    };
    a.Read_Int64 = [](uint32_t, uint32_t, uint8_t, uint8_t, int64_t*) { return Get().Do_Other("Read_Int64"); };
    a.Write_Int64 = [](uint32_t, uint32_t, uint8_t, uint8_t, int64_t) { return Get().Do_Other("Write_Int64"); };
    a.Read_Info_Int64 = [](uint32_t, uint32_t, uint8_t, uint8_t, int64_t*, int64_t*, int64_t*) {
      return Get().Do_Other("Read_Info_Int64");
    };
    a.Read_uInt64 = [](uint32_t, uint32_t, uint8_t, uint8_t, uint64_t*) { return Get().Do_Other("Read_uInt64"); };
    a.Write_uInt64 = [](uint32_t, uint32_t, uint8_t, uint8_t, uint64_t) { return Get().Do_Other("Write_uInt64"); };
    a.Read_Info_uInt64 = [](uint32_t, uint32_t, uint8_t, uint8_t, uint64_t*, uint64_t*, uint64_t*) {
      return Get().Do_Other("Read_Info_uInt64");
    };
    a.Read_Float = [](uint32_t, uint32_t, uint8_t, uint8_t, float*) { return Get().Do_Other("Read_Float"); };
    a.Write_Float = [](uint32_t, uint32_t, uint8_t, uint8_t, float) { return Get().Do_Other("Write_Float"); };
    a.Read_Info_Float = [](uint32_t, uint32_t, uint8_t, uint8_t, float*, float*, float*) {
      return Get().Do_Other("Read_Info_Float");
    };
    a.Read_Double = [](uint32_t, uint32_t, uint8_t, uint8_t, double*) { return Get().Do_Other("Read_Double"); };
    a.Write_Double = [](uint32_t, uint32_t, uint8_t, uint8_t, double) { return Get().Do_Other("Write_Double"); };
    a.Read_Info_Double = [](uint32_t, uint32_t, uint8_t, uint8_t, double*, double*, double*) {
      return Get().Do_Other("Read_Info_Double");
    };
    return a;
  }

  // Guards every field below. changed_ is waited on in Enter, Wait_Held and Wait_Call_Count.
  std::mutex lock_;
  std::condition_variable changed_;
  std::map<int, Register> registers_;
  std::map<uint32_t, uint32_t> words_;
  std::deque<int32_t> results_;
  int32_t default_result_ = 0;
  std::vector<Call> calls_;
  bool hold_ = false;
  int held_ = 0;
  // Shared by Sequence, Enter and Leave; each use takes the next number.
  uint64_t sequence_ = 0;
};
