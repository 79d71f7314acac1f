// Attribute writes of one walk through a folder, done on other threads while
// the walk goes on: the first run clears the archive bit of every file of
// folders of a hundred thousand files, and each write costs the host two
// extended-attribute writes.
#pragma once
#include <cstdint>
#include <string_view>

namespace platform {

/// Queues what setFileAttributes(path, attribute) does, to be done by
/// finishFileAttributes at the latest. The folder of the path is resolved once
/// for the queued paths in it, so the caller changes neither that folder nor
/// the current directory meanwhile; a path in another folder waits for the
/// writes queued before it. A write that setFileAttributes would have to ask
/// the user about (a drive not ready or write-protected while the system's
/// critical-error handling is in force) is done at once, asking as it does.
void queueFileAttributes(std::string_view path, uint8_t attribute);

/// Waits until every queued write is done. Returns and sets lastDosError: 0
/// when all succeeded, else the code of the first one, in queue order, that
/// failed.
uint16_t finishFileAttributes();

}  // namespace platform
