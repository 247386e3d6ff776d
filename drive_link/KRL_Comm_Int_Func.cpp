/*
 * Loads the drive communication library at run time and offers its 30 exports as one CommApi table
 * held in file-level state. Load_Comm_DLL opens the library from an absolute path and binds every
 * export by name; Install_Comm_Api takes a ready table instead. Both first call Unload_Comm_DLL,
 * so at most one source is live and a failed attempt leaves the table empty. Callers read the
 * table through Comm_Api and the last failure through Comm_DLL_Error.
 */
#include "KRL_Comm_Int_Func.h"

#include <dlfcn.h>

#include <QFileInfo>

namespace {

// The handle from dlopen; null when nothing is loaded, or when the table came through
// Install_Comm_Api.
void* g_handle = nullptr;
// Set only by Install_Comm_Api, so that Comm_DLL_Loaded reports true without a library handle.
bool g_installed = false;
CommApi g_api;
QString g_error;

template <typename F>
bool Bind_Export(void* handle, const char* name, F& target) {
  // Clears any earlier error, so the check below sees only this lookup's error.
  dlerror();
  void* p = dlsym(handle, name);
  if (!p || dlerror() != nullptr) {
    g_error = QStringLiteral("Export not found: %1").arg(QLatin1String(name));
    return false;
  }
  // Casts the data pointer that dlsym returns to the function-pointer type of the table entry.
  target = reinterpret_cast<F>(p);
  return true;
}

bool Complete(const CommApi& a) {
  // The table is read as 30 pointers in a row. The assert ties that count to CommApi's size, so a
  // field added without changing the count fails to compile.
  const void* const* p = reinterpret_cast<const void* const*>(&a);
  static_assert(sizeof(CommApi) == 30 * sizeof(void*), "CommApi holds the 30 exports");
  for (int i = 0; i < 30; ++i)
    if (p[i] == nullptr) return false;
  return true;
}

}  // namespace

QString Comm_DLL_File_Name() { return QStringLiteral("libKRL_Comm_Int_x64.so"); }

bool Load_Comm_DLL(const QString& absolute_path) {
  Unload_Comm_DLL();
  g_error.clear();
  // A relative name would make dlopen search the library path, so it is refused before any load.
  if (!QFileInfo(absolute_path).isAbsolute()) {
    g_error = QStringLiteral("Not an absolute path: %1").arg(absolute_path);
    return false;
  }
  // RTLD_NOW resolves the library's symbols at load, so a missing one fails here rather than at a
  // later call. RTLD_LOCAL keeps its symbols out of lookups for libraries loaded later.
  void* h = dlopen(QFile::encodeName(absolute_path).constData(), RTLD_NOW | RTLD_LOCAL);
  if (!h) {
    const char* e = dlerror();
    g_error = e ? QString::fromLocal8Bit(e) : QStringLiteral("Library can not be loaded");
    return false;
  }
  // Bind into a local table; publish only when every export resolved.
  CommApi a;
  const bool ok = Bind_Export(h, "Create_Interface", a.Create_Interface) &&
                  Bind_Export(h, "Destroy_Interface", a.Destroy_Interface) &&
                  Bind_Export(h, "Get_Version", a.Get_Version) &&
                  Bind_Export(h, "Adapters_List", a.Adapters_List) &&
                  Bind_Export(h, "Open_Connection", a.Open_Connection) &&
                  Bind_Export(h, "Close_Connection", a.Close_Connection) &&
                  Bind_Export(h, "Send_Device_Detect_Buffer", a.Send_Device_Detect_Buffer) &&
                  Bind_Export(h, "Send_Buffer", a.Send_Buffer) &&
                  Bind_Export(h, "Send_Mem_Array", a.Send_Mem_Array) &&
                  Bind_Export(h, "Send_PLC_Mem", a.Send_PLC_Mem) &&
                  Bind_Export(h, "Read_Mess_Array", a.Read_Mess_Array) &&
                  Bind_Export(h, "Send_Debug", a.Send_Debug) &&
                  Bind_Export(h, "Read_Int32", a.Read_Int32) &&
                  Bind_Export(h, "Write_Int32", a.Write_Int32) &&
                  Bind_Export(h, "Read_Info_Int32", a.Read_Info_Int32) &&
                  Bind_Export(h, "Read_uInt32", a.Read_uInt32) &&
                  Bind_Export(h, "Write_uInt32", a.Write_uInt32) &&
                  Bind_Export(h, "Read_Info_uInt32", a.Read_Info_uInt32) &&
                  Bind_Export(h, "Read_Int64", a.Read_Int64) &&
                  Bind_Export(h, "Write_Int64", a.Write_Int64) &&
                  Bind_Export(h, "Read_Info_Int64", a.Read_Info_Int64) &&
                  Bind_Export(h, "Read_uInt64", a.Read_uInt64) &&
                  Bind_Export(h, "Write_uInt64", a.Write_uInt64) &&
                  Bind_Export(h, "Read_Info_uInt64", a.Read_Info_uInt64) &&
                  Bind_Export(h, "Read_Float", a.Read_Float) &&
                  Bind_Export(h, "Write_Float", a.Write_Float) &&
                  Bind_Export(h, "Read_Info_Float", a.Read_Info_Float) &&
                  Bind_Export(h, "Read_Double", a.Read_Double) &&
                  Bind_Export(h, "Write_Double", a.Write_Double) &&
                  Bind_Export(h, "Read_Info_Double", a.Read_Info_Double);
  // When any export is missing, the library is closed, g_api stays the empty table that
  // Unload_Comm_DLL set, and g_error names the export.
  if (!ok) {
    dlclose(h);
    return false;
  }
  g_handle = h;
  g_api = a;
  return true;
}

bool Install_Comm_Api(const CommApi& api) {
  Unload_Comm_DLL();
  if (!Complete(api)) {
    g_error = QStringLiteral("Incomplete function table");
    return false;
  }
  g_api = api;
  g_installed = true;
  return true;
}

void Unload_Comm_DLL() {
  // The table is cleared before dlclose, so no entry is left pointing into a library that is being
  // closed.
  g_api = CommApi{};
  g_installed = false;
  if (g_handle) {
    dlclose(g_handle);
    g_handle = nullptr;
  }
}

bool Comm_DLL_Loaded() { return g_handle != nullptr || g_installed; }

// The reference stays valid across loads, but the entries behind it change with each load or
// unload.
const CommApi& Comm_Api() { return g_api; }

QString Comm_DLL_Error() { return g_error; }

// For example, 123456789 gives "1.23 - 45.67.2089". Short values are padded, so 5 gives "0.00 -
// 00.00.2005", and a minus sign is dropped.
QString Comm_DLL_Version_Text(int32_t version) {
  QString d = QString::number(static_cast<qint64>(version));
  if (d.startsWith(QLatin1Char('-'))) d.remove(0, 1);
  d = d.rightJustified(9, QLatin1Char('0'));
  const int n = d.size();
  // Digits numbered from the right: digit k is d[n - k].
  auto digits = [&](int hi, int lo) { return d.mid(n - hi, hi - lo + 1); };
  // The leading part is everything left of the last 8 digits: one digit for a 9-digit value, two
  // for a 10-digit one.
  return d.left(n - 8) + QLatin1Char('.') + digits(8, 7) + QStringLiteral(" - ") + digits(6, 5) +
         QLatin1Char('.') + digits(4, 3) + QStringLiteral(".20") + digits(2, 1);
}
