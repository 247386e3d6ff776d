// What the walk that removes package folders (Firmware_Package.cpp) takes
// from the kernel when it has it. The program leaves both on; the tests turn
// them off to run the walk as it runs on an older kernel, or in a sandbox
// that lacks them. Not for other callers.
#pragma once

struct TWalk_Kernel {
  // openat2 with RESOLVE_NO_XDEV (Linux 5.6): a mount point is refused
  // without anything being asked of the mount. Without it a folder is opened
  // first and its mount compared after.
  bool Openat2 = true;
  // statx tells an open file's mount (Linux 5.8). Without it the mount is
  // read from /proc/self/fdinfo.
  bool Statx_Mount_Id = true;
};

extern TWalk_Kernel Walk_Kernel;
