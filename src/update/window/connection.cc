// The run's connection and file renames, over the table layer the window was given.
#include "shared/paths.h"
#include "update/window/update_dialog.h"

namespace tovin {

bool UpdateDialog::AdsConnectToServer(std::string& message) {
  if (!tables_->Connect(*this, message)) return false;
  connected_ = true;
  return true;
}

void UpdateDialog::AdsDisconnectConnection() {
  if (connected_) tables_->Disconnect();
  connected_ = false;
}

void UpdateDialog::AdsApplicationExit() { tables_->ApplicationExit(); }

}  // namespace tovin
