// The engine settings the update program makes before it connects: server type mask,
// proprietary locking and the connection handle every table handle opens on, plus the
// server type names shown to the user. Owned by the tables module.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tovin {

// Mask 2 remote | 4 internet | 1 local passed to the engine; true when it accepts it.
bool AX_SetServerType(bool remote, bool internet, bool local);
// Sets the proprietary-locking switch; returns the previous setting (true when none was
// set). nullopt stands for "not a logical" and leaves the switch as it is.
bool AX_AxsLocking(std::optional<bool> on);
// Hands the connection handle to the table layer; returns the previous one.
uint32_t AX_SetConnectionHandle(uint32_t handle);
uint32_t AX_ConnectionHandle();
std::optional<bool> AX_AxsLockingSetting();

// "Local Database Server", "Remote Database Server", "Internet Database Server" or
// "Not Specified" for the one-letter server type code.
std::string ServerTypeName(const std::string& code);

}  // namespace tovin
