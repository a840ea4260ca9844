// The engine's client calls, the way the update program connects and creates tables:
// connections by handle, server type, date format, table creation and error texts.
// Connections are process-wide state of this module; one thread uses them.
#pragma once

#include <cstdint>
#include <string>

#include "platform/fs.h"

namespace tovin {
namespace engine {

constexpr uint16_t kServerLocal = 1, kServerRemote = 2, kServerInternet = 4;
constexpr uint32_t kCompressionBits = 4 | 8;  // the options the engine keeps

// Every call returns 0 or an ErrorCode, and records it as the last error.
// Local and remote servers both reach the tables through their paths (a remote
// installation through its mounted share); internet connections are refused.
// fs: the file system every table of the connection is opened on; nullptr = the real one.
uint32_t Connect(const std::string& path, uint16_t server_type, uint32_t options, uint32_t& handle,
                 FileSystem* fs = nullptr);
uint32_t Disconnect(uint32_t handle);
uint32_t ApplicationExit();             // drops every connection
uint32_t SetServerType(uint16_t mask);  // which server types Connect may use (1|2|4)
uint32_t SetDateFormat(const std::string& format);
std::string DateFormat();

// What the engine knows of a live connection; false for 0 or a closed handle.
bool ConnectionFs(uint32_t handle, FileSystem*& fs);
bool ConnectionOptions(uint32_t handle, uint16_t& server_type, uint32_t& options);

// Creates a table. table_type 3 (ADT), char_type 1 (ANSI), lock_type 1, check_rights 2
// and memo_size 8 are what the engine supports; table_handle is set to a non-zero value
// that CloseTable releases (the table itself is left closed on disk). durable as for
// Table::Create.
uint32_t CreateTable(uint32_t connection, const std::string& path, const std::string& alias,
                     uint16_t table_type, uint16_t char_type, uint16_t lock_type,
                     uint16_t check_rights, uint16_t memo_size, const std::string& fields,
                     uint32_t& table_handle, bool durable = true);
uint32_t CloseTable(uint32_t table_handle);

// The last call's code and text ("" text for 0).
uint32_t GetLastError(std::string& text);
std::string GetErrorString(uint32_t code);
// Records the outcome of a table open so GetLastError reports it (ok clears it).
void SetLastError(const Status& status);

}  // namespace engine
}  // namespace tovin
