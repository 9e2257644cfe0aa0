// SPDX-License-Identifier: MIT
// The wastebasket helper on Qt Core, and the entry points the engine looks up after loading this
// module.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QString>
#include <new>
#include <string>

#include "compose/codec/module_message.h"
#include "export/trash_abi.h"

namespace {

// Qt's wastebasket lives in the user's data folder, and when that folder does not exist yet (a
// fresh account, a data folder pointed somewhere new) Qt puts the file in a "files" folder under
// the current one instead, where nobody would look for it. The base-directory rules ask for the
// folder to be made, private to the user, when something is to be written there.
std::string EnsureDataFolder() {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  if (folder.isEmpty())
    return "no data folder for the wastebasket";
  if (QFileInfo(folder).isDir())
    return {};
  if (QDir().mkpath(folder) &&
      QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
    return {};
  return "cannot make the folder " + folder.toStdString() + " for the wastebasket";
}

std::string MoveOne(const char* path) {
  if (path == nullptr || path[0] == '\0')
    return "no file named";
  if (std::string missing = EnsureDataFolder(); !missing.empty())
    return missing;
  QFile file(QFile::decodeName(path));
  if (file.moveToTrash())
    return {};
  const std::string why = file.errorString().toStdString();
  return std::string("cannot move ") + path + " to the wastebasket: " + (why.empty() ? "refused" : why);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int ornalume_trash_abi(void) {
  return ORNALUME_TRASH_ABI;
}

extern "C" __attribute__((visibility("default"))) int ornalume_move_to_trash(const char* path, char* message,
                                                                             size_t message_size) {
  std::string failure;
  try {
    failure = MoveOne(path);
  } catch (const std::bad_alloc&) {
    failure = "out of memory";
  }
  ornalume::CopyModuleMessage(failure, message, message_size);
  return failure.empty() ? 0 : 1;
}
