/*
 * Keeps the engine settings made before connecting in file-level state. The locking switch stays
 * unset until a logical is given, and the connection handle stays 0 until AX_SetConnectionHandle
 * stores one for the table layer to read.
 */
#include "update/tables/connection.h"

#include "engine/client.h"

namespace tovin {
namespace {
std::optional<bool> g_locking;
uint32_t g_connection = 0;
}  // namespace

bool AX_SetServerType(bool remote, bool internet, bool local) {
  // Example: remote and local with no internet gives 2 | 1 = 3.
  uint16_t mask = uint16_t((remote ? 2 : 0) | (internet ? 4 : 0) | (local ? 1 : 0));
  return engine::SetServerType(mask) == 0;
}

bool AX_AxsLocking(std::optional<bool> on) {
  bool previous = g_locking.value_or(true);
  if (on.has_value()) g_locking = on;
  return previous;
}

std::optional<bool> AX_AxsLockingSetting() { return g_locking; }

uint32_t AX_SetConnectionHandle(uint32_t handle) {
  uint32_t previous = g_connection;
  g_connection = handle;
  return previous;
}

uint32_t AX_ConnectionHandle() { return g_connection; }

std::string ServerTypeName(const std::string& code) {
  if (code == "L") return "Local Database Server";
  if (code == "R") return "Remote Database Server";
  if (code == "I") return "Internet Database Server";
  return "Not Specified";
}

}  // namespace tovin
