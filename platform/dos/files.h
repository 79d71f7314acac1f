// The file services at once: the handles (file_handles.h), the changes of
// directory entries (dir_changes.h) and the flushes (disk_flush.h), for a
// caller that does not yet include the one it uses. New code includes that
// one.
#pragma once
#include "platform/dos/dir_changes.h"
#include "platform/dos/disk_flush.h"
#include "platform/dos/file_handles.h"
